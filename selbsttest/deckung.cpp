#include "selbsttest/deckung.h"

#include "selbsttest/pruefpunkt.h"

using namespace plattform;

namespace {

Farbe umkehren(Farbe f) {
    return farbe(static_cast<std::uint8_t>(255 - rot_von(f)), static_cast<std::uint8_t>(255 - gruen_von(f)),
                 static_cast<std::uint8_t>(255 - blau_von(f)));
}

// Vergleicht eine Stelle und haelt die erste fest, die nicht passt.
void vergleichen(const Schirmbild& b, std::int32_t x, std::int32_t y, Farbe soll, std::int32_t grenze,
                 Fehlstelle& f) {
    if (f.gefunden) return;
    const Farbe ist = b.farbe(x, y);
    if (farbabstand(soll, ist) < grenze) return;
    f = {true, x, y, soll, ist};
}

}  // namespace

Farbe hintergrund_soll(std::int32_t x, std::int32_t breite, bool umgekehrt) {
    const Farbe f = probebild_hintergrund(x, breite).farbe();
    return umgekehrt ? umkehren(f) : f;
}

Fehlstelle fleck_genau(const Schirmbild& b, const Probefleck& f, bool umgekehrt, std::int32_t grenze) {
    const Farbe soll = umgekehrt ? umkehren(f.farbe.farbe()) : f.farbe.farbe();
    const std::int32_t rechts = f.links + f.breite - 1, unten = f.oben + f.hoehe - 1;
    Fehlstelle fehl;
    vergleichen(b, f.links + f.breite / 2, f.oben + f.hoehe / 2, soll, grenze, fehl);
    for (const std::int32_t y : {f.oben, unten})
        for (const std::int32_t x : {f.links, rechts}) vergleichen(b, x, y, soll, grenze, fehl);
    vergleichen(b, f.links - 1, f.oben - 1, hintergrund_soll(f.links - 1, b.breite(), umgekehrt), grenze, fehl);
    vergleichen(b, rechts + 1, unten + 1, hintergrund_soll(rechts + 1, b.breite(), umgekehrt), grenze, fehl);
    return fehl;
}

Fehlstelle raender_genau(const Schirmbild& b, bool umgekehrt, std::int32_t grenze) {
    const std::int32_t w = b.breite(), h = b.hoehe();
    Fehlstelle fehl;
    if (w <= 0 || h <= 0) return {true, 0, 0, hintergrund_soll(0, w, umgekehrt), farbe_ausserhalb};
    for (std::int32_t x = 0; x < w; ++x)
        for (const std::int32_t y : {0, h - 1}) vergleichen(b, x, y, hintergrund_soll(x, w, umgekehrt), grenze, fehl);
    for (std::int32_t y = 0; y < h; ++y)
        for (const std::int32_t x : {0, w - 1}) vergleichen(b, x, y, hintergrund_soll(x, w, umgekehrt), grenze, fehl);
    return fehl;
}
