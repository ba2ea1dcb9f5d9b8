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
};
using Vorratskern = nachbildung::Vorratskern<Ersatzhaken>;
using Vorratszustand = nachbildung::Vorratszustand<Ersatzhaken>;

// --- Geraet ----------------------------------------------------------------------
class GeraetE final : public Aufnahmegeraet {
public:
    explicit GeraetE(Ref<Grafikgeraet> g) : d3d(std::move(g)) { ++aufnahmestand().lebende_geraete; }
    ~GeraetE() override { --aufnahmestand().lebende_geraete; }
    Ref<Grafikgeraet> d3d;
};

// --- Element ---------------------------------------------------------------------
class ElementE final : public Aufnahmeelement {
public:
    explicit ElementE(Fenstergriff f) : zustand(std::make_shared<Elementzustand>()) {
        zustand->fenster = f;
        ++aufnahmestand().lebende_elemente;
    }
    ~ElementE() override { --aufnahmestand().lebende_elemente; }

    Ergebnis groesse(GroesseInt32& g) override {
        if (Ergebnis e = stoerung("get_Size")) return e;
        Rechteck r;
        g = {};
        if (gelungen(rahmengrenzen(zustand->fenster, r))) g = {r.breite(), r.hoehe()};
        return s_ok;
    }
    Ergebnis geschlossen_anmelden(const Ref<Ereignisempfaenger>& e, Anmeldemarke& marke) override {
        if (Ergebnis f = stoerung("add_Closed")) return f;
        marke = zustand->geschlossen.anmelden(e);
        return s_ok;
    }
    Ergebnis geschlossen_abmelden(Anmeldemarke marke) override {
        zustand->geschlossen.abmelden(marke);  // auch wenn das Abmelden gleich scheitert
        return stoerung("remove_Closed");
    }

    std::shared_ptr<Elementzustand> zustand;
};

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
// liefert nichts, bis es wieder zu sehen ist.
void aufnehmen(const std::shared_ptr<Vorratszustand>& v, const std::shared_ptr<Elementzustand>& element) {
    ersatz::Punktbild letztes;
    ersatz::Eigenbildstand letzter_stand;
    bool erstes = true;
    do {
        // Erst der Stand: ist er derselbe wie beim zuletzt gelieferten Bild, ist es auch das
        // Bild, und es muss weder gemalt noch verglichen werden (in Ruhe der ganze Aufwand).
        ersatz::Eigenbildstand stand;
        if (!erstes && ersatz::fenster_eigenbildstand(element->fenster, stand) && stand == letzter_stand) continue;
        ersatz::Punktbild bild;
        const bool da = ersatz::fenster_eigenbild(element->fenster, bild, stand);
        if (!da) element->schliessen_melden();
        const bool geaendert =
            da && !stand.minimiert && (erstes || stand.gemalt != letzter_stand.gemalt || !gleich(bild, letztes));
        Vorratszustand::Platz platz;
        if (geaendert && v->platz_nehmen(platz)) {
            Ref<Textur> textur =
                nachbildung::textur_oben_links(*platz.d3d, platz.groesse, bild.punkte.data(), bild.breite, bild.hoehe,
                                               false);
            if (v->abliefern(std::move(textur), GroesseInt32{bild.breite, bild.hoehe}, jetzt_100ns())) {
                letztes = std::move(bild);
                letzter_stand = stand;
                erstes = false;
            }
        } else if (da && !stand.minimiert && !geaendert) {
            letzter_stand = stand;  // dasselbe Bild bei anderem Stand: kuenftig nicht mehr vergleichen
        }
    } while (v->warten_bis(std::chrono::steady_clock::now() + takt));
}

// --- Vorrat ----------------------------------------------------------------------
class VorratE final : public Bildvorrat {
public:
    VorratE(const Ref<GeraetE>& geraet, std::int32_t anzahl, GroesseInt32 groesse) : kern_(geraet->d3d, anzahl, groesse) {
        ++aufnahmestand().lebende_vorraete;
    }
    ~VorratE() override { --aufnahmestand().lebende_vorraete; }

    Ergebnis neu_anlegen(Aufnahmegeraet* geraet, std::int32_t, std::int32_t anzahl, GroesseInt32 groesse) override {
        if (Ergebnis e = stoerung("Recreate")) return e;
        if (!geraet || anzahl < 1 || groesse.breite < 1 || groesse.hoehe < 1) return e_invalidarg;
        return kern_.neu_anlegen(static_cast<GeraetE*>(geraet)->d3d, anzahl, groesse);
    }
    Ergebnis naechstes_bild(Ref<Aufnahmebild>& bild) override {
        bild.freigeben();
        if (Ergebnis e = stoerung("TryGetNextFrame")) return e;
        return kern_.naechstes_bild(bild);
    }
    Ergebnis bild_angekommen_anmelden(const Ref<Ereignisempfaenger>& e, Anmeldemarke& marke) override {
        if (Ergebnis f = stoerung("add_FrameArrived")) return f;
        marke = kern_.angekommen_anmelden(e);
        return s_ok;
    }
    Ergebnis bild_angekommen_abmelden(Anmeldemarke marke) override {
        kern_.angekommen_abmelden(marke);
        return stoerung("remove_FrameArrived");
    }
    Ergebnis sitzung_anlegen(Aufnahmeelement* element, Ref<Aufnahmesitzung>& sitzung) override;
    Ergebnis schliessen() override {
        if (Ergebnis e = stoerung("Direct3D11CaptureFramePool.Close")) return e;
        if (kern_.schliessen()) ++aufnahmestand().vorraete_geschlossen;
        return s_ok;
    }

    // Die Sitzung startet und haelt den Faden an.
    Ergebnis erfassung_starten(std::shared_ptr<Elementzustand> element) {
        return kern_.faden_starten(
            [element = std::move(element)](const std::shared_ptr<Vorratszustand>& v) { aufnehmen(v, element); });
    }
    void anhalten() { kern_.anhalten(); }
    bool geschlossen() { return kern_.geschlossen(); }

private:
    Vorratskern kern_;
};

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
        return vorrat_->erfassung_starten(element_);
    }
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

Ergebnis VorratE::sitzung_anlegen(Aufnahmeelement* element, Ref<Aufnahmesitzung>& sitzung) {
    sitzung.freigeben();
    if (Ergebnis e = stoerung("CreateCaptureSession")) return e;
    if (!element) return e_invalidarg;
    if (geschlossen()) return ro_e_closed;
    sitzung = neu<SitzungE>(Ref<VorratE>(this), static_cast<ElementE*>(element)->zustand);
    return s_ok;
}

}  // namespace

Ergebnis aufnahmegeraet_anlegen(Grafikgeraet* d3d, Dxgigeraet* dxgi, Ref<Aufnahmegeraet>& geraet) {
    if (Ergebnis e = stoerung("CreateDirect3D11DeviceFromDXGIDevice")) return e;
    if (!d3d || !dxgi) return e_invalidarg;
    geraet = neu<GeraetE>(Ref<Grafikgeraet>(d3d));
    return s_ok;
}

Ergebnis elementfabrik_holen(Ref<Elementfabrik>& fabrik) {
    fabrik.freigeben();
    if (Ergebnis e = stoerung("RoGetActivationFactory")) return e;
    if (!ersatz::angebot().aufnahme) return regdb_e_classnotreg;
    fabrik = neu<ElementfabrikE>();
    return s_ok;
}

Ergebnis bildvorrat_frei_anlegen(Aufnahmegeraet* geraet, std::int32_t, std::int32_t anzahl, GroesseInt32 groesse,
                                 Ref<Bildvorrat>& vorrat) {
    vorrat.freigeben();
    if (Ergebnis e = stoerung("CreateFreeThreaded")) return e;
    if (!geraet || anzahl < 1 || groesse.breite < 1 || groesse.hoehe < 1) return e_invalidarg;
    vorrat = neu<VorratE>(Ref<GeraetE>(static_cast<GeraetE*>(geraet)), anzahl, groesse);
    return s_ok;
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
    Breittext t = systemmeldung(static_cast<std::uint32_t>(code));
    while (!t.empty() && (t.back() == u' ' || t.back() == u'\r' || t.back() == u'\n' || t.back() == u'\t'))
        t.pop_back();
    return t;
}

}  // namespace plattform
