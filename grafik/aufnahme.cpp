#include "grafik/aufnahme.h"

#include <algorithm>
#include <new>

#include "grafik/faehigkeiten.h"
#include "plattform/system.h"
#include "protokoll/fehlertext.h"
#include "protokoll/protokoll.h"

using namespace plattform;

namespace {

constexpr std::int32_t pufferzahl = 2;
constexpr std::int64_t kleinster_bildabstand = 10000;  // 1 ms in 100 ns
constexpr Ergebnis e_pointer = code(0x80004003u);

// FrameArrived: weckt nur die Schleife.
class Bildmelder final : public Ereignisempfaenger {
public:
    explicit Bildmelder(Ref<Ereignis> e) : ereignis_(std::move(e)) {}
    void ausgeloest() override {
        if (ereignis_) ereignis_->setzen();
    }

private:
    Ref<Ereignis> ereignis_;
};

// Closed: merkt das Schliessen und weckt die Schleife. Die Plattform ruft ihn nach dem
// Abmelden nicht mehr, darum genuegt der blanke Zeiger auf die Aufnahme.
class Schliessmelder final : public Ereignisempfaenger {
public:
    Schliessmelder(std::atomic<bool>* geschlossen, Ref<Ereignis> e)
        : geschlossen_(geschlossen), ereignis_(std::move(e)) {}
    void ausgeloest() override {
        geschlossen_->exchange(true);
        if (ereignis_) ereignis_->setzen();
    }

private:
    std::atomic<bool>* geschlossen_;
    Ref<Ereignis> ereignis_;
};

std::string laufzeitfehler(Ergebnis e) {
    // Die Beschreibung zuerst: sie gehoert zum letzten Fehler dieses Fadens.
    const std::string meldung = utf8(laufzeitfehler_meldung(e));
    return "Aufnahme laesst sich nicht starten: " + fehlertext(e) + " " + meldung;
}

}  // namespace

Aufnahme::~Aufnahme() { beenden(); }

bool Aufnahme::starten(Grafikgeraet* d3d, Fenstergriff fenster, std::string& text) {
    Ergebnis fehler = s_ok;
    if (einmal_starten(d3d, fenster, text, fehler)) return true;
    // Unter Wine kann der Dienst da sein und doch nicht laufen; dann nimmt GDI auf. Auf Windows
    // (und dem Ersatz) weicht nichts aus.
    if (gelungen(fehler) || !aufnahme_ausweichen(fehler)) return false;
    // Die Zeile sagt den Versuch, nicht den Erfolg: scheitert auch GDI, folgt dessen Startfehler.
    Protokoll::zeile("Windows.Graphics.Capture laesst sich unter Wine nicht starten (%s) - die Aufnahme weicht "
                     "auf GDI aus.",
                     fehlertext(fehler).c_str());
    beenden();
    geschlossen = false;
    ohne_rahmen = false;
    jedes_bild = false;
    return einmal_starten(d3d, fenster, text, fehler);
}

bool Aufnahme::einmal_starten(Grafikgeraet* d3d, Fenstergriff fenster, std::string& text, Ergebnis& fehler) {
    // Jeder Fehler unten hinterlaesst seinen Code: nach ihm richtet sich das Ausweichen.
    const auto gescheitert = [&](Ergebnis e, std::string t) {
        fehler = e;
        text = std::move(t);
        return false;
    };
    try {
        Ref<Dxgigeraet> dxgi;
        Ergebnis e = d3d ? d3d->dxgigeraet_abfragen(dxgi) : e_pointer;
        if (!gelungen(e)) return gescheitert(e, "DXGI-Geraet fehlt: " + fehlertext(e));
        Ref<Aufnahmegeraet> huelle;
        e = aufnahmegeraet_anlegen(d3d, dxgi.get(), huelle);
        if (!gelungen(e)) return gescheitert(e, "Geraet nicht an die Aufnahme uebergebbar: " + fehlertext(e));
        geraet = huelle;

        // Fabrik und CreateForWindow sind ein Schritt: scheitert schon die Fabrik, ist das
        // Fenster ebenso wenig aufnehmbar (etwa ein Windows ohne GraphicsCaptureItem).
        Ref<Elementfabrik> fabrik;
        e = elementfabrik_holen(fabrik);
        element.freigeben();
        if (gelungen(e) && fabrik) e = fabrik->fuer_fenster(fenster, element);
        if (!gelungen(e) || !element) return gescheitert(e, "Fenster nicht aufnehmbar: " + fehlertext(e));

        e = element->groesse(groesse);
        if (!gelungen(e)) return gescheitert(e, laufzeitfehler(e));
        if (groesse.breite <= 0 || groesse.hoehe <= 0) groesse = {16, 16};

        e = bildvorrat_frei_anlegen(geraet.get(), pixelformat_b8g8r8a8, pufferzahl, groesse, vorrat);
        if (!gelungen(e)) return gescheitert(e, laufzeitfehler(e));
        e = vorrat->sitzung_anlegen(element.get(), sitzung);
        if (!gelungen(e)) return gescheitert(e, laufzeitfehler(e));

        const Faehigkeiten faehig = faehigkeiten_pruefen();

        if (faehig.mauszeiger_ausblendbar) {
            e = sitzung->mauszeiger_aufnehmen(false);
            if (!gelungen(e)) return gescheitert(e, laufzeitfehler(e));
        } else {
            Protokoll::zeile("Hinweis: Windows zu alt, der Mauszeiger wird mit aufgenommen.");
        }

        // Der gelbe Rahmen: jeder Fehler hier laesst ihn still an.
        if (faehig.rahmen_abschaltbar && umgebung_lesen_a("BILD_MIT_RAHMEN", nullptr, 0) == 0) {
            std::int32_t status = zugriff_vom_system_verweigert;
            if (gelungen(aufnahmezugriff_erbitten(zugriffsart_randlos, status)) && status == zugriff_erlaubt &&
                gelungen(sitzung->rahmen_verlangen(false)))
                ohne_rahmen = true;
        }

        bool abstand_da = false;
        e = eigenschaft_vorhanden(u"Windows.Graphics.Capture.GraphicsCaptureSession", u"MinUpdateInterval",
                                  abstand_da);
        if (!gelungen(e)) return gescheitert(e, laufzeitfehler(e));
        if (abstand_da && gelungen(sitzung->kleinster_abstand(kleinster_bildabstand))) jedes_bild = true;

        // Ohne Ereignis weckt die Schleife nur ihr Zeitablauf und Nachrichten.
        if (!gelungen(ereignis_anlegen(ereignis))) ereignis.freigeben();

        e = vorrat->bild_angekommen_anmelden(neu<Bildmelder>(ereignis), anmeldung_bild);
        if (!gelungen(e)) return gescheitert(e, laufzeitfehler(e));
        e = element->geschlossen_anmelden(neu<Schliessmelder>(&geschlossen, ereignis), anmeldung_geschlossen);
        if (!gelungen(e)) return gescheitert(e, laufzeitfehler(e));

        e = sitzung->starten();
        if (!gelungen(e)) return gescheitert(e, laufzeitfehler(e));
        return true;
    } catch (...) {
        text = "Aufnahme laesst sich nicht starten (unbekannter Fehler)";
        return false;
    }
}

bool Aufnahme::naechstes_bild(Ref<Textur>& textur, std::int32_t& breite, std::int32_t& hoehe, std::int64_t& zeit) {
    if (!vorrat) return false;
    try {
        // Den Vorrat leeren; nur das neueste Bild bleibt, aeltere gehen sofort zurueck.
        Ref<Aufnahmebild> neuestes;
        for (;;) {
            Ref<Aufnahmebild> naechstes;
            if (!gelungen(vorrat->naechstes_bild(naechstes))) {
                if (neuestes) neuestes->schliessen();
                return false;
            }
            if (!naechstes) break;
            if (neuestes) neuestes->schliessen();
            neuestes = std::move(naechstes);
        }
        if (!neuestes) return false;
        bild_freigeben();
        bild = std::move(neuestes);

        // Was hier scheitert, gibt das Bild ungenutzt zurueck: die Aufnahme liefert es wieder.
        GroesseInt32 inhalt;
        if (!gelungen(bild->inhaltsgroesse(inhalt))) return bild_verwerfen();
        textur.freigeben();
        if (!gelungen(bild->textur(textur)) || !textur) return bild_verwerfen();
        std::int64_t t = 0;
        if (!gelungen(bild->systemzeit(t))) return bild_verwerfen();
        zeit = t;

        // Neue Groesse: spaetere Bilder bekommen passende Puffer; dieses behaelt seinen.
        // Erst ein gelungenes Recreate gilt, sonst versucht es das naechste Bild noch einmal.
        if (!(inhalt == groesse) && inhalt.breite >= 1 && inhalt.hoehe >= 1) {
            if (!gelungen(vorrat->neu_anlegen(geraet.get(), pixelformat_b8g8r8a8, pufferzahl, inhalt)))
                return bild_verwerfen();
            groesse = inhalt;
        }

        Texturbeschreibung b;
        textur->beschreibung(b);
        breite = std::min(static_cast<std::int32_t>(b.breite), inhalt.breite);
        hoehe = std::min(static_cast<std::int32_t>(b.hoehe), inhalt.hoehe);
        return breite > 0 && hoehe > 0 ? true : bild_verwerfen();
    } catch (...) {
        return bild_verwerfen();
    }
}

bool Aufnahme::bild_verwerfen() {
    if (bild) bild->ungenutzt();
    bild_freigeben();
    return false;
}

void Aufnahme::bild_freigeben() {
    if (!bild) return;
    // Nur ein geschlossenes Bild wird gemerkt: ein offenes hielte seinen Puffer fest.
    if (gelungen(bild->schliessen())) zuletzt = std::move(bild);
    else zuletzt.freigeben();
    bild.freigeben();
}

void Aufnahme::nochmal_verlangen() {
    if (zuletzt) zuletzt->ungenutzt();
}

void Aufnahme::beenden() {
    Protokoll::spur("Aufnahme beenden: Bild freigeben");
    bild_freigeben();
    zuletzt.freigeben();
    // Ein Fehler bricht die Reihe ab; freigegeben wird danach trotzdem alles.
    [this] {
        Protokoll::spur("Aufnahme beenden: FrameArrived abmelden");
        if (vorrat && anmeldung_bild && !gelungen(vorrat->bild_angekommen_abmelden(anmeldung_bild))) return;
        Protokoll::spur("Aufnahme beenden: Closed abmelden");
        if (element && anmeldung_geschlossen && !gelungen(element->geschlossen_abmelden(anmeldung_geschlossen)))
            return;
        Protokoll::spur("Aufnahme beenden: Sitzung schliessen");
        if (sitzung && !gelungen(sitzung->schliessen())) return;
        Protokoll::spur("Aufnahme beenden: Vorrat schliessen");
        if (vorrat && !gelungen(vorrat->schliessen())) return;
        Protokoll::spur("Aufnahme beenden: fertig");
    }();
    anmeldung_bild = 0;
    anmeldung_geschlossen = 0;
    sitzung.freigeben();
    vorrat.freigeben();
    element.freigeben();
    geraet.freigeben();
    ereignis.freigeben();
}
