// Das eigene Bild eines Fensters, gemalt wie im Schirmbild, aber allein und ohne Schichtalpha.
#include "plattform/ersatz/desktop/eigenbild.h"

#include <algorithm>
#include <vector>

#include "plattform/ersatz/desktop/bedienung.h"

namespace plattform::ersatz {

namespace {

void stand_lesen(const Fensterdaten& f, Eigenbildstand& stand) {
    stand.gemalt = f.gemalt;
    stand.minimiert = (f.stil & stil::minimiert) != 0;
    stand.stil = f.stil;
    stand.exstil = f.exstil;
    stand.rechteck = f.rechteck;
}

}  // namespace

bool fenster_eigenbildstand(Fenstergriff fenster, Eigenbildstand& stand) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const Fensterdaten* f = d.finden(fenster);
    if (!f || f->im_abbau) return false;
    stand_lesen(*f, stand);
    return true;
}

bool fenster_eigenbild(Fenstergriff fenster, Punktbild& bild, Eigenbildstand& stand) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const Fensterdaten* f = d.finden(fenster);
    if (!f || f->im_abbau) return false;
    stand_lesen(*f, stand);
    const Rechteck grenzen = d.sichtbare_grenzen(*f), k = d.klientrechteck_schirm(*f);
    const std::int32_t b = std::max(grenzen.breite(), 0), h = std::max(grenzen.hoehe(), 0);
    bild = Punktbild();
    bild.groesse_setzen(b, h, 0);
    auto punkt = [&](std::int32_t x, std::int32_t y) -> std::uint32_t& {
        return bild.punkte[static_cast<size_t>(y - grenzen.oben) * static_cast<size_t>(b) +
                           static_cast<size_t>(x - grenzen.links)];
    };
    if (!(grenzen == k))
        for (std::int32_t y = grenzen.oben; y < grenzen.unten; ++y)
            for (std::int32_t x = grenzen.links; x < grenzen.rechts; ++x) {
                const bool kante = x == grenzen.links || y == grenzen.oben || x == grenzen.rechts - 1 ||
                                   y == grenzen.unten - 1;
                punkt(x, y) = kante ? rahmenfarbe : titelfarbe;
            }
    const Punktbild& p = f->praesentiert.punkte.empty() ? f->flaeche : f->praesentiert;
    if (k.leer() || p.breite <= 0 || p.hoehe <= 0) return true;
    // Gestreckt wie DXGI_SCALING_STRETCH, vom naechsten Nachbarn; nur was in den Grenzen liegt.
    // Die Aufnahme fragt alle paar Millisekunden unter der Sperre des Desktops: die Spalten der
    // Quelle darum einmal je Bild rechnen, nicht je Punkt.
    const std::int32_t oben = std::max(k.oben, grenzen.oben), unten = std::min(k.unten, grenzen.unten);
    const std::int32_t links = std::max(k.links, grenzen.links), rechts = std::min(k.rechts, grenzen.rechts);
    if (links >= rechts) return true;
    std::vector<size_t> spalte(static_cast<size_t>(rechts - links));
    for (std::int32_t x = links; x < rechts; ++x)
        spalte[static_cast<size_t>(x - links)] =
            static_cast<size_t>((static_cast<std::int64_t>(x - k.links) * p.breite) / k.breite());
    for (std::int32_t y = oben; y < unten; ++y) {
        const auto qy = static_cast<size_t>((static_cast<std::int64_t>(y - k.oben) * p.hoehe) / k.hoehe());
        const std::uint32_t* quelle = p.punkte.data() + qy * static_cast<size_t>(p.breite);
        std::uint32_t* ziel = &punkt(links, y);
        for (size_t i = 0; i < spalte.size(); ++i) ziel[i] = quelle[spalte[i]] & 0x00FFFFFFu;
    }
    return true;
}

}  // namespace plattform::ersatz
