// Ob ein Bild das Probebild genau an seinem Platz zeigt, Punkt fuer Punkt an den Kanten: die
// Flecken mit ihren aeussersten Punkten und die Raender des Klientbereichs. Eine Mitte verraet
// keinen Versatz um einen Punkt, eine Kante schon. Gilt fuer das Eingangsbild der Kette wie fuer
// den Schirm; 'umgekehrt' heisst unter dem Pruefbild (jeder Kanal 255 - c).
#pragma once

#include <cstdint>

#include "plattform/fenster_malen.h"
#include "selbsttest/probebild.h"
#include "selbsttest/schirmbild.h"

// Die erste Stelle, die nicht passt; gefunden = false, wenn alle passen.
struct Fehlstelle {
    bool gefunden = false;
    std::int32_t x = 0, y = 0;
    plattform::Farbe soll = 0, ist = 0;
};

// Die Farbe, die das Probebild bei (x, y) eines Bildes von breite x hoehe zeigt, wenn dort kein
// Fleck und keine Linie liegt: der Hintergrund.
plattform::Farbe hintergrund_soll(std::int32_t x, std::int32_t breite, bool umgekehrt);

// Ein Fleck sitzt genau, wenn seine Mitte und seine vier Eckpunkte seine Farbe zeigen und die
// Punkte schraeg vor seiner oberen linken und hinter seiner unteren rechten Ecke den Hintergrund.
// Verglichen mit farbabstand() < grenze.
Fehlstelle fleck_genau(const Schirmbild& b, const Probefleck& f, bool umgekehrt, std::int32_t grenze);

// Jeder Punkt der ersten und letzten Zeile und Spalte zeigt den Hintergrund: Zeile 0 ist die
// erste des Bildes, nicht der Rahmen oder die Titelleiste darueber.
Fehlstelle raender_genau(const Schirmbild& b, bool umgekehrt, std::int32_t grenze);
