// Die Aufnahme ueber GDI: haelt den Vertrag der Fensteraufnahme ohne Windows.Graphics.Capture,
// fuer Wine (dort fehlt der Dienst; gewaehlt in plattform/windows/aufnahmewahl.cpp). Ein eigener
// Faden liest je Bildwechsel (steht das Bild, seltener) das eigene Bild des Fensters ueber GDI,
// legt neue Bilder (bildwechsel.h) oben links in eine B8G8R8A8-Textur in der Groesse des Vorrats
// auf dem Geraet des Programms und ruft die FrameArrived-Empfaenger; verschwindet das Fenster,
// meldet das Element Closed. Die Texturen zurueckgegebener Bilder fuellt der Faden wieder,
// solange die Groesse bleibt.
//
// Vor dem ersten Bild prueft eine Probe, ob das Bild des Spiels unter der Ueberlagerung lesbar
// bleibt (durchsicht.h); ohne Compositor scheitert der Start, statt der Kette ihr eigenes Bild zu
// geben. Bleibt es unbestimmt, gehen Bilder erst hinaus, wenn die Wache es entschieden hat.
#include "plattform/aufnahme.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "plattform/aufnahme_nachbildung.h"
#include "plattform/windows/aufnahmewege.h"
#include "plattform/windows/gdiaufnahme/abdruck.h"
#include "plattform/windows/gdiaufnahme/bildwechsel.h"
#include "plattform/windows/gdiaufnahme/durchsicht.h"
#include "plattform/windows/gdiaufnahme/fensterleser.h"
#include "plattform/windows/malstand.h"

namespace plattform::gdi {
namespace {

using nachbildung::Elementzustand;
using nachbildung::jetzt_100ns;
using nachbildung::ro_e_closed;

// Der Name des Aufnahmefadens im Debugger.
constexpr wchar_t fadenname[] = L"Kranich-GDI-Aufnahme";

void faden_benennen() {
    using Benennen = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto benennen =
        kernel ? reinterpret_cast<Benennen>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")))
               : nullptr;
    if (benennen) benennen(GetCurrentThread(), fadenname);
}

HWND hwnd(Fenstergriff f) { return reinterpret_cast<HWND>(f); }

// Die GDI-Aufnahme scheitert nie von sich aus und zaehlt nichts; ihre Puffer fuellt sie wieder.
struct GdiHaken {
    static constexpr bool puffer_wiederverwenden = true;
    static Ergebnis stoerung(const char*) { return s_ok; }
    static void bild_geliefert() {}
    static void bild_geschlossen() {}
    static void neu_angelegt() {}
    static void lebt(nachbildung::Gegenstand, int) {}
    static void vorrat_geschlossen() {}
    static void fenstergroesse(Fenstergriff f, GroesseInt32& g) {
        RECT r{};
        if (sichtbare_grenzen(hwnd(f), r)) g = {r.right - r.left, r.bottom - r.top};
    }
};
using Vorratszustand = nachbildung::Vorratszustand<GdiHaken>;
using GdiElement = nachbildung::Element<GdiHaken>;
class GdiSitzung;
using GdiVorrat = nachbildung::Vorrat<GdiHaken, GdiSitzung>;

// --- Element ---------------------------------------------------------------------
class GdiElementfabrik final : public Elementfabrik {
public:
    // Wie CreateForWindow: nur bestehende Fenster obersten Ranges.
    Ergebnis fuer_fenster(Fenstergriff fenster, Ref<Aufnahmeelement>& element) override {
        element.freigeben();
        if (!IsWindow(hwnd(fenster)) || GetAncestor(hwnd(fenster), GA_ROOT) != hwnd(fenster)) return e_invalidarg;
        element = neu<GdiElement>(fenster);
        return s_ok;
    }
};

// --- Faden -----------------------------------------------------------------------
// Das gelesene Bild in den Puffer: in die Textur eines zurueckgegebenen Bildes, wenn das Bild sie
// ganz deckt (der Normalfall), sonst in eine neue, deren Rest schwarz bleibt (die Groesse wechselt).
Ref<Textur> fuellen(Vorratszustand::Platz& platz, const Fensterleser& leser) {
    if (platz.textur && leser.breite() == platz.groesse.breite && leser.hoehe() == platz.groesse.hoehe) {
        Texturbeschreibung b;
        platz.textur->beschreibung(b);
        Ref<Grafikkontext> kontext;
        platz.d3d->unmittelbarer_kontext(kontext);
        if (kontext && static_cast<std::int32_t>(b.breite) == leser.breite() &&
            static_cast<std::int32_t>(b.hoehe) == leser.hoehe()) {
            kontext->unterressource_schreiben(platz.textur.get(), 0, nullptr, leser.punkte(),
                                              static_cast<std::uint32_t>(leser.breite()) * 4, 0);
            return std::move(platz.textur);
        }
    }
    return nachbildung::textur_oben_links(*platz.d3d, platz.groesse, leser.punkte(), leser.breite(), leser.hoehe(),
                                          true);
}

// Was Sitzung, Aufnahmefaden und Wache teilen.
struct Gdizustand {
    // Bilder gehen erst hinaus, wenn die Probe das Spiel als gehalten erkannt hat: vorher zeigte
    // die Ueberlagerung vielleicht nur sich selbst.
    std::atomic<Durchsicht> befund{Durchsicht::unbestimmt};
};

std::atomic<int> verworfen{0};


// Was ohne Lesen des Bildes Bewegung verspricht: Lage und Groesse des Fensters, minimiert oder
// nicht, sichtbar oder nicht, und Eingaben, solange das Spiel vorne ist (GetLastInputInfo gilt
// fuer die ganze Sitzung; nur mit dem Spiel vorne gehen sie an das Spiel). Ein Blick kostet
// Mikrosekunden, ein Lesen des Bildes bei 1920 x 1080 einige Millisekunden.
class Regung {
public:
    // true, wenn sich seit dem letzten Blick etwas davon geaendert hat; der erste Blick merkt nur.
    bool geregt(HWND fenster) {
        Stand s;
        GetWindowRect(fenster, &s.rechteck);
        s.minimiert = IsIconic(fenster) != 0;
        s.sichtbar = IsWindowVisible(fenster) != 0;
        LASTINPUTINFO eingabe{sizeof eingabe, 0};
        if (GetForegroundWindow() == fenster && GetLastInputInfo(&eingabe)) s.eingabe = eingabe.dwTime;
        const bool anders = gemerkt_ && !s.gleich(letzter_);
        letzter_ = s;
        gemerkt_ = true;
        return anders;
    }

private:
    struct Stand {
        RECT rechteck{};
        bool minimiert = false, sichtbar = false;
        DWORD eingabe = 0;  // 0: das Spiel ist nicht vorne
        bool gleich(const Stand& o) const {
            return EqualRect(&rechteck, &o.rechteck) && minimiert == o.minimiert && sichtbar == o.sichtbar &&
                   eingabe == o.eingabe;
        }
    };
    Stand letzter_;
    bool gemerkt_ = false;
};

// Liest, solange ein Puffer frei ist und das Spiel als gehalten erkannt; ein Bild geht hinaus,
// wenn Bildwechsel es will (nur neue, wie Windows, und was der Ablauf verworfen hat, noch einmal).
// Closed, sobald das Fenster fort ist. Was auf dem Faden scheitert, verwirft das Bild und zaehlt
// es; den Prozess beendet es nicht.
void aufnehmen(const std::shared_ptr<Vorratszustand>& v, const std::shared_ptr<Elementzustand>& element,
               const std::shared_ptr<Gdizustand>& gdi) {
    faden_benennen();
    // Der Faden misst Fenster wie der Hauptfaden; verweigerte Windows das Bewusstsein fuer den
    // Prozess, gilt es sonst nur dort, und Lage und Groesse kaemen hier umgerechnet an.
    dpi_bewusstsein_sichern();
    Fensterleser leser;
    const HWND fenster = hwnd(element->fenster);
    using Uhr = std::chrono::steady_clock;
    auto naechster = Uhr::now();
    Bildwechsel wechsel(naechster);
    Regung regung;
    // Neu ist ein Bild mit anderen Punkten oder, bei einem Fenster, das dieses Programm malt (die
    // Quelle des Selbsttests, das Ersatzfenster), nach einem Neumalen (malstand.h): der Malstand
    // geht in den Abdruck ein.
    const auto abdruck = [&] { return leser.abdruck() ^ win::malstand(fenster) * abdruck_faktor; };
    // Bis zum naechsten Lesen. Im ruhigen Takt sieht der Faden trotzdem je Bildwechsel nach, ob
    // sich etwas regt oder der Ablauf das letzte Bild verworfen hat; dann liest er sofort.
    const auto schlafen = [&](Uhr::time_point bis) {
        for (;;) {
            const Uhr::time_point kurz =
                std::min(bis, Uhr::now() + std::chrono::duration_cast<Uhr::duration>(Bildwechsel::takt));
            if (!v->warten_bis(kurz)) return false;
            if (Uhr::now() >= bis) return true;
            wechsel.verworfen(v->ungenutzt.load());
            if (wechsel.nochmal()) return true;
            if (regung.geregt(fenster)) {
                wechsel.regung(Uhr::now());
                return true;
            }
        }
    };
    do {
        if (regung.geregt(fenster)) wechsel.regung(Uhr::now());
        wechsel.verworfen(v->ungenutzt.load());
        Vorratszustand::Platz platz;
        const bool frei = !element->gemeldet && gdi->befund.load() == Durchsicht::gehalten && v->platz_nehmen(platz);
        if (frei) {
            Ref<Textur> textur;
            GroesseInt32 inhalt;
            bool neu = false;
            std::uint64_t stand = 0;
            try {
                const Fensterlage lage = leser.lesen(fenster);
                if (lage == Fensterlage::fort) element->schliessen_melden();
                stand = abdruck();
                neu = wechsel.hinaus(lage == Fensterlage::da, stand, Uhr::now());
                if (neu) textur = fuellen(platz, leser);
                inhalt = {leser.breite(), leser.hoehe()};
            } catch (...) {
                ++verworfen;
                neu = false;
                textur.freigeben();
            }
            const std::int64_t zeit = jetzt_100ns();  // wann das Bild aufgenommen wurde
            std::uint64_t nummer = 0;
            if (neu && textur) {
                if (v->abliefern(std::move(textur), inhalt, zeit, &nummer)) wechsel.geliefert(stand, Uhr::now(), nummer);
            } else {
                v->zurueck(std::move(platz.textur));  // der Puffer bleibt frei, seine Textur auch
            }
        } else if (!element->gemeldet && !IsWindow(fenster)) {
            // Auch ohne freien Puffer merkt das Element, dass das Fenster fort ist.
            element->schliessen_melden();
        }
        naechster += wechsel.abstand(Uhr::now());
        const auto jetzt = Uhr::now();
        if (naechster < jetzt) naechster = jetzt;  // nach einer langen Pause nicht nachholen
    } while (schlafen(naechster));
}

// Die Wache: entscheidet mit der Probe (durchsicht.h), was der Start offen liess - ein schwarzes
// Spiel, an dem die Marke nichts beweist -, oder ob ein Compositor zurueck ist, nachdem die Probe
// sein Fehlen gezeigt hat. Solange noch kein Bild hinausging, liegt keine Ueberlagerung ueber dem
// Spiel, und die Probe sieht es offen. Sind die Fensterbilder gehalten, endet sie: im Lauf malt sie
// nichts auf das Spiel. Ob der Compositor dann endet, urteilt der Ablauf aus den Lesungen seiner
// Schirmprobe, ohne Marke.
//
// Laesst sich ihr Faden nicht starten, bleibt unbestimmt, was der Start offen liess; die Sitzung
// nennt das als Bildsperre (ungeklaert), und der Ablauf sagt es dem Spieler.
constexpr auto wache_unbestimmt = std::chrono::milliseconds(500);
constexpr auto wache_ohne_fensterbilder = std::chrono::milliseconds(2000);

class Wache {
public:
    Wache() = default;
    ~Wache() { anhalten(); }
    Wache(const Wache&) = delete;
    Wache& operator=(const Wache&) = delete;

    void starten(std::shared_ptr<Elementzustand> element, std::shared_ptr<Gdizustand> gdi, int naechster_versuch) {
        anhalten();
        {
            std::lock_guard<std::mutex> g(sperre_);
            ende_ = false;
            abbruch_ = false;
        }
        try {
            faden_ = std::thread([this, element = std::move(element), gdi = std::move(gdi), naechster_versuch] {
                wachen(*element, *gdi, naechster_versuch);
            });
        } catch (...) {
            // Ohne Faden bleibt der Befund, wie er ist; unbestimmt heisst fuer den Ablauf
            // Bildsperre::ungeklaert, und er sagt es dem Spieler.
        }
    }
    // Bricht auch eine laufende Probe ab: das Aufraeumen vor einem Neustart wartet hier, und die
    // Wache des Notausgangs gibt ihm nur wenige Sekunden.
    void anhalten() {
        {
            std::lock_guard<std::mutex> g(sperre_);
            ende_ = true;
            abbruch_ = true;
        }
        weckruf_.notify_all();
        if (faden_.joinable()) faden_.join();
    }

private:
    void wachen(Elementzustand& element, Gdizustand& gdi, int versuch) {
        dpi_bewusstsein_sichern();  // die Probe misst Fenster wie der Hauptfaden
        while (gdi.befund.load() != Durchsicht::gehalten) {
            {
                std::unique_lock<std::mutex> l(sperre_);
                const auto abstand =
                    gdi.befund.load() == Durchsicht::unbestimmt ? wache_unbestimmt : wache_ohne_fensterbilder;
                if (weckruf_.wait_for(l, abstand, [&] { return ende_; })) return;
            }
            if (element.gemeldet) return;
            Durchsicht d = Durchsicht::unbestimmt;
            try {
                d = durchsicht_pruefen(hwnd(element.fenster), versuch++, &abbruch_);
            } catch (...) {
            }
            // Ohne Compositor: kein Schliessen (das Fenster ist ja da, und ein Neustart aenderte
            // nichts); die Sitzung nennt es als Bildsperre, und der Ablauf entscheidet, wie lange er
            // wartet.
            if (d != Durchsicht::unbestimmt) gdi.befund = d;
        }
    }

    std::mutex sperre_;
    std::condition_variable weckruf_;
    bool ende_ = false;
    std::atomic<bool> abbruch_{false};
    std::thread faden_;
};

// --- Sitzung ---------------------------------------------------------------------
class GdiSitzung final : public Aufnahmesitzung {
public:
    GdiSitzung(Ref<GdiVorrat> vorrat, std::shared_ptr<Elementzustand> element)
        : vorrat_(std::move(vorrat)), element_(std::move(element)) {}

    // Windows 11 24H2 kennt alle drei Schalter. GDI nimmt den Mauszeiger ohnehin nicht auf, und
    // der gelbe Rahmen liegt auf dem Schirm, nicht im Bild.
    Ergebnis mauszeiger_aufnehmen(bool) override { return zu_ ? ro_e_closed : s_ok; }
    Ergebnis rahmen_verlangen(bool) override { return zu_ ? ro_e_closed : s_ok; }
    Ergebnis kleinster_abstand(std::int64_t ticks) override {
        if (zu_) return ro_e_closed;
        return ticks < 0 ? e_invalidarg : s_ok;
    }
    ~GdiSitzung() override { wache_.anhalten(); }

    Bildsperre bildsperre() const override {
        switch (gdi_->befund.load()) {
        case Durchsicht::gehalten: return Bildsperre::keine;
        case Durchsicht::verdeckt_gelesen: return Bildsperre::ohne_fensterbilder;
        case Durchsicht::unbestimmt: break;
        }
        return Bildsperre::ungeklaert;
    }

    Ergebnis starten() override {
        if (zu_) return ro_e_closed;
        // Vor dem ersten Bild: ohne Compositor kaeme unter der Ueberlagerung deren eigenes Bild.
        // Bleibt es unbestimmt (ein schwarzes Spiel), startet die Aufnahme, haelt ihre Bilder
        // aber zurueck, bis die Wache das Spiel gehalten sieht: die Ueberlagerung erscheint erst
        // mit dem ersten Bild.
        const HWND fenster = hwnd(element_->fenster);
        const Durchsicht d = durchsicht_entscheiden(fenster, 0, startversuche);
        if (d == Durchsicht::verdeckt_gelesen) return e_ohne_fensterbilder;
        gdi_->befund = d;
        if (Ergebnis e = vorrat_->erfassung_starten(
                [element = element_, gdi = gdi_](const std::shared_ptr<Vorratszustand>& v) { aufnehmen(v, element, gdi); });
            !gelungen(e))
            return e;
        // Fenster des eigenen Prozesses haelt Wine immer selbst; sie brauchen keine Wache.
        DWORD prozess = 0;
        if (d != Durchsicht::gehalten && GetWindowThreadProcessId(fenster, &prozess) &&
            prozess != GetCurrentProcessId())
            wache_.starten(element_, gdi_, startversuche);
        return s_ok;
    }
    Ergebnis schliessen() override {
        zu_ = true;
        wache_.anhalten();
        vorrat_->anhalten();
        return s_ok;
    }

private:
    Ref<GdiVorrat> vorrat_;
    std::shared_ptr<Elementzustand> element_;
    std::shared_ptr<Gdizustand> gdi_ = std::make_shared<Gdizustand>();
    Wache wache_;
    bool zu_ = false;
};

}  // namespace

int verworfene_bilder() { return verworfen.load(); }

Ergebnis aufnahmegeraet_anlegen(Grafikgeraet* d3d, Dxgigeraet* dxgi, Ref<Aufnahmegeraet>& geraet) {
    return nachbildung::geraet_anlegen<GdiHaken>(d3d, dxgi, geraet);
}

Ergebnis elementfabrik_holen(Ref<Elementfabrik>& fabrik) {
    fabrik = neu<GdiElementfabrik>();
    return s_ok;
}

Ergebnis bildvorrat_frei_anlegen(Aufnahmegeraet* geraet, std::int32_t format, std::int32_t anzahl,
                                 GroesseInt32 groesse, Ref<Bildvorrat>& vorrat) {
    return nachbildung::vorrat_anlegen<GdiHaken, GdiSitzung>(geraet, format, anzahl, groesse, vorrat);
}

}  // namespace plattform::gdi
