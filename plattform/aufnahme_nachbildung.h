// Was die beiden nachgebildeten Aufnahmen (Ersatz unter Linux, GDI-Aufnahme unter Wine) gleich
// halten: Geraet, Element, Vorrat mit seinen Puffern, gelieferte Bilder und der Faden, der sie
// fuellt - nach den Regeln von Direct3D11CaptureFramePool. Jede Nachbildung liest das Fensterbild
// auf ihre Art, hat ihre eigene Sitzung und gibt ihre Haken mit: 'Haken' hat die statischen
// Funktionen
//   Ergebnis stoerung(const char* aufruf)   -- laesst einen Aufruf scheitern (0: nicht)
//   void bild_geliefert(), bild_geschlossen(), neu_angelegt()   -- fuer Zaehler der Tests
//   void lebt(Gegenstand, int)   -- +1, wenn ein Geraet, Element oder Vorrat entsteht, -1 am Ende
//   void vorrat_geschlossen()    -- das erste Close eines Vorrats
//   void fenstergroesse(Fenstergriff, GroesseInt32&)   -- Size des Elements (sonst 0 x 0)
// und darf 'static constexpr bool puffer_wiederverwenden = true' setzen: dann kommt die Textur
// eines zurueckgegebenen Bildes in den Vorrat zurueck und der Faden fuellt sie wieder, statt je
// Bild eine neue anzulegen (wie Windows' Puffer nach Close).
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "plattform/aufnahme.h"
#include "plattform/gpu.h"
#include "plattform/melderliste.h"
#include "plattform/system.h"

namespace plattform::nachbildung {

inline constexpr Ergebnis ro_e_closed = code(0x80000013u);  // RO_E_CLOSED

// 100-ns-Schritte auf der Zeitbasis von QueryPerformanceCounter, wie SystemRelativeTime.
inline std::int64_t jetzt_100ns() {
    const std::int64_t stand = zaehler_stand(), frequenz = zaehler_frequenz();
    return stand / frequenz * 10000000 + stand % frequenz * 10000000 / frequenz;
}

// Die Meldung zu einem Fehler ohne eigene Beschreibung: der Systemtext des Codes, ohne Leerraum
// am Ende, wie laufzeitfehler_meldung sie gibt.
inline Breittext systemtext(Ergebnis code) {
    Breittext t = systemmeldung(static_cast<std::uint32_t>(code));
    while (!t.empty() && (t.back() == u' ' || t.back() == u'\t' || t.back() == u'\r' || t.back() == u'\n'))
        t.pop_back();
    return t;
}

// Legt ein Fensterbild (Zeilen von oben, B, G, R, viertes Byte) oben links in eine
// B8G8R8A8-Textur der Groesse des Vorrats; was nicht hineinpasst, faellt weg, der Rest bleibt
// schwarz. Die Aufnahme liefert deckende Punkte: das vierte Byte wird 255. Ist es das schon und
// passen die Groessen, geht das Bild ohne Umweg hinein.
inline Ref<Textur> textur_oben_links(Grafikgeraet& d3d, GroesseInt32 groesse, const std::uint32_t* punkte,
                                     std::int32_t breite, std::int32_t hoehe, bool schon_deckend) {
    const auto b = static_cast<std::size_t>(groesse.breite), h = static_cast<std::size_t>(groesse.hoehe);
    const auto qb = static_cast<std::size_t>(breite), qh = static_cast<std::size_t>(hoehe);
    std::vector<std::uint32_t> gerahmt;
    if (b != qb || h != qh || !schon_deckend) {
        gerahmt.assign(b * h, 0xFF000000u);
        const std::size_t nb = std::min(b, qb), nh = std::min(h, qh);
        for (std::size_t y = 0; y < nh; ++y)
            for (std::size_t x = 0; x < nb; ++x) gerahmt[y * b + x] = punkte[y * qb + x] | 0xFF000000u;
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

// Was ein GraphicsCaptureItem mit dem Faden seiner Aufnahme teilt.
struct Elementzustand {
    Fenstergriff fenster = 0;
    Melderliste geschlossen;
    std::atomic<bool> gemeldet{false};

    // Das Fenster ist fort: Closed genau einmal.
    void schliessen_melden() {
        if (!gemeldet.exchange(true)) geschlossen.ausloesen();
    }
};

template <class Haken>
class Bild;

template <class Haken>
constexpr bool puffer_wiederverwenden() {
    if constexpr (requires { Haken::puffer_wiederverwenden; })
        return Haken::puffer_wiederverwenden;
    else
        return false;
}

// Was der Vorrat mit seinem Faden und seinen Bildern teilt; die Bilder halten ihn nur schwach.
template <class Haken>
struct Vorratszustand : std::enable_shared_from_this<Vorratszustand<Haken>> {
    std::mutex sperre;
    std::condition_variable weckruf;
    Ref<Grafikgeraet> d3d;
    GroesseInt32 groesse;
    std::int32_t anzahl = 0;
    std::deque<Ref<Bild<Haken>>> wartend;
    std::vector<Ref<Textur>> frei;  // Texturen zurueckgegebener Bilder, in der Groesse des Vorrats
    int belegt = 0;  // wartende und ausgegebene, noch nicht geschlossene Bilder
    bool geschlossen = false;
    bool anhalten = false;
    Melderliste angekommen;
    std::uint64_t lieferungen = 0;  // Nummer des zuletzt gelieferten Bildes
    // Die Nummer des zuletzt als ungenutzt gemeldeten Bildes; 0: keins. Fuer den Faden.
    std::atomic<std::uint64_t> ungenutzt{0};

    // Fuer den Faden: ein freier Puffer, mit Groesse und Geraet des Vorrats in diesem Augenblick,
    // und, wo eine da ist, die Textur eines zurueckgegebenen Bildes zum Wiederfuellen.
    struct Platz {
        GroesseInt32 groesse;
        Ref<Grafikgeraet> d3d;
        Ref<Textur> textur;
    };
    bool platz_nehmen(Platz& p) {
        std::lock_guard<std::mutex> g(sperre);
        if (anhalten || belegt >= anzahl || !d3d) return false;
        ++belegt;
        p = {groesse, d3d, nullptr};
        if (!frei.empty()) {
            p.textur = std::move(frei.back());
            frei.pop_back();
        }
        return true;
    }
    // Legt das Bild in den Puffer aus platz_nehmen und meldet FrameArrived; ohne Textur, nach dem
    // Anhalten oder ohne Speicher wird der Puffer wieder frei. true: geliefert, als Bild 'nummer'.
    // Wirft nie.
    bool abliefern(Ref<Textur> textur, GroesseInt32 inhalt, std::int64_t zeit, std::uint64_t* nummer = nullptr) {
        {
            std::lock_guard<std::mutex> g(sperre);
            if (!textur || anhalten) {
                --belegt;
                return false;
            }
            try {
                wartend.push_back(
                    neu<Bild<Haken>>(this->weak_from_this(), std::move(textur), inhalt, zeit, lieferungen + 1));
                ++lieferungen;
                if (nummer) *nummer = lieferungen;
            } catch (...) {
                --belegt;  // kein Speicher fuer das Bild: es faellt weg, der Puffer bleibt frei
                return false;
            }
            Haken::bild_geliefert();
        }
        angekommen.ausloesen();
        return true;
    }
    // Schlaeft bis 'bis' oder bis der Vorrat angehalten wird; true: weiter aufnehmen.
    bool warten_bis(std::chrono::steady_clock::time_point bis) {
        std::unique_lock<std::mutex> l(sperre);
        weckruf.wait_until(l, bis, [&] { return anhalten; });
        return !anhalten;
    }
    // Ein Puffer ist wieder frei, mit seiner Textur, wo sie wiederverwendet wird.
    void zurueck(Ref<Textur> textur) {
        std::lock_guard<std::mutex> g(sperre);
        --belegt;
        if (textur && !geschlossen && frei.size() < static_cast<std::size_t>(anzahl)) frei.push_back(std::move(textur));
        weckruf.notify_all();
    }
};

// Direct3D11CaptureFrame: gibt seinen Puffer beim Schliessen oder Loslassen zurueck, genau einmal.
template <class Haken>
class Bild final : public Aufnahmebild {
public:
    Bild(std::weak_ptr<Vorratszustand<Haken>> v, Ref<Textur> t, GroesseInt32 inhalt, std::int64_t zeit,
         std::uint64_t nummer)
        : vorrat_(std::move(v)), textur_(std::move(t)), inhalt_(inhalt), zeit_(zeit), nummer_(nummer) {}
    ~Bild() override { zurueckgeben(std::move(textur_)); }

    Ergebnis inhaltsgroesse(GroesseInt32& g) override {
        if (Ergebnis e = Haken::stoerung("get_ContentSize")) return e;
        std::lock_guard<std::mutex> s(sperre_);
        if (zu_) return ro_e_closed;
        g = inhalt_;
        return s_ok;
    }
    Ergebnis textur(Ref<Textur>& t) override {
        t.freigeben();
        if (Ergebnis e = Haken::stoerung("get_Surface")) return e;
        std::lock_guard<std::mutex> s(sperre_);
        if (zu_) return ro_e_closed;
        if (Ergebnis e = Haken::stoerung("GetInterface")) return e;
        t = textur_;
        return s_ok;
    }
    Ergebnis systemzeit(std::int64_t& zeit) override {
        if (Ergebnis e = Haken::stoerung("get_SystemRelativeTime")) return e;
        std::lock_guard<std::mutex> s(sperre_);
        if (zu_) return ro_e_closed;
        zeit = zeit_;
        return s_ok;
    }
    Ergebnis schliessen() override {
        if (Ergebnis e = Haken::stoerung("Direct3D11CaptureFrame.Close")) return e;
        Ref<Textur> t;
        {
            std::lock_guard<std::mutex> s(sperre_);
            if (!zu_) Haken::bild_geschlossen();
            zu_ = true;
            t = std::move(textur_);
        }
        zurueckgeben(std::move(t));
        return s_ok;
    }
    void ungenutzt() override {
        if (auto v = vorrat_.lock()) v->ungenutzt.store(nummer_);
    }
    // Nur unter der Sperre des Vorrats: der Vorrat gibt das Bild selbst auf.
    void vom_vorrat_aufgegeben() { zurueck_ = true; }

private:
    void zurueckgeben(Ref<Textur> t) {
        if (zurueck_.exchange(true)) return;
        if (!puffer_wiederverwenden<Haken>()) t.freigeben();
        if (auto v = vorrat_.lock()) v->zurueck(std::move(t));
    }

    std::weak_ptr<Vorratszustand<Haken>> vorrat_;
    std::mutex sperre_;
    Ref<Textur> textur_;
    GroesseInt32 inhalt_;
    std::int64_t zeit_;
    std::uint64_t nummer_;
    bool zu_ = false;
    std::atomic<bool> zurueck_{false};
};

// Der Kern eines Direct3D11CaptureFramePool: Puffer, wartende Bilder, FrameArrived und der Faden
// der Aufnahme. Die Nachbildung prueft die Angaben und ruft ihre Haken; hier steht, was beide
// gleich tun.
template <class Haken>
class Vorratskern {
public:
    using Zustand = Vorratszustand<Haken>;

    Vorratskern(Ref<Grafikgeraet> d3d, std::int32_t anzahl, GroesseInt32 groesse) : z_(std::make_shared<Zustand>()) {
        z_->d3d = std::move(d3d);
        z_->anzahl = anzahl;
        z_->groesse = groesse;
    }
    ~Vorratskern() {
        anhalten();
        leeren();
    }
    Vorratskern(const Vorratskern&) = delete;
    Vorratskern& operator=(const Vorratskern&) = delete;

    Ergebnis neu_anlegen(Ref<Grafikgeraet> d3d, std::int32_t anzahl, GroesseInt32 groesse) {
        std::lock_guard<std::mutex> g(z_->sperre);
        if (z_->geschlossen) return ro_e_closed;
        z_->d3d = std::move(d3d);
        z_->anzahl = anzahl;
        z_->groesse = groesse;
        z_->frei.clear();  // andere Groesse oder anderes Geraet
        Haken::neu_angelegt();
        z_->weckruf.notify_all();
        return s_ok;
    }
    Ergebnis naechstes_bild(Ref<Aufnahmebild>& bild) {
        bild.freigeben();
        std::lock_guard<std::mutex> g(z_->sperre);
        if (z_->geschlossen) return ro_e_closed;
        if (z_->wartend.empty()) return s_ok;
        bild = z_->wartend.front();
        z_->wartend.pop_front();
        return s_ok;
    }
    Anmeldemarke angekommen_anmelden(const Ref<Ereignisempfaenger>& e) { return z_->angekommen.anmelden(e); }
    void angekommen_abmelden(Anmeldemarke marke) { z_->angekommen.abmelden(marke); }
    bool geschlossen() {
        std::lock_guard<std::mutex> g(z_->sperre);
        return z_->geschlossen;
    }
    // Haelt den Faden an und gibt die wartenden Bilder auf; true, wenn der Vorrat erst jetzt zu ist.
    bool schliessen() {
        anhalten();
        bool erst_jetzt;
        {
            std::lock_guard<std::mutex> g(z_->sperre);
            erst_jetzt = !z_->geschlossen;
            z_->geschlossen = true;
        }
        leeren();
        return erst_jetzt;
    }

    // Startet 'aufnehmen(zustand)' auf einem eigenen Faden, wenn noch keiner laeuft.
    template <class F>
    Ergebnis faden_starten(F aufnehmen) {
        std::lock_guard<std::mutex> f(faden_sperre_);
        {
            std::lock_guard<std::mutex> g(z_->sperre);
            if (z_->geschlossen) return ro_e_closed;
            if (faden_.joinable()) return s_ok;
            z_->anhalten = false;
        }
        try {
            faden_ = std::thread(std::move(aufnehmen), z_);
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
        std::deque<Ref<Bild<Haken>>> weg;
        std::vector<Ref<Textur>> frei_weg;
        std::lock_guard<std::mutex> g(z_->sperre);
        frei_weg.swap(z_->frei);
        for (auto& b : z_->wartend) {
            b->vom_vorrat_aufgegeben();
            --z_->belegt;
        }
        weg.swap(z_->wartend);
        // 'weg' faellt nach der Sperre: die Bilder geben nichts mehr zurueck.
    }

    std::shared_ptr<Zustand> z_;
    std::mutex faden_sperre_;
    std::thread faden_;
};

enum class Gegenstand { geraet, element, vorrat };

// Windows.Graphics.DirectX.Direct3D11.IDirect3DDevice um das Geraet, auf dem die Bilder entstehen.
template <class Haken>
class Geraet final : public Aufnahmegeraet {
public:
    explicit Geraet(Ref<Grafikgeraet> g) : d3d(std::move(g)) { Haken::lebt(Gegenstand::geraet, +1); }
    ~Geraet() override { Haken::lebt(Gegenstand::geraet, -1); }
    Ref<Grafikgeraet> d3d;
};

// CreateDirect3D11DeviceFromDXGIDevice: Windows nimmt nur das DXGI-Geraet; die Nachbildungen
// legen ihre Texturen ueber die Grafikschicht auf dasselbe Geraet.
template <class Haken>
Ergebnis geraet_anlegen(Grafikgeraet* d3d, Dxgigeraet* dxgi, Ref<Aufnahmegeraet>& geraet) {
    if (Ergebnis e = Haken::stoerung("CreateDirect3D11DeviceFromDXGIDevice")) return e;
    if (!d3d || !dxgi) return e_invalidarg;
    geraet = neu<Geraet<Haken>>(Ref<Grafikgeraet>(d3d));
    return s_ok;
}

// GraphicsCaptureItem.
template <class Haken>
class Element final : public Aufnahmeelement {
public:
    explicit Element(Fenstergriff f) : zustand(std::make_shared<Elementzustand>()) {
        zustand->fenster = f;
        Haken::lebt(Gegenstand::element, +1);
    }
    ~Element() override { Haken::lebt(Gegenstand::element, -1); }

    Ergebnis groesse(GroesseInt32& g) override {
        if (Ergebnis e = Haken::stoerung("get_Size")) return e;
        g = {};
        Haken::fenstergroesse(zustand->fenster, g);
        return s_ok;
    }
    Ergebnis geschlossen_anmelden(const Ref<Ereignisempfaenger>& e, Anmeldemarke& marke) override {
        if (!e) return e_invalidarg;
        if (Ergebnis f = Haken::stoerung("add_Closed")) return f;
        marke = zustand->geschlossen.anmelden(e);
        return s_ok;
    }
    Ergebnis geschlossen_abmelden(Anmeldemarke marke) override {
        // Auch wenn das Abmelden gleich scheitert; eine unbekannte Marke uebergeht Windows still.
        zustand->geschlossen.abmelden(marke);
        return Haken::stoerung("remove_Closed");
    }

    std::shared_ptr<Elementzustand> zustand;
};

// Direct3D11CaptureFramePool mit der Sitzung der Nachbildung; 'Sitzung' nimmt im Konstruktor den
// Vorrat und den Zustand des Elements und startet den Faden mit erfassung_starten.
template <class Haken, class Sitzung>
class Vorrat final : public Bildvorrat {
public:
    Vorrat(const Ref<Geraet<Haken>>& geraet, std::int32_t anzahl, GroesseInt32 groesse)
        : kern_(geraet->d3d, anzahl, groesse) {
        Haken::lebt(Gegenstand::vorrat, +1);
    }
    ~Vorrat() override { Haken::lebt(Gegenstand::vorrat, -1); }

    Ergebnis neu_anlegen(Aufnahmegeraet* geraet, std::int32_t format, std::int32_t anzahl,
                         GroesseInt32 groesse) override {
        if (Ergebnis e = Haken::stoerung("Recreate")) return e;
        if (!geraet || format != pixelformat_b8g8r8a8 || anzahl < 1 || groesse.breite < 1 || groesse.hoehe < 1)
            return e_invalidarg;
        return kern_.neu_anlegen(static_cast<Geraet<Haken>*>(geraet)->d3d, anzahl, groesse);
    }
    Ergebnis naechstes_bild(Ref<Aufnahmebild>& bild) override {
        bild.freigeben();
        if (Ergebnis e = Haken::stoerung("TryGetNextFrame")) return e;
        return kern_.naechstes_bild(bild);
    }
    Ergebnis bild_angekommen_anmelden(const Ref<Ereignisempfaenger>& e, Anmeldemarke& marke) override {
        if (!e) return e_invalidarg;
        if (Ergebnis f = Haken::stoerung("add_FrameArrived")) return f;
        marke = kern_.angekommen_anmelden(e);
        return s_ok;
    }
    Ergebnis bild_angekommen_abmelden(Anmeldemarke marke) override {
        kern_.angekommen_abmelden(marke);
        return Haken::stoerung("remove_FrameArrived");
    }
    Ergebnis sitzung_anlegen(Aufnahmeelement* element, Ref<Aufnahmesitzung>& sitzung) override {
        sitzung.freigeben();
        if (Ergebnis e = Haken::stoerung("CreateCaptureSession")) return e;
        if (!element) return e_invalidarg;
        if (kern_.geschlossen()) return ro_e_closed;
        sitzung = neu<Sitzung>(Ref<Vorrat>(this), static_cast<Element<Haken>*>(element)->zustand);
        return s_ok;
    }
    Ergebnis schliessen() override {
        if (Ergebnis e = Haken::stoerung("Direct3D11CaptureFramePool.Close")) return e;
        if (kern_.schliessen()) Haken::vorrat_geschlossen();
        return s_ok;
    }

    // Fuer die Sitzung: startet und haelt den Faden an.
    template <class F>
    Ergebnis erfassung_starten(F aufnehmen) {
        return kern_.faden_starten(std::move(aufnehmen));
    }
    void anhalten() { kern_.anhalten(); }

private:
    Vorratskern<Haken> kern_;
};

// Direct3D11CaptureFramePool.CreateFreeThreaded.
template <class Haken, class Sitzung>
Ergebnis vorrat_anlegen(Aufnahmegeraet* geraet, std::int32_t format, std::int32_t anzahl, GroesseInt32 groesse,
                        Ref<Bildvorrat>& vorrat) {
    vorrat.freigeben();
    if (Ergebnis e = Haken::stoerung("CreateFreeThreaded")) return e;
    if (!geraet || format != pixelformat_b8g8r8a8 || anzahl < 1 || groesse.breite < 1 || groesse.hoehe < 1)
        return e_invalidarg;
    vorrat = neu<Vorrat<Haken, Sitzung>>(Ref<Geraet<Haken>>(static_cast<Geraet<Haken>*>(geraet)), anzahl, groesse);
    return s_ok;
}

}  // namespace plattform::nachbildung
