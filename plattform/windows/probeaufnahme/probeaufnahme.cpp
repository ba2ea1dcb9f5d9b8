// Die Probeaufnahme: haelt den Vertrag der Fensteraufnahme ohne Windows.Graphics.Capture, fuer
// Tests unter Wine (dort fehlt die Aufnahme). Ein eigener Faden liest etwa 60-mal je Sekunde das
// eigene Bild des Fensters ueber GDI, legt es oben links in eine B8G8R8A8-Textur in der Groesse
// des Vorrats auf dem Geraet des Programms und ruft die FrameArrived-Empfaenger; verschwindet das
// Fenster, meldet das Element Closed. Das Programm selbst enthaelt nichts hiervon.
#include "plattform/aufnahme.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "plattform/system.h"
#include "plattform/windows/probeaufnahme/fensterbild.h"
#include "plattform/melderliste.h"
#include "plattform/windows/probeaufnahme/merkmal.h"

namespace plattform {
namespace {

using probe::Fensterleser;
using probe::Fensterlage;

constexpr Ergebnis ro_e_closed = code(0x80000013u);  // RO_E_CLOSED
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

// 100-ns-Schritte auf der Zeitbasis von QueryPerformanceCounter, wie SystemRelativeTime.
std::int64_t jetzt_100ns() {
    const std::int64_t stand = zaehler_stand(), frequenz = zaehler_frequenz();
    return stand / frequenz * 10000000 + stand % frequenz * 10000000 / frequenz;
}

// --- Geraet ----------------------------------------------------------------------
class ProbeGeraet final : public Aufnahmegeraet {
public:
    explicit ProbeGeraet(Ref<Grafikgeraet> g) : d3d(std::move(g)) {}
    Ref<Grafikgeraet> d3d;
};

// --- Element ---------------------------------------------------------------------
struct Elementzustand {
    HWND fenster = nullptr;
    Melderliste geschlossen;
    std::atomic<bool> gemeldet{false};

    // Das Fenster ist fort: Closed genau einmal.
    void schliessen_melden() {
        if (!gemeldet.exchange(true)) geschlossen.ausloesen();
    }
};

class ProbeElement final : public Aufnahmeelement {
public:
    explicit ProbeElement(HWND f) : zustand(std::make_shared<Elementzustand>()) { zustand->fenster = f; }

    Ergebnis groesse(GroesseInt32& g) override {
        RECT r{};
        g = {};
        if (probe::sichtbare_grenzen(zustand->fenster, r)) g = {r.right - r.left, r.bottom - r.top};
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
        element = neu<ProbeElement>(hwnd(fenster));
        return s_ok;
    }
};

// --- Vorrat und Bilder -----------------------------------------------------------
class ProbeBild;

struct Vorratszustand {
    std::mutex sperre;
    std::condition_variable weckruf;
    Ref<ProbeGeraet> geraet;
    GroesseInt32 groesse;
    std::int32_t anzahl = 0;
    std::deque<Ref<ProbeBild>> wartend;
    int belegt = 0;  // wartende und ausgegebene, noch nicht geschlossene Bilder
    bool geschlossen = false;
    bool anhalten = false;
    Melderliste angekommen;
};

class ProbeBild final : public Aufnahmebild {
public:
    ProbeBild(std::weak_ptr<Vorratszustand> v, Ref<Textur> t, GroesseInt32 inhalt, std::int64_t zeit)
        : vorrat_(std::move(v)), textur_(std::move(t)), inhalt_(inhalt), zeit_(zeit) {}
    ~ProbeBild() override { zurueckgeben(); }

    Ergebnis inhaltsgroesse(GroesseInt32& g) override {
        std::lock_guard<std::mutex> s(sperre_);
        if (zu_) return ro_e_closed;
        g = inhalt_;
        return s_ok;
    }
    Ergebnis textur(Ref<Textur>& t) override {
        t.freigeben();
        std::lock_guard<std::mutex> s(sperre_);
        if (zu_) return ro_e_closed;
        t = textur_;
        return s_ok;
    }
    Ergebnis systemzeit(std::int64_t& zeit) override {
        std::lock_guard<std::mutex> s(sperre_);
        if (zu_) return ro_e_closed;
        zeit = zeit_;
        return s_ok;
    }
    Ergebnis schliessen() override {
        {
            std::lock_guard<std::mutex> s(sperre_);
            zu_ = true;
            textur_.freigeben();
        }
        zurueckgeben();
        return s_ok;
    }
    // Der Puffer geht an den Vorrat zurueck (einmal).
    void zurueckgeben() {
        if (zurueck_.exchange(true)) return;
        if (auto v = vorrat_.lock()) {
            std::lock_guard<std::mutex> g(v->sperre);
            --v->belegt;
            v->weckruf.notify_all();
        }
    }
    // Nur unter der Sperre des Vorrats: der Vorrat gibt das Bild selbst auf.
    void vom_vorrat_aufgegeben() { zurueck_ = true; }

private:
    std::weak_ptr<Vorratszustand> vorrat_;
    std::mutex sperre_;
    Ref<Textur> textur_;
    GroesseInt32 inhalt_;
    std::int64_t zeit_;
    bool zu_ = false;
    std::atomic<bool> zurueck_{false};
};

// Legt das Fensterbild oben links in eine Textur der Groesse des Vorrats; was nicht hineinpasst,
// faellt weg, der Rest bleibt schwarz. Passen die Groessen, geht das Bild ohne Umweg hinein.
Ref<Textur> textur_machen(Grafikgeraet& d3d, GroesseInt32 groesse, const Fensterleser& bild) {
    const auto b = static_cast<std::size_t>(groesse.breite), h = static_cast<std::size_t>(groesse.hoehe);
    const auto qb = static_cast<std::size_t>(bild.breite()), qh = static_cast<std::size_t>(bild.hoehe());
    std::vector<std::uint32_t> gerahmt;
    const std::uint32_t* punkte = bild.punkte();
    if (b != qb || h != qh) {
        gerahmt.assign(b * h, 0xFF000000u);
        const std::size_t nb = std::min(b, qb), nh = std::min(h, qh);
        for (std::size_t y = 0; y < nh; ++y) std::copy_n(bild.punkte() + y * qb, nb, gerahmt.data() + y * b);
        punkte = gerahmt.data();
    }
    Texturbeschreibung t;
    t.breite = static_cast<std::uint32_t>(b);
    t.hoehe = static_cast<std::uint32_t>(h);
    t.format = format_b8g8r8a8_unorm;
    t.bindung = bindung_shaderquelle | bindung_renderziel;
    Anfangsdaten anfang;
    anfang.daten = punkte;
    anfang.zeilenabstand = static_cast<std::uint32_t>(b * 4);
    Ref<Textur> textur;
    if (!gelungen(d3d.textur_anlegen(t, &anfang, textur))) return nullptr;
    return textur;
}

// Der Faden einer laufenden Aufnahme: ein Bild je Takt, solange ein Puffer frei ist und das
// Fenster sichtbar; Closed, sobald das Fenster fort ist.
void aufnehmen(std::shared_ptr<Vorratszustand> v, std::shared_ptr<Elementzustand> element) {
    faden_benennen();
    Fensterleser leser;
    auto naechster = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> l(v->sperre);
    while (!v->anhalten) {
        if (!element->gemeldet && v->belegt < v->anzahl && v->geraet) {
            ++v->belegt;
            const GroesseInt32 groesse = v->groesse;
            Ref<ProbeGeraet> geraet = v->geraet;
            l.unlock();
            const Fensterlage lage = leser.lesen(element->fenster);
            const std::int64_t zeit = jetzt_100ns();  // wann das Bild aufgenommen wurde
            if (lage == Fensterlage::fort) element->schliessen_melden();
            Ref<Textur> textur;
            if (lage == Fensterlage::da) textur = textur_machen(*geraet->d3d, groesse, leser);
            l.lock();
            if (textur && !v->anhalten) {
                v->wartend.push_back(neu<ProbeBild>(v, textur, GroesseInt32{leser.breite(), leser.hoehe()}, zeit));
                l.unlock();
                v->angekommen.ausloesen();
                l.lock();
            } else {
                --v->belegt;
            }
        } else if (!element->gemeldet && !IsWindow(element->fenster)) {
            // Auch ohne freien Puffer merkt das Element, dass das Fenster fort ist.
            l.unlock();
            element->schliessen_melden();
            l.lock();
        }
        naechster += takt;
        const auto jetzt = std::chrono::steady_clock::now();
        if (naechster < jetzt) naechster = jetzt;  // nach einer langen Pause nicht nachholen
        v->weckruf.wait_until(l, naechster, [&] { return v->anhalten; });
    }
}

class ProbeVorrat final : public Bildvorrat {
public:
    ProbeVorrat(Ref<ProbeGeraet> geraet, std::int32_t anzahl, GroesseInt32 groesse)
        : z_(std::make_shared<Vorratszustand>()) {
        z_->geraet = std::move(geraet);
        z_->anzahl = anzahl;
        z_->groesse = groesse;
    }
    ~ProbeVorrat() override {
        anhalten();
        leeren();
    }

    Ergebnis neu_anlegen(Aufnahmegeraet* geraet, std::int32_t format, std::int32_t anzahl,
                         GroesseInt32 groesse) override {
        if (!geraet || format != pixelformat_b8g8r8a8 || anzahl < 1 || groesse.breite < 1 || groesse.hoehe < 1)
            return e_invalidarg;
        std::lock_guard<std::mutex> g(z_->sperre);
        if (z_->geschlossen) return ro_e_closed;
        z_->geraet = Ref<ProbeGeraet>(static_cast<ProbeGeraet*>(geraet));
        z_->anzahl = anzahl;
        z_->groesse = groesse;
        z_->weckruf.notify_all();
        return s_ok;
    }
    Ergebnis naechstes_bild(Ref<Aufnahmebild>& bild) override {
        bild.freigeben();
        std::lock_guard<std::mutex> g(z_->sperre);
        if (z_->geschlossen) return ro_e_closed;
        if (z_->wartend.empty()) return s_ok;
        bild = z_->wartend.front();
        z_->wartend.pop_front();
        return s_ok;
    }
    Ergebnis bild_angekommen_anmelden(const Ref<Ereignisempfaenger>& e, Anmeldemarke& marke) override {
        if (!e) return e_invalidarg;
        marke = z_->angekommen.anmelden(e);
        return s_ok;
    }
    Ergebnis bild_angekommen_abmelden(Anmeldemarke marke) override {
        z_->angekommen.abmelden(marke);
        return s_ok;
    }
    Ergebnis sitzung_anlegen(Aufnahmeelement* element, Ref<Aufnahmesitzung>& sitzung) override;
    Ergebnis schliessen() override {
        anhalten();
        {
            std::lock_guard<std::mutex> g(z_->sperre);
            z_->geschlossen = true;
        }
        leeren();
        return s_ok;
    }

    Ergebnis erfassung_starten(const std::shared_ptr<Elementzustand>& element) {
        std::lock_guard<std::mutex> f(faden_sperre_);
        {
            std::lock_guard<std::mutex> g(z_->sperre);
            if (z_->geschlossen) return ro_e_closed;
            if (faden_.joinable()) return s_ok;
            z_->anhalten = false;
        }
        try {
            faden_ = std::thread(aufnehmen, z_, element);
        } catch (...) {
            return e_fail;  // kein Faden: nichts laeuft, nichts ist halb angelegt
        }
        return s_ok;
    }
    void anhalten() {
        std::lock_guard<std::mutex> f(faden_sperre_);
        {
            std::lock_guard<std::mutex> g(z_->sperre);
            z_->anhalten = true;
            z_->weckruf.notify_all();
        }
        if (faden_.joinable()) faden_.join();
    }

private:
    void leeren() {
        std::deque<Ref<ProbeBild>> weg;
        std::lock_guard<std::mutex> g(z_->sperre);
        for (auto& b : z_->wartend) {
            b->vom_vorrat_aufgegeben();
            --z_->belegt;
        }
        weg.swap(z_->wartend);
        // 'weg' faellt nach der Sperre: die Bilder geben nichts mehr zurueck.
    }

    std::shared_ptr<Vorratszustand> z_;
    std::mutex faden_sperre_;
    std::thread faden_;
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
    {
        std::lock_guard<std::mutex> g(z_->sperre);
        if (z_->geschlossen) return ro_e_closed;
    }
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
