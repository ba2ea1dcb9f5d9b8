// Die Nachrichtenschlangen der Faeden: eingestellte Nachrichten, WM_QUIT, WM_PAINT fuer
// ungueltige Fenster, WM_TIMER, und das Warten auf sie und auf ein Ereignis.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "plattform/ereignis.h"
#include "plattform/ersatz/desktop/desktop.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/fenster.h"

namespace plattform {

using ersatz::Desktop;
using ersatz::desktop;
using ersatz::Fensterdaten;
using ersatz::Sperre;

namespace {

class ErsatzEreignis final : public Ereignis {
public:
    bool gesetzt = false;  // unter der Sperre des Desktops

    bool setzen() override {
        Desktop& d = desktop();
        Sperre g(d.sperre);
        gesetzt = true;
        d.wecken();
        return true;
    }

    std::uint32_t warten(std::uint32_t ms) override {
        Desktop& d = desktop();
        std::unique_lock<std::recursive_mutex> g(d.sperre);
        const auto bis = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!gesetzt) {
            if (ms == unendlich) d.weckruf.wait(g);
            else if (d.weckruf.wait_until(g, bis) == std::cv_status::timeout && !gesetzt) return warten_zeitablauf;
        }
        gesetzt = false;
        return warten_signalisiert;
    }
};

// Die naechste Nachricht des Fadens in der Reihenfolge von Windows: eingestellte, WM_QUIT,
// WM_PAINT, WM_TIMER. 'entnehmen' = false schaut nur nach. Unter der Sperre.
bool naechste(Desktop& d, Nachricht& n, bool entnehmen) {
    const auto faden = std::this_thread::get_id();
    ersatz::Schlange& s = d.schlange(faden);
    if (!s.eingestellt.empty()) {
        n = s.eingestellt.front();
        if (entnehmen) s.eingestellt.pop_front();
        return true;
    }
    if (s.ende) {
        n = {0, nachricht::ende, static_cast<std::uintptr_t>(s.ende_code), 0};
        if (entnehmen) s.ende = false;
        return true;
    }
    for (Fenstergriff g : d.reihenfolge) {
        const Fensterdaten& f = *d.finden(g);
        if (f.faden == faden && f.ungueltig && (f.stil & stil::sichtbar) && !f.im_abbau) {
            n = {g, nachricht::malen, 0, 0};
            return true;  // WM_PAINT bleibt, bis das Fenster gemalt ist
        }
    }
    const double jetzt = ersatz::desktop_zeit();
    for (Fenstergriff g : d.reihenfolge) {
        Fensterdaten& f = *d.finden(g);
        if (f.faden != faden) continue;
        for (ersatz::Zeitgeber& z : f.zeitgeber) {
            if (z.faellig > jetzt) continue;
            n = {g, nachricht::zeitgeber, z.kennung, 0};
            if (entnehmen) z.faellig = jetzt + z.periode;
            return true;
        }
    }
    return false;
}

// Wann der naechste Zeitgeber des Fadens faellig wird (unendlich, wenn keiner laeuft).
double naechster_zeitgeber(Desktop& d) {
    double t = INFINITY;
    for (const auto& [g, f] : d.fenster)
        if (f->faden == std::this_thread::get_id())
            for (const auto& z : f->zeitgeber) t = std::min(t, z.faellig);
    return t;
}

}  // namespace

Ergebnis ereignis_anlegen(Ref<Ereignis>& ereignis) {
    if (Ergebnis e = ersatz::stoerung("CreateEventW")) return e;
    desktop();
    ereignis = Ref<Ereignis>::uebernehmen(new ErsatzEreignis);
    return s_ok;
}

bool nachricht_holen(Nachricht& n) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    return naechste(d, n, true);
}

bool nachricht_uebersetzen(const Nachricht&) { return false; }  // keine Tastennachrichten im Ersatz

std::intptr_t nachricht_verteilen(const Nachricht& n) {
    if (!n.fenster) return 0;
    return ersatz::senden(n.fenster, n.nachricht, n.w, n.l);
}

bool nachricht_einstellen(Fenstergriff fenster, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    if (ersatz::stoerung("PostMessageW")) return false;
    Desktop& d = desktop();
    Sperre g(d.sperre);
    std::thread::id faden = std::this_thread::get_id();
    if (fenster) {
        const Fensterdaten* f = d.finden(fenster);
        if (!f) return false;
        faden = f->faden;
    }
    d.schlange(faden).eingestellt.push_back({fenster, n, w, l});
    d.wecken();
    return true;
}

void ende_einstellen(int code) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    ersatz::Schlange& s = d.schlange(std::this_thread::get_id());
    s.ende = true;
    s.ende_code = code;
    d.wecken();
}

bool neu_malen_lassen(Fenstergriff fenster, bool loeschen) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    Fensterdaten* f = d.finden(fenster);
    if (!f) return false;
    f->ungueltig = true;
    f->loeschen = f->loeschen || loeschen;
    d.wecken();
    return true;
}

bool fenster_auffrischen(Fenstergriff fenster) {
    bool malen;
    {
        Desktop& d = desktop();
        Sperre g(d.sperre);
        const Fensterdaten* f = d.finden(fenster);
        if (!f) return false;
        malen = f->ungueltig && (f->stil & stil::sichtbar) && f->faden == std::this_thread::get_id();
    }
    if (malen) ersatz::senden(fenster, nachricht::malen, 0, 0);
    return true;
}

bool zeitgeber_setzen(Fenstergriff fenster, std::uintptr_t kennung, std::uint32_t ms) {
    if (ersatz::stoerung("SetTimer")) return false;
    Desktop& d = desktop();
    Sperre g(d.sperre);
    Fensterdaten* f = d.finden(fenster);
    if (!f) return false;
    const double periode = std::max<std::uint32_t>(ms, 10) / 1000.0;  // USER_TIMER_MINIMUM
    auto it = std::find_if(f->zeitgeber.begin(), f->zeitgeber.end(),
                           [&](const ersatz::Zeitgeber& z) { return z.kennung == kennung; });
    if (it == f->zeitgeber.end()) it = f->zeitgeber.insert(f->zeitgeber.end(), ersatz::Zeitgeber{kennung});
    it->periode = periode;
    it->faellig = ersatz::desktop_zeit() + periode;
    d.wecken();
    return true;
}

bool zeitgeber_loeschen(Fenstergriff fenster, std::uintptr_t kennung) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    Fensterdaten* f = d.finden(fenster);
    if (!f) return false;
    const auto vorher = f->zeitgeber.size();
    std::erase_if(f->zeitgeber, [&](const ersatz::Zeitgeber& z) { return z.kennung == kennung; });
    return f->zeitgeber.size() != vorher;
}

std::uint32_t nachricht_abwarten(Ereignis* ereignis, std::uint32_t ms, std::uint32_t maske) {
    if (ersatz::stoerung("MsgWaitForMultipleObjects")) return warten_fehlgeschlagen;
    auto* e = static_cast<ErsatzEreignis*>(ereignis);  // alle Ereignisse stammen aus ereignis_anlegen
    Desktop& d = desktop();
    std::unique_lock<std::recursive_mutex> g(d.sperre);
    const double ende = ms == unendlich ? INFINITY : ersatz::desktop_zeit() + ms / 1000.0;
    const std::uint32_t fuer_nachricht = warten_signalisiert + (e ? 1u : 0u);
    for (;;) {
        if (e && e->gesetzt) {
            e->gesetzt = false;
            return warten_signalisiert;
        }
        Nachricht n;
        if (maske != 0 && naechste(d, n, false)) return fuer_nachricht;
        const double jetzt = ersatz::desktop_zeit();
        if (jetzt >= ende) return warten_zeitablauf;
        const double bis = std::min(ende, maske != 0 ? naechster_zeitgeber(d) : INFINITY);
        if (std::isinf(bis)) d.weckruf.wait(g);
        else d.weckruf.wait_for(g, std::chrono::duration<double>(std::max(bis - jetzt, 0.0) + 0.0002));
    }
}

}  // namespace plattform
