// Die Probeaufnahme: haelt den Vertrag der Fensteraufnahme ohne Windows.Graphics.Capture, fuer
// Tests unter Wine (dort fehlt die Aufnahme). Ein eigener Faden liest etwa 60-mal je Sekunde das
// eigene Bild des Fensters ueber GDI, legt es oben links in eine B8G8R8A8-Textur in der Groesse
// des Vorrats auf dem Geraet des Programms und ruft die FrameArrived-Empfaenger; verschwindet das
// Fenster, meldet das Element Closed. Das Programm selbst enthaelt nichts hiervon.
#include "plattform/aufnahme.h"

#include <windows.h>

#include <chrono>
#include <memory>

#include "plattform/aufnahme_nachbildung.h"
#include "plattform/windows/probeaufnahme/fensterbild.h"
#include "plattform/windows/probeaufnahme/merkmal.h"

namespace plattform {
namespace {

using nachbildung::Elementzustand;
using nachbildung::jetzt_100ns;
using nachbildung::ro_e_closed;
using probe::Fensterlage;
using probe::Fensterleser;

// Ein Bild je Bildwechsel des Hauptbildschirms (60 Hz), wie Windows es ohne Drosselung liefert.
constexpr auto takt = std::chrono::microseconds(16667);

// Der Name des Aufnahmefadens im Debugger.
constexpr wchar_t fadenname[] = L"Kranich-Probeaufnahme";

void faden_benennen() {
    using Benennen = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto benennen =
        kernel ? reinterpret_cast<Benennen>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")))
               : nullptr;
    if (benennen) benennen(GetCurrentThread(), fadenname);
}

HWND hwnd(Fenstergriff f) { return reinterpret_cast<HWND>(f); }

// Die Probeaufnahme scheitert nie von sich aus und zaehlt nichts.
struct OhneHaken {
    static Ergebnis stoerung(const char*) { return s_ok; }
    static void bild_geliefert() {}
    static void bild_geschlossen() {}
    static void neu_angelegt() {}
};
using Vorratskern = nachbildung::Vorratskern<OhneHaken>;
using Vorratszustand = nachbildung::Vorratszustand<OhneHaken>;

// --- Geraet ----------------------------------------------------------------------
class ProbeGeraet final : public Aufnahmegeraet {
public:
    explicit ProbeGeraet(Ref<Grafikgeraet> g) : d3d(std::move(g)) {}
    Ref<Grafikgeraet> d3d;
};

// --- Element ---------------------------------------------------------------------
class ProbeElement final : public Aufnahmeelement {
public:
    explicit ProbeElement(Fenstergriff f) : zustand(std::make_shared<Elementzustand>()) { zustand->fenster = f; }

    Ergebnis groesse(GroesseInt32& g) override {
        RECT r{};
        g = {};
        if (probe::sichtbare_grenzen(hwnd(zustand->fenster), r)) g = {r.right - r.left, r.bottom - r.top};
        return s_ok;
    }
    Ergebnis geschlossen_anmelden(const Ref<Ereignisempfaenger>& e, Anmeldemarke& marke) override {
        if (!e) return e_invalidarg;
        marke = zustand->geschlossen.anmelden(e);
        return s_ok;
    }
    Ergebnis geschlossen_abmelden(Anmeldemarke marke) override {
        zustand->geschlossen.abmelden(marke);  // eine unbekannte Marke uebergeht Windows still
        return s_ok;
    }

    std::shared_ptr<Elementzustand> zustand;
};

class ProbeElementfabrik final : public Elementfabrik {
public:
    // Wie CreateForWindow: nur bestehende Fenster obersten Ranges.
    Ergebnis fuer_fenster(Fenstergriff fenster, Ref<Aufnahmeelement>& element) override {
        element.freigeben();
        if (!IsWindow(hwnd(fenster)) || GetAncestor(hwnd(fenster), GA_ROOT) != hwnd(fenster)) return e_invalidarg;
        element = neu<ProbeElement>(fenster);
        return s_ok;
    }
};

// --- Faden -----------------------------------------------------------------------
// Ein Bild je Takt, solange ein Puffer frei ist und das Fenster sichtbar; Closed, sobald das
// Fenster fort ist.
void aufnehmen(const std::shared_ptr<Vorratszustand>& v, const std::shared_ptr<Elementzustand>& element) {
    faden_benennen();
    Fensterleser leser;
    const HWND fenster = hwnd(element->fenster);
    auto naechster = std::chrono::steady_clock::now();
    do {
        Vorratszustand::Platz platz;
        if (!element->gemeldet && v->platz_nehmen(platz)) {
            const Fensterlage lage = leser.lesen(fenster);
            const std::int64_t zeit = jetzt_100ns();  // wann das Bild aufgenommen wurde
            if (lage == Fensterlage::fort) element->schliessen_melden();
            Ref<Textur> textur;
            if (lage == Fensterlage::da)
                textur = nachbildung::textur_oben_links(*platz.d3d, platz.groesse, leser.punkte(), leser.breite(),
                                                        leser.hoehe(), true);
            v->abliefern(std::move(textur), GroesseInt32{leser.breite(), leser.hoehe()}, zeit);
        } else if (!element->gemeldet && !IsWindow(fenster)) {
            // Auch ohne freien Puffer merkt das Element, dass das Fenster fort ist.
            element->schliessen_melden();
        }
        naechster += takt;
        const auto jetzt = std::chrono::steady_clock::now();
        if (naechster < jetzt) naechster = jetzt;  // nach einer langen Pause nicht nachholen
    } while (v->warten_bis(naechster));
}

// --- Vorrat ----------------------------------------------------------------------
class ProbeVorrat final : public Bildvorrat {
public:
    ProbeVorrat(const Ref<ProbeGeraet>& geraet, std::int32_t anzahl, GroesseInt32 groesse)
        : kern_(geraet->d3d, anzahl, groesse) {}

    Ergebnis neu_anlegen(Aufnahmegeraet* geraet, std::int32_t format, std::int32_t anzahl,
                         GroesseInt32 groesse) override {
        if (!geraet || format != pixelformat_b8g8r8a8 || anzahl < 1 || groesse.breite < 1 || groesse.hoehe < 1)
            return e_invalidarg;
        return kern_.neu_anlegen(static_cast<ProbeGeraet*>(geraet)->d3d, anzahl, groesse);
    }
    Ergebnis naechstes_bild(Ref<Aufnahmebild>& bild) override { return kern_.naechstes_bild(bild); }
    Ergebnis bild_angekommen_anmelden(const Ref<Ereignisempfaenger>& e, Anmeldemarke& marke) override {
        if (!e) return e_invalidarg;
        marke = kern_.angekommen_anmelden(e);
        return s_ok;
    }
    Ergebnis bild_angekommen_abmelden(Anmeldemarke marke) override {
        kern_.angekommen_abmelden(marke);
        return s_ok;
    }
    Ergebnis sitzung_anlegen(Aufnahmeelement* element, Ref<Aufnahmesitzung>& sitzung) override;
    Ergebnis schliessen() override {
        kern_.schliessen();
        return s_ok;
    }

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
class ProbeSitzung final : public Aufnahmesitzung {
public:
    ProbeSitzung(Ref<ProbeVorrat> vorrat, std::shared_ptr<Elementzustand> element)
        : vorrat_(std::move(vorrat)), element_(std::move(element)) {}

    // Windows 11 24H2 kennt alle drei Schalter. GDI nimmt den Mauszeiger ohnehin nicht auf, und
    // der gelbe Rahmen liegt auf dem Schirm, nicht im Bild.
    Ergebnis mauszeiger_aufnehmen(bool) override { return zu_ ? ro_e_closed : s_ok; }
    Ergebnis rahmen_verlangen(bool) override { return zu_ ? ro_e_closed : s_ok; }
    Ergebnis kleinster_abstand(std::int64_t ticks) override {
        if (zu_) return ro_e_closed;
        return ticks < 0 ? e_invalidarg : s_ok;
    }
    Ergebnis starten() override {
        if (zu_) return ro_e_closed;
        return vorrat_->erfassung_starten(element_);
    }
    Ergebnis schliessen() override {
        zu_ = true;
        vorrat_->anhalten();
        return s_ok;
    }

private:
    Ref<ProbeVorrat> vorrat_;
    std::shared_ptr<Elementzustand> element_;
    bool zu_ = false;
};

Ergebnis ProbeVorrat::sitzung_anlegen(Aufnahmeelement* element, Ref<Aufnahmesitzung>& sitzung) {
    sitzung.freigeben();
    if (!element) return e_invalidarg;
    if (geschlossen()) return ro_e_closed;
    sitzung = neu<ProbeSitzung>(Ref<ProbeVorrat>(this), static_cast<ProbeElement*>(element)->zustand);
    return s_ok;
}

}  // namespace

// Windows nimmt nur das DXGI-Geraet; die Probeaufnahme legt ihre Texturen ueber die
// Grafikschicht auf dasselbe Geraet.
Ergebnis aufnahmegeraet_anlegen(Grafikgeraet* d3d, Dxgigeraet* dxgi, Ref<Aufnahmegeraet>& geraet) {
    if (!d3d || !dxgi) return e_invalidarg;
    geraet = neu<ProbeGeraet>(Ref<Grafikgeraet>(d3d));
    return s_ok;
}

Ergebnis elementfabrik_holen(Ref<Elementfabrik>& fabrik) {
    fabrik = neu<ProbeElementfabrik>();
    return s_ok;
}

Ergebnis bildvorrat_frei_anlegen(Aufnahmegeraet* geraet, std::int32_t format, std::int32_t anzahl,
                                 GroesseInt32 groesse, Ref<Bildvorrat>& vorrat) {
    vorrat.freigeben();
    if (!geraet || format != pixelformat_b8g8r8a8 || anzahl < 1 || groesse.breite < 1 || groesse.hoehe < 1)
        return e_invalidarg;
    vorrat = neu<ProbeVorrat>(Ref<ProbeGeraet>(static_cast<ProbeGeraet*>(geraet)), anzahl, groesse);
    return s_ok;
}

}  // namespace plattform
