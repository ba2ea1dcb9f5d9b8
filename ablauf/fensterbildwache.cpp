#include "ablauf/fensterbildwache.h"

using schirmprobe::Halt;

namespace {

// Ab diesem Wert in einem Kanal gilt ein Punkt des offenen Spiels als hell genug fuer die Probe: dort
// sagt schwarz unter der Ueberlagerung etwas.
constexpr std::uint32_t hell_ab = 16;

bool hell(std::uint32_t farbe) {
    for (int s = 0; s < 24; s += 8)
        if (((farbe >> s) & 0xFFu) >= hell_ab) return true;
    return false;
}

}  // namespace

void Fensterbildwache::im_lauf(const schirmprobe::Punkt* punkte, int anzahl, double jetzt) {
    if (stand_ != Stand::laeuft || schirm_blind_) return;
    if (jetzt < ruhe_bis_ || !schirmprobe::verdacht_ohne_fensterbild(punkte, anzahl)) {
        verdacht_ = 0;
        return;
    }
    if (++verdacht_ >= verdacht_folge) verstecken(jetzt);
}

bool Fensterbildwache::probe_faellig(double jetzt, bool frisches_bild) const {
    if (stand_ != Stand::versteckt || !frisches_bild || jetzt < versteckt_seit_ + beruhigen) return false;
    // Die Aufnahme haelt ihre Bilder selbst zurueck: sie entscheidet, nicht die Probe.
    if (von_aufnahme_) return false;
    return jetzt - letzte_probe_ >= (fort_ ? probeabstand_fort : probeabstand_verdacht);
}

bool Fensterbildwache::probe_beginnen(const schirmprobe::Punkt* punkte, int anzahl, double jetzt) {
    if (stand_ != Stand::versteckt || anzahl != schirmprobe::punktzahl) return false;
    letzte_probe_ = jetzt;
    // Liest der Schirm schwarz, wo das offene Spiel hell ist, sieht die Lesung den Schirm gar nicht
    // (XWayland: sein Wurzelfenster ist schwarz, der Compositor setzt anderswo zusammen). Dann kann
    // die Wache nichts urteilen; sie zeigt wieder und schweigt fuer den Rest des Laufs.
    int helle = 0, blind = 0;
    for (int i = 0; i < anzahl; ++i) {
        if (!hell(punkte[i].spiel)) continue;
        ++helle;
        if (punkte[i].schirm == 0) ++blind;
    }
    if (helle >= 2 && blind == helle) {
        schirm_blind_ = true;
        stand_ = Stand::laeuft;
        verdacht_ = 0;
        return false;
    }
    // Offen zeigen Schirm und Spiel dasselbe; tun sie es nicht, liegt etwas anderes darueber.
    for (int i = 0; i < anzahl; ++i) {
        if (punkte[i].schirm != punkte[i].spiel) return false;
        offen_[i] = punkte[i].spiel;
    }
    if (helle < 2) return false;  // ein dunkles Spiel: Verstecken aendert ohnehin wenig
    stand_ = Stand::probe;
    probe_seit_ = jetzt;
    return true;
}

void Fensterbildwache::in_probe(const schirmprobe::Punkt* punkte, int anzahl, double jetzt) {
    if (stand_ != Stand::probe) return;
    const Halt h = anzahl == schirmprobe::punktzahl ? schirmprobe::probe_beurteilen(punkte, offen_, anzahl)
                                                    : Halt::unentschieden;
    if (h == Halt::gehalten) {
        fehlt_ = 0;
        verdacht_ = 0;
        stand_ = Stand::laeuft;
        if (fort_) wieder_da();
        return;
    }
    if (h == Halt::fehlt) {
        if (++fehlt_ >= fehlt_folge && !fort_) als_fort(jetzt);
        if (fort_ && jetzt - fort_seit_ >= frist) nach_frist_belegt_ = true;
        verstecken(jetzt);
        return;
    }
    if (jetzt - probe_seit_ < probe_hoechstens) return;  // die Ueberlagerung ist noch nicht auf dem Schirm
    // Ohne Urteil: wie vorher. Galt der Compositor als fort, bleibt es versteckt; war es nur ein
    // Verdacht, wieder zeigen und eine Weile keinem Verdacht folgen.
    if (fort_) {
        verstecken(jetzt);
    } else {
        fehlt_ = 0;
        verdacht_ = 0;
        stand_ = Stand::laeuft;
        ruhe_bis_ = jetzt + ruhe_nach_unentschieden;
    }
}

void Fensterbildwache::aufnahme_meldet(bool ohne_fensterbilder, double jetzt) {
    // Die Zeilen dazu sagt der Ablauf schon fuer jede Bildsperre (sperre.cpp): hier nur die Frist.
    if (ohne_fensterbilder && !von_aufnahme_) {
        von_aufnahme_ = true;
        if (!fort_) {
            fort_ = true;
            fort_seit_ = jetzt;
        }
        verstecken(jetzt);
    } else if (!ohne_fensterbilder && von_aufnahme_) {
        von_aufnahme_ = false;
        fehlt_ = 0;
        verdacht_ = 0;
        stand_ = Stand::laeuft;
        fort_ = false;
        nach_frist_belegt_ = false;
    }
}

Fensterbildwache::Meldung Fensterbildwache::meldung_holen() {
    const Meldung m = meldung_;
    meldung_ = Meldung::keine;
    return m;
}

void Fensterbildwache::verstecken(double jetzt) {
    stand_ = Stand::versteckt;
    versteckt_seit_ = jetzt;
    verdacht_ = 0;
}

void Fensterbildwache::als_fort(double jetzt) {
    fort_ = true;
    fort_seit_ = jetzt;
    // Eine "wieder"-Meldung, die noch nicht abgeholt ist, hebt sich mit dieser auf.
    meldung_ = meldung_ == Meldung::wieder ? Meldung::keine : Meldung::fort;
}

void Fensterbildwache::wieder_da() {
    fort_ = false;
    nach_frist_belegt_ = false;
    meldung_ = meldung_ == Meldung::fort ? Meldung::keine : Meldung::wieder;
}
