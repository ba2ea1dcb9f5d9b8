// Ein Durchgang der Schleife, von oben nach unten zu lesen; die Helfer folgen in der
// Reihenfolge, in der schritt sie ruft.
#include <algorithm>
#include <cstdio>

#include "ablauf/ablauf.h"
#include "ablauf/ausschnitt.h"
#include "ablauf/bildsperre_zeilen.h"
#include "ablauf/zeitschritt.h"
#include "protokoll/fehlertext.h"
#include "protokoll/protokoll.h"
#include "start/endcodes.h"

using namespace plattform;

namespace {

// So lange werden nach einer neuen Fenstergroesse Bilder der alten Groesse uebergangen:
// die Aufnahme braucht ein paar Bilder, bis ihre Puffer mitgewachsen sind.
constexpr double groessenwechsel_geduld = 0.25;

}  // namespace

bool Ablauf::schritt(std::uint32_t warten_ms) {
    // Warten: auf ein Bild, eine Nachricht oder das Ende der Frist. Was geweckt hat, ist gleich;
    // der Durchgang sieht ohnehin nach allem.
    nachricht_abwarten(aufnahme.ereignis.get(), warten_ms, alle_eingaben);

    // Nachrichten.
    Protokoll::spur("Nachrichten");
    if (!nachrichten_abarbeiten()) return false;

    // OMSI noch da?
    if (aufnahme.geschlossen.load(std::memory_order_relaxed) || !fenster_gibt_es(omsi)) {
        ende = "OMSI-Fenster geschlossen";
        return false;
    }

    // Unter Wine: ist der Compositor laenger fort als die Wache wartet, endet der Lauf wie ein Start
    // ohne ihn (Code 4); das ist kein Fehler, fuer den ein Neustart etwas aendern koennte.
    if (schirmprobe_an) {
        const double jetzt = sekunden();
        wache.aufnahme_meldet(aufnahme.bildsperre() == Bildsperre::ohne_fensterbilder, jetzt);
        wache_melden();
        if (wache.aufgeben(jetzt)) {
            char text[160];
            std::snprintf(text, sizeof text, bildsperre_zeilen::compositor_ende,
                          static_cast<int>(Fensterbildwache::frist));
            ende = text;
            code = code_aufnahmestart;
            return false;
        }
    }

    // Bild: ein neues, oder das letzte noch einmal mit neuen Einstellungen. Waehrend einer Probe der
    // Wache keine neuen: was jetzt aufgenommen wird, kann schon die Ueberlagerung sein.
    std::int64_t bildzeit = 0;
    bool neu = (!schirmprobe_an || wache.bilder_nehmen()) && bild_holen(bildzeit);
    if (neu && schirmprobe_an && wache.stand() == Fensterbildwache::Stand::versteckt) frisches_bild = true;
    if (neu || (neu_zeichnen && effekte.breite >= 1)) {
        rechnen_und_zeigen();
        if (geraet_verloren) return false;
        if (neu) verzoegerung_messen(bildzeit);
    }

    // Lage: auch ohne Bild, denn OMSI kann sich jederzeit bewegen oder nach oben kommen.
    Protokoll::spur("Lage");
    lage_halten();
    sperre_nachsehen();

    Protokoll::spur("Schritt fertig");
    return true;
}

bool Ablauf::nachrichten_abarbeiten() {
    Nachricht n;
    while (nachricht_holen(n)) {
        if (n.nachricht == nachricht::ende) {
            ende = "beendet (WM_QUIT)";
            return false;
        }
        if (Protokoll::spur_an()) {
            char klasse[64] = {};
            klassenname(n.fenster, klasse, sizeof klasse);
            Protokoll::spur("Nachricht %04X an %p (%s) w=%llX l=%llX", static_cast<unsigned>(n.nachricht),
                            reinterpret_cast<void*>(n.fenster), klasse, static_cast<unsigned long long>(n.w),
                            static_cast<unsigned long long>(n.l));
        }
        nachricht_uebersetzen(n);
        nachricht_verteilen(n);
    }
    return true;
}

bool Ablauf::bild_holen(std::int64_t& bildzeit) {
    Protokoll::spur("hole Bild");
    Ref<Textur> textur;
    std::int32_t cw = 0, ch = 0;
    if (!aufnahme.naechstes_bild(textur, cw, ch, bildzeit)) return false;
    Protokoll::spur("Bild da");

    // Jeder Weg, der das Bild nicht nutzt, gibt es sofort zurueck (der Vorrat hat nur zwei) und
    // sagt der Aufnahme, dass es ungenutzt blieb: ein stehendes Spiel liefert es sonst nie wieder.
    auto verwerfen = [this] { return aufnahme.bild_verwerfen(); };
    if (fenster_minimiert(omsi)) return verwerfen();
    // Versteckt: ein Bild, das vor dem Verstecken (und dem Beruhigen) aufgenommen wurde, zeigt
    // vielleicht noch die Ueberlagerung; die Probe braucht eines des offenen Spiels. Verworfen liest
    // die Aufnahme neu, auch wenn das Spiel steht.
    if (schirmprobe_an && wache.stand() == Fensterbildwache::Stand::versteckt &&
        aufgenommen_um(bildzeit) < wache.versteckt_seit() + Fensterbildwache::beruhigen)
        return verwerfen();

    // Das Aufnahmebild zeigt OMSIs sichtbare Grenzen; ohne DWM bleibt das Fensterrechteck.
    Rechteck aussen;
    if (!gelungen(rahmengrenzen(omsi, aussen)) && !fensterrechteck(omsi, aussen)) return verwerfen();
    const std::int32_t ww = aussen.breite(), wh = aussen.hoehe();
    const double jetzt = sekunden();

    // Groessenwechsel: solange das Bild noch die alte Groesse hat, kurz auf ein passendes warten.
    if (ww != fenster_breite || wh != fenster_hoehe) {
        if (groesse_geaendert_seit <= 0) groesse_geaendert_seit = jetzt;
        if (cw == inhalt_breite && ch == inhalt_hoehe && inhalt_breite > 0 &&
            jetzt - groesse_geaendert_seit < groessenwechsel_geduld)
            return verwerfen();
    }

    Rechteck innen;
    if (!innenflaeche(innen) || ww <= 0 || wh <= 0) return verwerfen();
    const Bildausschnitt a = ausschnitt_berechnen(aussen, innen, cw, ch);
    if (!a.brauchbar()) return verwerfen();
    if (!groesse_einrichten(a.breite(), a.hoehe(), cw, ch)) return verwerfen();

    const Kasten kasten{static_cast<std::uint32_t>(a.links), static_cast<std::uint32_t>(a.oben), 0,
                        static_cast<std::uint32_t>(a.rechts), static_cast<std::uint32_t>(a.unten), 1};
    geraet.kontext->bereich_kopieren(effekte.eingang.textur.get(), 0, 0, 0, 0, textur.get(), 0, &kasten);
    aufnahme.bild_freigeben();

    bildstrom_zaehlen(bildzeit);
    inhalt_breite = cw;
    inhalt_hoehe = ch;
    fenster_breite = ww;
    fenster_hoehe = wh;
    groesse_geaendert_seit = 0;
    return true;
}

bool Ablauf::innenflaeche(Rechteck& r) {
    Rechteck klient;
    Punkt ursprung;
    if (!klientrechteck(omsi, klient) || !klient_zu_schirm(omsi, ursprung)) return false;
    r = {ursprung.x, ursprung.y, ursprung.x + klient.breite(), ursprung.y + klient.hoehe()};
    return r.breite() >= 1 && r.hoehe() >= 1;
}

// Kette und Rueckpuffer auf die Groesse des Ausschnitts bringen. Verglichen wird mit beiden:
// scheitert nur der Rueckpuffer, hat die Kette schon die neue Groesse, und das naechste Bild
// muss es trotzdem noch einmal versuchen.
bool Ablauf::groesse_einrichten(std::int32_t w, std::int32_t h, std::int32_t bild_breite, std::int32_t bild_hoehe) {
    const auto uw = static_cast<std::uint32_t>(w), uh = static_cast<std::uint32_t>(h);
    if (w == effekte.breite && h == effekte.hoehe && uw == ueberlagerung.breite && uh == ueberlagerung.hoehe &&
        ueberlagerung.ziel)
        return true;
    std::string text;
    if (!effekte.einrichten(w, h, text) || !ueberlagerung.puffer_anpassen(uw, uh, text)) {
        Protokoll::zeile("Bildgroesse %dx%d nicht einrichtbar: %s", w, h, text.c_str());
        return false;
    }
    Rechteck innen;
    innenflaeche(innen);
    Protokoll::zeile("Bildgroesse %dx%d (Fensterbild %dx%d, auf dem Schirm %dx%d).", w, h, bild_breite, bild_hoehe,
                     innen.breite(), innen.hoehe());
    return true;
}

void Ablauf::bildstrom_zaehlen(std::int64_t bildzeit) {
    if (letzte_bildzeit != 0) {
        const double abstand = static_cast<double>(bildzeit - letzte_bildzeit) / 10000.0;
        if (abstand <= 0) {
            ++zeitraum.alte_bilder;
        } else if (abstand > 50) {
            ++zeitraum.luecken;
            if (abstand > zeitraum.groesste_luecke) zeitraum.groesste_luecke = abstand;
        }
    }
    letzte_bildzeit = bildzeit;
}

void Ablauf::rechnen_und_zeigen() {
    // Zeitmessung: fertige Ergebnisse holen; der Platz fuer dieses Bild muss frei sein.
    Protokoll::spur("Zeit auswerten");
    grafikzeiten_abholen(false);
    if (zeitring.naechster_offen()) grafikzeiten_abholen(true);
    zeitring.beginnen(*geraet.kontext);

    const double jetzt = sekunden();
    const double dt = zeitschritt(letzter_schritt, jetzt);
    letzter_schritt = jetzt;

    Protokoll::spur("rechnen");
    effekte.rechnen(ueberlagerung.ziel.get(), einstellungen, jetzt, dt);
    Protokoll::spur("gerechnet");
    zeitring.beenden(*geraet.kontext);

    Protokoll::spur("zeigen");
    ueberlagerung.zeigen();
    Protokoll::spur("gezeigt");

    // Ein entferntes Geraet zeigt sich erst beim Zeigen; weiterzumachen hat dann keinen Sinn.
    const Ergebnis grund = geraet.geraet->entfernungsgrund();
    if (!gelungen(grund)) {
        ende = "Grafikkarte zurueckgesetzt: " + fehlertext(grund);
        geraet_verloren = true;
        return;
    }
    ++bilder_gezeigt;
    ++zeitraum.bilder;
    gezeigt = true;
    neu_zeichnen = false;
}

double Ablauf::aufgenommen_um(std::int64_t bildzeit) const {
    const std::int64_t frequenz = zaehler_frequenz();
    if (frequenz <= 0) return sekunden();
    const double jetzt = static_cast<double>(zaehler_stand()) * 10000000.0 / static_cast<double>(frequenz);
    return sekunden() - (jetzt - static_cast<double>(bildzeit)) / 10000000.0;
}

void Ablauf::verzoegerung_messen(std::int64_t bildzeit) {
    // Die Bildzeit der Aufnahme steht auf der Zeitbasis des Leistungszaehlers, in 100 ns.
    const std::int64_t frequenz = zaehler_frequenz();
    if (frequenz <= 0) return;
    const double jetzt = static_cast<double>(zaehler_stand()) * 10000000.0 / static_cast<double>(frequenz);
    zeitraum.verzoegerung_zaehlen((jetzt - static_cast<double>(bildzeit)) / 10000.0);
}

void Ablauf::lage_halten() {
    Rechteck ziel;
    const bool flaeche = innenflaeche(ziel);
    // Versteckt, solange nichts gezeigt wurde und solange OMSI nicht zu sehen ist (minimiert,
    // unsichtbar oder verhuellt, etwa auf einem anderen virtuellen Desktop).
    bool anzeigen = flaeche && gezeigt && fenster_sichtbar(omsi) && !fenster_minimiert(omsi);
    if (anzeigen) {
        std::uint32_t verhuellt = 0;
        anzeigen = !gelungen(verhuellung(omsi, verhuellt)) || verhuellt == 0;
    }
    // Unter Wine auch, solange kein Compositor das Bild des Spiels haelt: dann sieht der Spieler
    // besser das Spiel selbst.
    const bool spiel_zu_sehen = anzeigen;
    if (schirmprobe_an) anzeigen = anzeigen && wache.zeigen_erlaubt();
    const LageErgebnis lage = ueberlagerung.lage_nachfuehren(omsi, ziel, anzeigen);
    lage_melden(lage);
    // Ein eben gezeigtes Fenster hat unter Wine einen Augenblick lang noch kein eigenes Bild: es
    // liest sich wie das Spiel darunter, und die Lesung saehe aus wie ohne Compositor (gemessen auf
    // Xvfb: alle drei Lesungen gleich, eine halbe Sekunde nach dem Zeigen).
    if ((lage.aenderungen & lage_bit::gezeigt) && wache.stand() == Fensterbildwache::Stand::laeuft)
        naechste_schirmprobe = std::max(naechste_schirmprobe, sekunden() + 1.0);
    if (schirmprobe_an && spiel_zu_sehen) schirm_nachsehen(ziel);
}

// Einmal je Sekunde, solange das Bild zu sehen ist: liegt die Ueberlagerung auf dem Schirm wirklich
// ueber OMSI, und haelt noch ein Compositor das Bild des Spiels? Dieselbe Lesung beantwortet beides.
// Ein Wechsel der Lage ist eine Zeile; der Bericht sagt "verdeckt" statt "sichtbar", solange OMSI
// darueber liegt. Versteckt und in einer Probe liest der Ablauf so oft, wie die Wache es braucht.
namespace {

// Mit BILD_SPUR: die Punkte einer Lesung der Schirmprobe (Schirm/Spiel/Ueberlagerung, u = unruhig),
// damit sich ein Urteil der Wache auf einem fremden Desktop nachvollziehen laesst.
void punkte_spuren(const char* wo, const schirmprobe::Punkt (&p)[schirmprobe::punktzahl]) {
    if (!Protokoll::spur_an()) return;
    std::string text;
    for (const schirmprobe::Punkt& punkt : p) {
        char b[40];
        std::snprintf(b, sizeof b, " %06X/%06X/%06X%s", static_cast<unsigned>(punkt.schirm),
                      static_cast<unsigned>(punkt.spiel), static_cast<unsigned>(punkt.bild), punkt.unruhig ? "u" : "");
        text += b;
    }
    Protokoll::spur("Schirmprobe %s:%s", wo, text.c_str());
}

}  // namespace

void Ablauf::schirm_nachsehen(const Rechteck& ziel) {
    const double jetzt = sekunden();
    schirmprobe::Punkt punkte[schirmprobe::punktzahl];
    switch (wache.stand()) {
    case Fensterbildwache::Stand::laeuft: {
        if (jetzt < naechste_schirmprobe) return;
        naechste_schirmprobe = jetzt + 1.0;
        if (!schirmprobe::lesen(omsi, ueberlagerung.fenster, ziel, punkte)) return;
        punkte_spuren("im Lauf", punkte);
        wache.im_lauf(punkte, schirmprobe::punktzahl, jetzt);
        if (wache.stand() != Fensterbildwache::Stand::laeuft) {
            frisches_bild = false;
            Protokoll::spur("Wache: Verdacht, kein Compositor - versteckt");
            return;
        }
        const schirmprobe::Sicht vorher = sicht.stand();
        if (!sicht.aufnehmen(schirmprobe::beurteilen(punkte, schirmprobe::punktzahl))) return;
        if (sicht.stand() == schirmprobe::Sicht::verdeckt)
            Protokoll::zeile("Lage: auf dem Schirm liegt OMSI ueber dem Bild - der Fenstermanager haelt es darueber, "
                             "das verbesserte Bild ist nicht zu sehen.");
        else if (sicht.stand() == schirmprobe::Sicht::ungeprueft)
            Protokoll::zeile("Lage: der Schirm liest sich ueberall schwarz (XWayland unter einem Wayland-Desktop wie "
                             "KDE Plasma oder GNOME hat kein Bild des ganzen Schirms) - ob das verbesserte Bild ueber "
                             "OMSI zu sehen ist, kann das Programm hier nicht pruefen.");
        else if (vorher == schirmprobe::Sicht::verdeckt)
            Protokoll::zeile("Lage: das verbesserte Bild ist auf dem Schirm wieder zu sehen.");
        else
            Protokoll::zeile("Lage: der Schirm laesst sich wieder lesen, das verbesserte Bild ist dort zu sehen.");
        return;
    }
    case Fensterbildwache::Stand::versteckt:
        // Ein stehendes Spiel (Pausenmenue) liefert nach dem Verstecken kein neues Bild: ohne
        // Verlangen bekaeme die Probe nie eines, und die Ueberlagerung bliebe nach einem blossen
        // Verdacht versteckt, bis sich das Spiel bewegt.
        if (!frisches_bild && jetzt >= wache.versteckt_seit() + Fensterbildwache::beruhigen &&
            jetzt >= naechstes_verlangen) {
            aufnahme.nochmal_verlangen();
            naechstes_verlangen = jetzt + verlangen_abstand;
        }
        if (!wache.probe_faellig(jetzt, frisches_bild)) return;
        // Die Ueberlagerung ist versteckt: Schirm und Spiel zeigen das Spiel selbst.
        if (!schirmprobe::lesen(omsi, ueberlagerung.fenster, ziel, punkte)) return;
        punkte_spuren("offen", punkte);
        if (wache.probe_beginnen(punkte, schirmprobe::punktzahl, jetzt)) {
            probe_gezeichnet = false;
            naechste_schirmprobe = jetzt;
        }
        return;
    case Fensterbildwache::Stand::probe:
        // Ein frisch gezeigtes Fenster hat unter Wine noch kein Bild: das letzte noch einmal zeigen.
        if (!probe_gezeichnet) {
            if (fenster_sichtbar(ueberlagerung.fenster)) {
                neu_zeichnen = true;
                probe_gezeichnet = true;
                naechste_schirmprobe = jetzt + 0.05;
            }
            return;
        }
        if (neu_zeichnen || jetzt < naechste_schirmprobe) return;
        naechste_schirmprobe = jetzt + 0.1;
        if (!schirmprobe::lesen(omsi, ueberlagerung.fenster, ziel, punkte)) return;
        punkte_spuren("Probe", punkte);
        wache.in_probe(punkte, schirmprobe::punktzahl, jetzt);
        if (wache.stand() == Fensterbildwache::Stand::versteckt) frisches_bild = false;
        if (wache.stand() == Fensterbildwache::Stand::laeuft) naechste_schirmprobe = jetzt + 1.0;
        wache_melden();
        return;
    }
}

void Ablauf::wache_melden() {
    switch (wache.meldung_holen()) {
    case Fensterbildwache::Meldung::keine: return;
    case Fensterbildwache::Meldung::fort:
        Protokoll::zeile(bildsperre_zeilen::compositor_fort, static_cast<int>(Fensterbildwache::frist));
        return;
    case Fensterbildwache::Meldung::wieder: Protokoll::zeile("%s", bildsperre_zeilen::compositor_wieder); return;
    }
}
