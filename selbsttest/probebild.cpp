#include "selbsttest/probebild.h"

#include <algorithm>

using namespace plattform;

Rechteck probebild_eckfleck(std::int32_t breite, std::int32_t hoehe) {
    return {breite - 60, hoehe - 50, breite - 20, hoehe - 20};
}

Probefarbe probebild_hintergrund(std::int32_t x, std::int32_t breite) {
    if (breite <= 0) return {20, 30, 40};
    const auto rot = (static_cast<std::int64_t>(x) * 100 / breite + 20) % 256;
    return {static_cast<std::uint8_t>(rot), 30, 40};
}

bool probebild_malen(Zeichenflaeche& ziel, std::int32_t breite, std::int32_t hoehe) {
    bool gut = true;
    // Ein Pinsel je Spalte: der Verlauf ist fein genug, dass jede Spalte ihren Wert hat.
    for (std::int32_t x = 0; x < breite; ++x)
        gut &= ziel.rechteck_fuellen({x, 0, x + 1, hoehe}, probebild_hintergrund(x, breite).farbe());
    for (const Probefleck& f : probebild_flecken)
        gut &= ziel.rechteck_fuellen({f.links, f.oben, f.links + f.breite, f.oben + f.hoehe}, f.farbe.farbe());
    gut &= ziel.rechteck_fuellen(probebild_eckfleck(breite, hoehe), probebild_eckfarbe.farbe());
    gut &= ziel.linie_ziehen(probebild_linie_von, probebild_linie_bis, probebild_linienbreite,
                             probebild_weiss.farbe());
    gut &= ziel.rechteck_fuellen(probebild_quadrat, probebild_weiss.farbe());
    return gut;
}

namespace {

void malen(Fenstergriff fenster) {
    Ref<Zeichenflaeche> dc;
    if (!gelungen(malen_beginnen(fenster, dc))) return;
    Rechteck k;
    klientrechteck(fenster, k);
    const std::int32_t b = std::max(k.breite(), 1), h = std::max(k.hoehe(), 1);
    Ref<Speicherbild> bild;
    if (gelungen(speicherbild_anlegen(*dc, b, h, bild))) {
        probebild_malen(*bild, k.breite(), k.hoehe());
        dc->uebertragen(0, 0, b, h, *bild, 0, 0, blt_kopieren);
    }
    bild.freigeben();
    dc.freigeben();  // EndPaint
}

}  // namespace

std::intptr_t probebild_fensterfunktion(Fenstergriff fenster, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    switch (n) {
        case nachricht::hintergrund:
            return 1;  // nichts loeschen: das Bild deckt alles
        case nachricht::malen:
            malen(fenster);
            return 0;
        default:
            return fenster_standard(fenster, n, w, l);
    }
}
