// Die Ersatz-Aufnahme: nimmt das eigene Bild eines Ersatzfensters (ohne was es verdeckt,
// ueber seine sichtbaren Grenzen) auf einem eigenen Faden auf, sobald es sich aendert, und
// legt es als B8G8R8A8-Textur auf dem Geraet der Grafikschicht in den Vorrat.
#include "plattform/aufnahme.h"

#include <chrono>
#include <memory>
#include <mutex>

#include "plattform/aufnahme_nachbildung.h"
#include "plattform/ersatz/angebot.h"
#include "plattform/ersatz/aufnahme/stand.h"
#include "plattform/ersatz/desktop/eigenbild.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/fenster.h"

namespace plattform {

namespace ersatz {

Aufnahmestand& aufnahmestand() {
    static Aufnahmestand s;
    return s;
}

void aufnahmestand_zuruecksetzen() {
    auto& s = aufnahmestand();
    s.zugriff = zugriff_erlaubt;
    s.bildsperre = Bildsperre::keine;
    for (auto* z : {&s.zugriffsbitten, &s.lebende_geraete, &s.lebende_elemente, &s.lebende_vorraete,
                    &s.lebende_sitzungen, &s.sitzungen_geschlossen, &s.vorraete_geschlossen, &s.bilder_geschlossen,
                    &s.bilder_geliefert, &s.neu_angelegt, &s.starts})
        *z = 0;
    s.mauszeiger = -1;
    s.rahmen = -1;
    s.abstand = -1;
}

namespace {
std::mutex beschreibungssperre;
Ergebnis beschriebener_code = 0;
Breittext beschreibung;
}  // namespace

void laufzeitfehler_beschreiben(Ergebnis code, const Breittext& text) {
    std::lock_guard<std::mutex> g(beschreibungssperre);
    beschriebener_code = code;
    beschreibung = text;
}

}  // namespace ersatz

namespace {

using ersatz::aufnahmestand;
using ersatz::stoerung;
using nachbildung::Elementzustand;
using nachbildung::jetzt_100ns;
using nachbildung::ro_e_closed;

constexpr Ergebnis regdb_e_classnotreg = code(0x80040154u);  // REGDB_E_CLASSNOTREG
constexpr auto takt = std::chrono::milliseconds(4);          // so oft sieht der Faden nach dem Fenster

// Tests lassen jeden Aufruf mit ersatz::stoerung scheitern und lesen die Zaehler im Aufnahmestand.
struct Ersatzhaken {
    static Ergebnis stoerung(const char* aufruf) { return ersatz::stoerung(aufruf); }
    static void bild_geliefert() { ++aufnahmestand().bilder_geliefert; }
    static void bild_geschlossen() { ++aufnahmestand().bilder_geschlossen; }
    static void neu_angelegt() { ++aufnahmestand().neu_angelegt; }
    static void lebt(nachbildung::Gegenstand g, int d) {
        switch (g) {
        case nachbildung::Gegenstand::geraet: aufnahmestand().lebende_geraete += d; break;
        case nachbildung::Gegenstand::element: aufnahmestand().lebende_elemente += d; break;
        case nachbildung::Gegenstand::vorrat: aufnahmestand().lebende_vorraete += d; break;
        }
    }
    static void vorrat_geschlossen() { ++aufnahmestand().vorraete_geschlossen; }
    static void fenstergroesse(Fenstergriff f, GroesseInt32& g) {
        Rechteck r;
        if (gelungen(rahmengrenzen(f, r))) g = {r.breite(), r.hoehe()};
    }
};
using Vorratszustand = nachbildung::Vorratszustand<Ersatzhaken>;
using ElementE = nachbildung::Element<Ersatzhaken>;
class SitzungE;
using VorratE = nachbildung::Vorrat<Ersatzhaken, SitzungE>;

// --- Element ---------------------------------------------------------------------
class ElementfabrikE final : public Elementfabrik {
public:
    Ergebnis fuer_fenster(Fenstergriff fenster, Ref<Aufnahmeelement>& element) override {
        element.freigeben();
        if (Ergebnis e = stoerung("CreateForWindow")) return e;
        if (!fenster_gibt_es(fenster)) return e_invalidarg;
        element = neu<ElementE>(fenster);
        return s_ok;
    }
};

// --- Faden -----------------------------------------------------------------------
bool gleich(const ersatz::Punktbild& a, const ersatz::Punktbild& b) {
    return a.breite == b.breite && a.hoehe == b.hoehe && a.punkte == b.punkte;
}

// Liefert ein Bild beim Start und bei jeder Aenderung, solange ein Puffer frei ist; meldet
// Closed, wenn das Fenster verschwindet. Aenderung ist wie bei DWM jedes Neumalen (auch mit
// denselben Punkten) und jede Aenderung des Bildes (Rahmen, Groesse); ein minimiertes Fenster
// liefert nichts, bis es wieder zu sehen ist. Auf Angebot wie die Aufnahme ueber GDI unter Wine:
// ein Bild, das der Ablauf ungenutzt zurueckgab, kommt noch einmal.
void aufnehmen(const std::shared_ptr<Vorratszustand>& v, const std::shared_ptr<Elementzustand>& element) {
    ersatz::Punktbild letztes;
    ersatz::Eigenbildstand letzter_stand;
    bool erstes = true;
    const bool verworfene_nochmal = ersatz::angebot().verworfene_nochmal;
    std::uint64_t geliefert = 0;
    do {
        if (verworfene_nochmal && geliefert != 0 && v->ungenutzt.load() == geliefert) erstes = true;
        // Erst der Stand: ist er derselbe wie beim zuletzt gelieferten Bild, ist es auch das
        // Bild, und es muss weder gemalt noch verglichen werden (in Ruhe der ganze Aufwand).
        ersatz::Eigenbildstand stand;
        if (!erstes && ersatz::fenster_eigenbildstand(element->fenster, stand) && stand == letzter_stand) continue;
        ersatz::Punktbild bild;
        const bool da = ersatz::fenster_eigenbild(element->fenster, bild, stand);
        if (!da) element->schliessen_melden();
        if (aufnahmestand().bildsperre.load() != Bildsperre::keine) {
            erstes = true;  // nach der Sperre wieder ein Bild, auch ein unveraendertes
            continue;
        }
        const bool geaendert =
            da && !stand.minimiert && (erstes || stand.gemalt != letzter_stand.gemalt || !gleich(bild, letztes));
        Vorratszustand::Platz platz;
        if (geaendert && v->platz_nehmen(platz)) {
            Ref<Textur> textur =
                nachbildung::textur_oben_links(*platz.d3d, platz.groesse, bild.punkte.data(), bild.breite, bild.hoehe,
                                               false);
            if (v->abliefern(std::move(textur), GroesseInt32{bild.breite, bild.hoehe}, jetzt_100ns(), &geliefert)) {
                letztes = std::move(bild);
                letzter_stand = stand;
                erstes = false;
            }
        } else if (da && !stand.minimiert && !geaendert) {
            letzter_stand = stand;  // dasselbe Bild bei anderem Stand: kuenftig nicht mehr vergleichen
        }
    } while (v->warten_bis(std::chrono::steady_clock::now() + takt));
}

// --- Sitzung ---------------------------------------------------------------------
class SitzungE final : public Aufnahmesitzung {
public:
    SitzungE(Ref<VorratE> vorrat, std::shared_ptr<Elementzustand> element)
        : vorrat_(std::move(vorrat)), element_(std::move(element)) {
        ++aufnahmestand().lebende_sitzungen;
    }
    ~SitzungE() override { --aufnahmestand().lebende_sitzungen; }

    Ergebnis mauszeiger_aufnehmen(bool an) override {
        if (!ersatz::angebot().mauszeiger) return e_nointerface;  // IGraphicsCaptureSession2 fehlt
        if (Ergebnis e = stoerung("put_IsCursorCaptureEnabled")) return e;
        aufnahmestand().mauszeiger = an ? 1 : 0;
        return s_ok;
    }
    Ergebnis rahmen_verlangen(bool an) override {
        if (!ersatz::angebot().rahmen) return e_nointerface;  // IGraphicsCaptureSession3 fehlt
        if (Ergebnis e = stoerung("put_IsBorderRequired")) return e;
        aufnahmestand().rahmen = an ? 1 : 0;
        return s_ok;
    }
    Ergebnis kleinster_abstand(std::int64_t ticks) override {
        if (!ersatz::angebot().jedes_bild) return e_nointerface;  // IGraphicsCaptureSession5 fehlt
        if (Ergebnis e = stoerung("put_MinUpdateInterval")) return e;
        aufnahmestand().abstand = ticks;
        return s_ok;
    }
    Ergebnis starten() override {
        if (Ergebnis e = stoerung("StartCapture")) return e;
        if (zu_) return ro_e_closed;
        ++aufnahmestand().starts;
        return vorrat_->erfassung_starten(
            [element = element_](const std::shared_ptr<Vorratszustand>& v) { aufnehmen(v, element); });
    }
    Bildsperre bildsperre() const override { return aufnahmestand().bildsperre.load(); }
    Ergebnis schliessen() override {
        if (Ergebnis e = stoerung("GraphicsCaptureSession.Close")) return e;
        if (!zu_) ++aufnahmestand().sitzungen_geschlossen;
        zu_ = true;
        vorrat_->anhalten();
        return s_ok;
    }

private:
    Ref<VorratE> vorrat_;
    std::shared_ptr<Elementzustand> element_;
    bool zu_ = false;
};

}  // namespace

Ergebnis aufnahmegeraet_anlegen(Grafikgeraet* d3d, Dxgigeraet* dxgi, Ref<Aufnahmegeraet>& geraet) {
    return nachbildung::geraet_anlegen<Ersatzhaken>(d3d, dxgi, geraet);
}

Ergebnis elementfabrik_holen(Ref<Elementfabrik>& fabrik) {
    fabrik.freigeben();
    if (Ergebnis e = stoerung("RoGetActivationFactory")) return e;
    if (!ersatz::angebot().aufnahme) return regdb_e_classnotreg;
    fabrik = neu<ElementfabrikE>();
    return s_ok;
}

Ergebnis bildvorrat_frei_anlegen(Aufnahmegeraet* geraet, std::int32_t format, std::int32_t anzahl,
                                 GroesseInt32 groesse, Ref<Bildvorrat>& vorrat) {
    return nachbildung::vorrat_anlegen<Ersatzhaken, SitzungE>(geraet, format, anzahl, groesse, vorrat);
}

Ergebnis aufnahmezugriff_erbitten(std::int32_t, std::int32_t& status) {
    ++aufnahmestand().zugriffsbitten;
    if (Ergebnis e = stoerung("RequestAccessAsync")) return e;
    if (!ersatz::angebot().rahmen) return regdb_e_classnotreg;  // GraphicsCaptureAccess erst mit Windows 11
    status = aufnahmestand().zugriff;
    return s_ok;
}

// Der Ersatz ist ein Windows: kein anderer Weg.
bool aufnahme_ausweichen(Ergebnis) { return false; }

Breittext laufzeitfehler_meldung(Ergebnis code) {
    {
        std::lock_guard<std::mutex> g(ersatz::beschreibungssperre);
        if (ersatz::beschriebener_code == code && !ersatz::beschreibung.empty()) {
            ersatz::beschriebener_code = 0;
            return std::exchange(ersatz::beschreibung, Breittext());
        }
    }
    return nachbildung::systemtext(code);
}

}  // namespace plattform
