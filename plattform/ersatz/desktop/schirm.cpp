// Das Schirmbild: alle sichtbaren Fenster von unten nach oben, mit Rahmen und Titelleiste;
// ein Fenster mit Bildkette zeigt sein zuletzt praesentiertes Bild auf den Klientbereich gestreckt.
#include <algorithm>

#include "plattform/ersatz/desktop/bedienung.h"
#include "plattform/ersatz/desktop/desktop.h"

namespace plattform::ersatz {
namespace {

Rechteck schnitt(const Rechteck& a, const Rechteck& b) {
    return {std::max(a.links, b.links), std::max(a.oben, b.oben), std::min(a.rechts, b.rechts),
            std::min(a.unten, b.unten)};
}

std::uint32_t mischen(std::uint32_t oben, std::uint32_t unten, std::uint32_t alpha) {
    std::uint32_t aus = 0;
    for (int k = 0; k < 24; k += 8) {
        const std::uint32_t o = oben >> k & 0xFFu, u = unten >> k & 0xFFu;
        aus |= ((o * alpha + u * (255 - alpha) + 127) / 255) << k;
    }
    return aus;
}

class Leinwand {
public:
    Leinwand(const Rechteck& bereich, std::vector<std::uint32_t>& punkte) : bereich_(bereich), punkte_(punkte) {}

    // Malt 'farbe_bei(x, y)' (Schirmkoordinaten) in den Teil von 'r', der im Bereich liegt.
    template <class F>
    void malen(const Rechteck& r, std::uint32_t alpha, F farbe_bei) {
        const Rechteck s = schnitt(r, bereich_);
        for (std::int32_t y = s.oben; y < s.unten; ++y)
            for (std::int32_t x = s.links; x < s.rechts; ++x) {
                std::uint32_t& p = punkte_[static_cast<size_t>(y - bereich_.oben) *
                                               static_cast<size_t>(bereich_.breite()) +
                                           static_cast<size_t>(x - bereich_.links)];
                const std::uint32_t neu = farbe_bei(x, y) & 0x00FFFFFFu;
                p = alpha >= 255 ? neu : mischen(neu, p, alpha);
            }
    }

private:
    Rechteck bereich_;
    std::vector<std::uint32_t>& punkte_;
};

}  // namespace

std::vector<std::uint32_t> schirmbild(const Rechteck& bereich) {
    std::vector<std::uint32_t> punkte(
        static_cast<size_t>(std::max(bereich.breite(), 0)) * static_cast<size_t>(std::max(bereich.hoehe(), 0)), 0);
    if (punkte.empty()) return punkte;
    Desktop& d = desktop();
    Sperre g(d.sperre);
    Leinwand l(bereich, punkte);
    for (const Monitor& m : d.monitore) l.malen(m.bereich, 255, [](auto, auto) { return desktopfarbe; });
    for (auto it = d.reihenfolge.rbegin(); it != d.reihenfolge.rend(); ++it) {
        const Fensterdaten& f = *d.finden(*it);
        if (!(f.stil & stil::sichtbar) || (f.stil & stil::minimiert) || f.verhuellt) continue;
        // Ein geschichtetes Fenster erscheint erst, wenn es seine Schichtangaben hat.
        if ((f.exstil & exstil::geschichtet) && !f.schicht_gesetzt) continue;
        const std::uint32_t alpha = (f.exstil & exstil::geschichtet) ? f.alpha : 255;
        const Rechteck grenzen = d.sichtbare_grenzen(f), k = d.klientrechteck_schirm(f);
        if (!(grenzen == k)) {
            l.malen(grenzen, alpha, [](auto, auto) { return rahmenfarbe; });
            l.malen({grenzen.links + 1, grenzen.oben + 1, grenzen.rechts - 1, grenzen.unten - 1}, alpha,
                    [](auto, auto) { return titelfarbe; });
        }
        if (k.leer()) continue;
        const Punktbild& p = f.praesentiert.punkte.empty() ? f.flaeche : f.praesentiert;
        if (p.breite <= 0 || p.hoehe <= 0) continue;
        // Gestreckt wie DXGI_SCALING_STRETCH, Punkt fuer Punkt vom naechsten Nachbarn.
        l.malen(k, alpha, [&](std::int32_t x, std::int32_t y) {
            const auto qx = static_cast<size_t>((static_cast<std::int64_t>(x - k.links) * p.breite) / k.breite());
            const auto qy = static_cast<size_t>((static_cast<std::int64_t>(y - k.oben) * p.hoehe) / k.hoehe());
            return p.punkte[qy * static_cast<size_t>(p.breite) + qx];
        });
    }
    return punkte;
}

}  // namespace plattform::ersatz
