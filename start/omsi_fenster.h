// Das Spielfenster finden und im Protokoll beschreiben.
#pragma once

#include <cstdint>

#include "plattform/fenster.h"

// Der Stand einer Fenstersuche, gefuellt beim Aufzaehlen der Fenster.
struct Fenstersuche {
    std::uint32_t prozess = 0;                // der OMSI-Prozess
    plattform::Fenstergriff bestes = 0;       // bester Kandidat bisher
    std::int64_t beste_flaeche = 0;           // dessen Klientflaeche
};

// Das groesste sichtbare, nicht minimierte Fenster des Prozesses mit mindestens 320 x 240
// Klientpunkten, das kein Werkzeugfenster ist; bei gleicher Flaeche das hoehere. 0 ohne Fund.
plattform::Fenstergriff omsi_fenster_finden(std::uint32_t prozess);

// "OMSI-Fenster: Klasse ..., BxH" und der Hinweis auf "immer oben".
void omsi_fenster_melden(plattform::Fenstergriff fenster);
