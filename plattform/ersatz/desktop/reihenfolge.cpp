// Reihenfolge, Suche am Schirmpunkt, Aufzaehlung und der Klick eines Nutzers.
#include <algorithm>

#include "plattform/ersatz/desktop/bedienung.h"
#include "plattform/ersatz/desktop/desktop.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/fenster.h"

namespace plattform {

using ersatz::Desktop;
using ersatz::desktop;
using ersatz::Fensterdaten;
using ersatz::Sperre;

namespace {

Fenstergriff nachbar(Fenstergriff fenster, int schritt) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const auto it = std::find(d.reihenfolge.begin(), d.reihenfolge.end(), fenster);
    if (it == d.reihenfolge.end()) return 0;
    const auto stelle = (it - d.reihenfolge.begin()) + schritt;
    if (stelle < 0 || stelle >= static_cast<std::ptrdiff_t>(d.reihenfolge.size())) return 0;
    return d.reihenfolge[static_cast<size_t>(stelle)];
}

}  // namespace

Fenstergriff fenster_darueber(Fenstergriff fenster) { return nachbar(fenster, -1); }
Fenstergriff fenster_besitzer(Fenstergriff fenster) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const Fensterdaten* f = d.finden(fenster);
    return f ? f->besitzer : 0;
}
bool besitzer_setzen(Fenstergriff fenster, Fenstergriff besitzer) {
    if (ersatz::stoerung("SetWindowLongPtrW")) return false;
    Desktop& d = desktop();
    Sperre g(d.sperre);
    Fensterdaten* f = d.finden(fenster);
    if (!f || (besitzer && !d.finden(besitzer))) return false;
    f->besitzer = besitzer;
    return true;
}
Fenstergriff fenster_darunter(Fenstergriff fenster) { return nachbar(fenster, 1); }

Fenstergriff oberstes_fenster() {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    return d.reihenfolge.empty() ? 0 : d.reihenfolge.front();
}

Fenstergriff wurzelfenster(Fenstergriff fenster) {
    // Der Ersatz kennt nur Fenster obersten Ranges: jedes ist seine eigene Wurzel.
    return fenster_gibt_es(fenster) ? fenster : 0;
}

Fenstergriff fenster_am_punkt(Punkt p) {
    std::vector<Fenstergriff> kandidaten;
    {
        Desktop& d = desktop();
        Sperre g(d.sperre);
        for (Fenstergriff griff : d.reihenfolge) {
            const Fensterdaten& f = *d.finden(griff);
            const Rechteck& r = f.rechteck;
            if (!(f.stil & stil::sichtbar) || (f.stil & (stil::minimiert | stil::gesperrt)) || f.verhuellt) continue;
            if (p.x < r.links || p.x >= r.rechts || p.y < r.oben || p.y >= r.unten) continue;
            // Geschichtet und durchsichtig: Mausereignisse gehen durch das Fenster hindurch.
            if ((f.exstil & exstil::geschichtet) && (f.exstil & exstil::durchsichtig)) continue;
            kandidaten.push_back(griff);
        }
    }
    // Fenster des eigenen Fadens fragt Windows mit WM_NCHITTEST; HTTRANSPARENT laesst durch.
    const std::intptr_t ort = static_cast<std::intptr_t>(static_cast<std::uint16_t>(p.x)) |
                              static_cast<std::intptr_t>(static_cast<std::uint16_t>(p.y)) << 16;
    for (Fenstergriff griff : kandidaten) {
        if (!fenster_gibt_es(griff)) continue;
        bool eigener_faden;
        {
            Desktop& d = desktop();
            Sperre g(d.sperre);
            eigener_faden = d.finden(griff)->faden == std::this_thread::get_id();
        }
        if (eigener_faden && ersatz::senden(griff, nachricht::treffertest, 0, ort) == treffer_durchlaessig) continue;
        return griff;
    }
    return 0;
}

bool fenster_aufzaehlen(Fensterrueckruf rueckruf, void* kontext) {
    std::vector<Fenstergriff> liste;
    {
        Desktop& d = desktop();
        Sperre g(d.sperre);
        liste = d.reihenfolge;
    }
    for (Fenstergriff f : liste)
        if (fenster_gibt_es(f) && !rueckruf(f, kontext)) return false;  // wie EnumWindows beim Abbruch
    return true;
}

namespace ersatz {

Fenstergriff klicken(Punkt p) {
    const Fenstergriff getroffen = fenster_am_punkt(p);
    if (!getroffen) return 0;
    const Fenstergriff wurzel = wurzelfenster(getroffen);
    const std::intptr_t antwort = senden(wurzel, nachricht::maus_aktiviert, wurzel, 0);
    if (antwort == maus_nicht_aktivieren || antwort == 4 /* MA_NOACTIVATEANDEAT */) return getroffen;
    Desktop& d = desktop();
    Sperre g(d.sperre);
    Fensterdaten* f = d.finden(wurzel);
    if (f && !(f->exstil & exstil::nicht_aktivieren)) {
        d.einordnen(*f, einfuegen_oben);
        d.vordergrund = wurzel;
    }
    return getroffen;
}

}  // namespace ersatz
}  // namespace plattform
