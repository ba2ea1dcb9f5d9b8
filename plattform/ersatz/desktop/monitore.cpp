// Die Bildschirme des Ersatzes: ein Hauptbildschirm 1920 x 1080 mit 60 Hz (Griff 1), weitere
// schliessen Tests an.
#include <algorithm>
#include <limits>
#include <string>

#include "plattform/ersatz/desktop/bedienung.h"
#include "plattform/ersatz/desktop/desktop.h"
#include "plattform/fenster.h"

namespace plattform {

using ersatz::Desktop;
using ersatz::desktop;
using ersatz::Sperre;

namespace {

Breittext geraetename(size_t nummer) {
    const std::string n = "\\\\.\\DISPLAY" + std::to_string(nummer);
    return Breittext(n.begin(), n.end());
}

std::int64_t abstand(const Rechteck& a, const Rechteck& b) {
    const std::int64_t dx = std::max<std::int64_t>({0, a.links - b.rechts, b.links - a.rechts});
    const std::int64_t dy = std::max<std::int64_t>({0, a.oben - b.unten, b.oben - a.unten});
    return dx * dx + dy * dy;
}

std::int64_t ueberdeckung(const Rechteck& a, const Rechteck& b) {
    const std::int64_t w = std::min(a.rechts, b.rechts) - std::max(a.links, b.links);
    const std::int64_t h = std::min(a.unten, b.unten) - std::max(a.oben, b.oben);
    return w > 0 && h > 0 ? w * h : 0;
}

// MonitorFromRect: der Bildschirm mit der groessten Ueberdeckung, sonst nach 'sonst'.
Monitorgriff zum_rechteck(const Desktop& d, const Rechteck& r, std::uint32_t sonst) {
    Monitorgriff bester = 0;
    std::int64_t beste = 0;
    for (const auto& m : d.monitore)
        if (const std::int64_t u = ueberdeckung(r, m.bereich); u > beste) {
            beste = u;
            bester = m.griff;
        }
    if (bester || sonst == monitor_sonst_keiner) return bester;
    if (sonst == monitor_sonst_haupt) return d.monitore.front().griff;
    std::int64_t naechster = std::numeric_limits<std::int64_t>::max();
    for (const auto& m : d.monitore)
        if (const std::int64_t a = abstand(r, m.bereich); a < naechster) {
            naechster = a;
            bester = m.griff;
        }
    return bester;
}

}  // namespace

void ersatz::Desktop::monitore_anfangen() {
    monitore.clear();
    monitore.push_back({1, {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, geraetename(1), {1920, 1080, 60, 32}});
}

Monitorgriff monitor_zum_fenster(Fenstergriff fenster, std::uint32_t sonst) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const ersatz::Fensterdaten* f = d.finden(fenster);
    if (!f) return sonst == monitor_sonst_keiner ? 0 : zum_rechteck(d, {0, 0, 1, 1}, monitor_sonst_haupt);
    // Ein minimiertes Fenster zaehlt mit seiner normalen Lage.
    return zum_rechteck(d, (f->stil & stil::minimiert) ? f->normal : f->rechteck, sonst);
}

Monitorgriff monitor_am_punkt(Punkt p, std::uint32_t sonst) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    return zum_rechteck(d, {p.x, p.y, p.x + 1, p.y + 1}, sonst);
}

std::vector<Monitorgriff> monitore_aufzaehlen() {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    std::vector<Monitorgriff> alle;
    for (const auto& m : d.monitore) alle.push_back(m.griff);
    return alle;
}

bool monitor_angaben(Monitorgriff monitor, Monitorangaben& a) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    for (const auto& m : d.monitore)
        if (m.griff == monitor) {
            a = {m.bereich, m.arbeitsbereich, m.griff == d.monitore.front().griff, m.name};
            return true;
        }
    return false;
}

bool anzeigemodus_lesen(const Breittext& name, Anzeigemodus& modus) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    for (const auto& m : d.monitore)
        if (name.empty() ? m.griff == d.monitore.front().griff : m.name == name) {
            modus = m.modus;
            return true;
        }
    return false;
}

Monitorgriff ersatz::monitor_hinzufuegen(const Rechteck& bereich, std::uint32_t bildfrequenz) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const Monitorgriff griff = d.monitore.back().griff + 1;
    d.monitore.push_back({griff, bereich, bereich, geraetename(d.monitore.size() + 1),
                          {static_cast<std::uint32_t>(bereich.breite()), static_cast<std::uint32_t>(bereich.hoehe()),
                           bildfrequenz, 32}});
    return griff;
}

}  // namespace plattform
