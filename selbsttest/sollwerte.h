// Was die Effekte zeigen muessen, auf der CPU nach den Formeln der Kette gerechnet, aus dem
// Schirmbild mit allem aus: so prueft der Selbsttest Richtung und Groesse einer Wirkung, nicht nur,
// dass sich etwas aendert. Kanaele 0..255 ungerundet, ohne das Zittern der Ausgabe (hoechstens
// 0,15 Stufen). Liegt eine gelesene Stelle ausserhalb des Bildes, ist das Ergebnis NaN und
// scheitert an jedem Vergleich.
#pragma once

#include <cstdint>

#include "einstellungen/einstellungen.h"
#include "selbsttest/schirmbild.h"

struct Farbwerte {
    double rot = 0, gruen = 0, blau = 0;
};

// Der Punkt (x, y) nach dem Schaerfen mit der Staerke 'schaerfe', gelesen aus r: er und seine vier
// Nachbarn (am Rand der naechste Punkt des Bildes).
Farbwerte geschaerft(const Schirmbild& r, std::int32_t x, std::int32_t y, double schaerfe);

// Der Punkt (x, y), wenn nur das Ueberstrahlen mit den Werten aus 'e' an ist: Helligkeitskette,
// angepasste Helligkeit (nach dem Einschwingen gleich dem Mittel des Bildes), heller Anteil auf
// halber Groesse, vier Weichzeichnerschritte und das Zusammenfuegen ohne Tonkurve. r ist das
// Eingangsbild der Kette in voller Groesse.
Farbwerte ueberstrahlt(const Schirmbild& r, std::int32_t x, std::int32_t y, const Einstellungen& e);

// Die Helligkeit (wie helligkeit(), auf 0..255) von Farbwerten.
double helligkeit_von(const Farbwerte& f);
// Der groesste Abstand der Kanaele zwischen Farbwerten und einem Farbwert; NaN, wenn eine Seite fehlt.
double kanalabstand(const Farbwerte& soll, plattform::Farbe ist);
