// Das Probebild: ein festes Testbild, das das Ersatzfenster und die Quelle des Selbsttests
// malen und an dem der Selbsttest Punkt fuer Punkt prueft, was Aufnahme und Ueberlagerung zeigen.
#pragma once

#include <array>
#include <cstdint>

#include "plattform/fenster_malen.h"

struct Probefarbe {
    std::uint8_t rot = 0, gruen = 0, blau = 0;
    constexpr plattform::Farbe farbe() const { return plattform::farbe(rot, gruen, blau); }
};

// Ein Fleck: Rechteck ab (links, oben) mit Breite und Hoehe, in Klientkoordinaten.
struct Probefleck {
    std::int32_t links, oben, breite, hoehe;
    Probefarbe farbe;
};

// Die vier Flecken oben links, von links nach rechts.
inline constexpr std::array<Probefleck, 4> probebild_flecken{{
    {20, 20, 80, 60, {200, 40, 40}},
    {120, 20, 80, 60, {40, 180, 60}},
    {220, 20, 80, 60, {30, 60, 200}},
    {320, 20, 80, 60, {230, 230, 230}},
}};

// Der Fleck unten rechts: von (b - 60, h - 50) bis (b - 20, h - 20).
inline constexpr Probefarbe probebild_eckfarbe{250, 200, 0};
plattform::Rechteck probebild_eckfleck(std::int32_t breite, std::int32_t hoehe);

// Die schraege Linie, 3 Punkte breit, und das weisse Quadrat (die "Lampe" fuer das Ueberstrahlen).
inline constexpr plattform::Punkt probebild_linie_von{30, 130};
inline constexpr plattform::Punkt probebild_linie_bis{420, 300};
inline constexpr int probebild_linienbreite = 3;
inline constexpr Probefarbe probebild_weiss{255, 255, 255};
inline constexpr plattform::Rechteck probebild_quadrat{516, 216, 524, 224};

// Der Hintergrund der Spalte x bei einer Klientbreite b: Rot laeuft von 20 bis unter 120.
Probefarbe probebild_hintergrund(std::int32_t x, std::int32_t breite);

// Malt das Probebild fuer einen Klientbereich von breite x hoehe; false, wenn ein Malaufruf scheitert.
bool probebild_malen(plattform::Zeichenflaeche& ziel, std::int32_t breite, std::int32_t hoehe);

// Fensterfunktion der Fenster, die das Probebild zeigen.
std::intptr_t probebild_fensterfunktion(plattform::Fenstergriff fenster, std::uint32_t nachricht, std::uintptr_t w,
                                        std::intptr_t l);
