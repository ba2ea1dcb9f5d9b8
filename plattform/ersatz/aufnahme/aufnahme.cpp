// Die Ersatz-Aufnahme: nimmt das eigene Bild eines Ersatzfensters (ohne was es verdeckt,
// ueber seine sichtbaren Grenzen) auf einem eigenen Faden auf, sobald es sich aendert, und
// legt es als B8G8R8A8-Textur auf dem Geraet der Grafikschicht in den Vorrat.
#include "plattform/aufnahme.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "plattform/ersatz/angebot.h"
#include "plattform/ersatz/aufnahme/stand.h"
#include "plattform/ersatz/desktop/eigenbild.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/fenster.h"
#include "plattform/melderliste.h"
#include "plattform/system.h"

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

constexpr Ergebnis ro_e_closed = code(0x80000013u);           // RO_E_CLOSED
constexpr Ergebnis regdb_e_classnotreg = code(0x80040154u);  // REGDB_E_CLASSNOTREG
constexpr auto takt = std::chrono::milliseconds(4);          // so oft sieht der Faden nach dem Fenster

// --- Geraet ----------------------------------------------------------------------
class GeraetE final : public Aufnahmegeraet {
public:
    explicit GeraetE(Ref<Grafikgeraet> g) : d3d(std::move(g)) { ++aufnahmestand().lebende_geraete; }
    ~GeraetE() override { --aufnahmestand().lebende_geraete; }
    Ref<Grafikgeraet> d3d;
};

// --- Element ---------------------------------------------------------------------
struct Elementzustand {
    Fenstergriff fenster = 0;
    Melderliste geschlossen;
    std::atomic<bool> gemeldet{false};

    // Das Fenster ist fort: Closed genau einmal.
    void schliessen_melden() {
        if (!gemeldet.exchange(true)) geschlossen.ausloesen();
    }
};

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

// --- Vorrat und Bilder -------------------------------------------------------------
class BildE;

struct Vorratszustand {
    std::mutex sperre;
    std::condition_variable weckruf;
    Ref<GeraetE> geraet;
    GroesseInt32 groesse;
    std::int32_t anzahl = 0;
    std::deque<Ref<BildE>> wartend;
    int belegt = 0;  // wartende und ausgegebene, noch nicht geschlossene Bilder
    bool geschlossen = false;
    bool anhalten = false;
    Melderliste angekommen;
};

class BildE final : public Aufnahmebild {
public:
    BildE(std::weak_ptr<Vorratszustand> v, Ref<Textur> t, GroesseInt32 inhalt, std::int64_t zeit)
        : vorrat_(std::move(v)), textur_(std::move(t)), inhalt_(inhalt), zeit_(zeit) {}
    ~BildE() override { zurueckgeben(); }

    Ergebnis inhaltsgroesse(GroesseInt32& g) override {
        if (Ergebnis e = stoerung("get_ContentSize")) return e;
        if (zu_) return ro_e_closed;
        g = inhalt_;
        return s_ok;
    }
    Ergebnis textur(Ref<Textur>& t) override {
        t.freigeben();
        if (Ergebnis e = stoerung("get_Surface")) return e;
        if (zu_) return ro_e_closed;
        if (Ergebnis e = stoerung("GetInterface")) return e;
        t = textur_;
        return s_ok;
    }
    Ergebnis systemzeit(std::int64_t& zeit) override {
        if (Ergebnis e = stoerung("get_SystemRelativeTime")) return e;
        if (zu_) return ro_e_closed;
        zeit = zeit_;
        return s_ok;
    }
    Ergebnis schliessen() override {
        if (Ergebnis e = stoerung("Direct3D11CaptureFrame.Close")) return e;
        if (!zu_) ++aufnahmestand().bilder_geschlossen;
        zu_ = true;
        textur_.freigeben();
        zurueckgeben();
        return s_ok;
    }
    // Der Puffer geht an den Vorrat zurueck (einmal).
    void zurueckgeben() {
        if (zurueck_) return;
        zurueck_ = true;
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
    Ref<Textur> textur_;
    GroesseInt32 inhalt_;
    std::int64_t zeit_;
    bool zu_ = false;
    bool zurueck_ = false;
};

// 100-ns-Schritte auf der Zeitbasis des Zaehlers, wie SystemRelativeTime.
std::int64_t jetzt_100ns() {
    const std::int64_t stand = zaehler_stand(), frequenz = zaehler_frequenz();
    return stand / frequenz * 10000000 + stand % frequenz * 10000000 / frequenz;
}

// Legt das Fensterbild oben links in eine Textur der Groesse des Vorrats.
Ref<Textur> textur_machen(Grafikgeraet& d3d, GroesseInt32 groesse, const ersatz::Punktbild& bild) {
    const auto b = static_cast<std::size_t>(groesse.breite), h = static_cast<std::size_t>(groesse.hoehe);
    std::vector<std::uint32_t> punkte(b * h, 0);
    const auto nb = std::min<std::size_t>(b, static_cast<std::size_t>(bild.breite));
    const auto nh = std::min<std::size_t>(h, static_cast<std::size_t>(bild.hoehe));
    for (std::size_t y = 0; y < nh; ++y)
        for (std::size_t x = 0; x < nb; ++x)
            punkte[y * b + x] = bild.punkte[y * static_cast<std::size_t>(bild.breite) + x] | 0xFF000000u;
    Texturbeschreibung t;
    t.breite = static_cast<std::uint32_t>(b);
    t.hoehe = static_cast<std::uint32_t>(h);
    t.format = format_b8g8r8a8_unorm;
    t.bindung = bindung_shaderquelle | bindung_renderziel;
    Anfangsdaten anfang;
    anfang.daten = punkte.data();
    anfang.zeilenabstand = static_cast<std::uint32_t>(b * 4);
    Ref<Textur> textur;
    if (!gelungen(d3d.textur_anlegen(t, &anfang, textur))) return nullptr;
    return textur;
}

bool gleich(const ersatz::Punktbild& a, const ersatz::Punktbild& b) {
    return a.breite == b.breite && a.hoehe == b.hoehe && a.punkte == b.punkte;
}

// Der Faden einer laufenden Aufnahme: liefert ein Bild beim Start und bei jeder Aenderung,
// solange ein Puffer frei ist; meldet Closed, wenn das Fenster verschwindet. Aenderung ist wie
// bei DWM jedes Neumalen (auch mit denselben Punkten) und jede Aenderung des Bildes (Rahmen,
// Groesse); ein minimiertes Fenster liefert nichts, bis es wieder zu sehen ist.
void aufnehmen(std::shared_ptr<Vorratszustand> v, std::shared_ptr<Elementzustand> element) {
    ersatz::Punktbild letztes;
    std::uint64_t letztes_gemalt = 0;
    bool erstes = true;
    std::unique_lock<std::mutex> l(v->sperre);
    while (!v->anhalten) {
        l.unlock();
        ersatz::Punktbild bild;
        ersatz::Eigenbildstand stand;
        const bool da = ersatz::fenster_eigenbild(element->fenster, bild, stand);
        if (!da) element->schliessen_melden();
        const bool geaendert =
            da && !stand.minimiert && (erstes || stand.gemalt != letztes_gemalt || !gleich(bild, letztes));
        l.lock();
        if (geaendert && !v->anhalten && v->belegt < v->anzahl && v->geraet) {
            ++v->belegt;
            const GroesseInt32 groesse = v->groesse;
            Ref<GeraetE> geraet = v->geraet;
            l.unlock();
            Ref<Textur> textur = textur_machen(*geraet->d3d, groesse, bild);
            const std::int64_t zeit = jetzt_100ns();
            l.lock();
            if (textur && !v->anhalten) {
                v->wartend.push_back(neu<BildE>(v, textur, GroesseInt32{bild.breite, bild.hoehe}, zeit));
                letztes = std::move(bild);
                letztes_gemalt = stand.gemalt;
                erstes = false;
                ++aufnahmestand().bilder_geliefert;
                l.unlock();
                v->angekommen.ausloesen();
                l.lock();
            } else {
                --v->belegt;
            }
        }
        v->weckruf.wait_for(l, takt, [&] { return v->anhalten; });
    }
}

class VorratE final : public Bildvorrat {
public:
    VorratE(Ref<GeraetE> geraet, std::int32_t anzahl, GroesseInt32 groesse) : z_(std::make_shared<Vorratszustand>()) {
        z_->geraet = std::move(geraet);
        z_->anzahl = anzahl;
        z_->groesse = groesse;
        ++aufnahmestand().lebende_vorraete;
    }
    ~VorratE() override {
        anhalten();
        leeren();
        --aufnahmestand().lebende_vorraete;
    }

    Ergebnis neu_anlegen(Aufnahmegeraet* geraet, std::int32_t, std::int32_t anzahl, GroesseInt32 groesse) override {
        if (Ergebnis e = stoerung("Recreate")) return e;
        if (!geraet || anzahl < 1 || groesse.breite < 1 || groesse.hoehe < 1) return e_invalidarg;
        std::lock_guard<std::mutex> g(z_->sperre);
        if (z_->geschlossen) return ro_e_closed;
        z_->geraet = Ref<GeraetE>(static_cast<GeraetE*>(geraet));
        z_->anzahl = anzahl;
        z_->groesse = groesse;
        ++aufnahmestand().neu_angelegt;
        z_->weckruf.notify_all();
        return s_ok;
    }
    Ergebnis naechstes_bild(Ref<Aufnahmebild>& bild) override {
        bild.freigeben();
        if (Ergebnis e = stoerung("TryGetNextFrame")) return e;
        std::lock_guard<std::mutex> g(z_->sperre);
        if (z_->geschlossen) return ro_e_closed;
        if (z_->wartend.empty()) return s_ok;
        bild = z_->wartend.front();
        z_->wartend.pop_front();
        return s_ok;
    }
    Ergebnis bild_angekommen_anmelden(const Ref<Ereignisempfaenger>& e, Anmeldemarke& marke) override {
        if (Ergebnis f = stoerung("add_FrameArrived")) return f;
        marke = z_->angekommen.anmelden(e);
        return s_ok;
    }
    Ergebnis bild_angekommen_abmelden(Anmeldemarke marke) override {
        z_->angekommen.abmelden(marke);
        return stoerung("remove_FrameArrived");
    }
    Ergebnis sitzung_anlegen(Aufnahmeelement* element, Ref<Aufnahmesitzung>& sitzung) override;
    Ergebnis schliessen() override {
        if (Ergebnis e = stoerung("Direct3D11CaptureFramePool.Close")) return e;
        anhalten();
        {
            std::lock_guard<std::mutex> g(z_->sperre);
            if (!z_->geschlossen) ++aufnahmestand().vorraete_geschlossen;
            z_->geschlossen = true;
        }
        leeren();
        return s_ok;
    }

    // Die Sitzung startet und haelt den Faden an.
    Ergebnis erfassung_starten(const std::shared_ptr<Elementzustand>& element) {
        {
            std::lock_guard<std::mutex> g(z_->sperre);
            if (z_->geschlossen) return ro_e_closed;
            if (faden_.joinable()) return s_ok;
            z_->anhalten = false;
        }
        faden_ = std::thread(aufnehmen, z_, element);
        return s_ok;
    }
    void anhalten() {
        {
            std::lock_guard<std::mutex> g(z_->sperre);
            z_->anhalten = true;
            z_->weckruf.notify_all();
        }
        if (faden_.joinable()) faden_.join();
    }

private:
    void leeren() {
        std::deque<Ref<BildE>> weg;
        {
            std::lock_guard<std::mutex> g(z_->sperre);
            for (auto& b : z_->wartend) {
                b->vom_vorrat_aufgegeben();
                --z_->belegt;
            }
            weg.swap(z_->wartend);
        }
    }

    std::shared_ptr<Vorratszustand> z_;
    std::thread faden_;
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
    {
        std::lock_guard<std::mutex> g(z_->sperre);
        if (z_->geschlossen) return ro_e_closed;
    }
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
