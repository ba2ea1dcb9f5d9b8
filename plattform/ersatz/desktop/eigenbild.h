// Das eigene Bild eines Ersatzfensters, wie es Windows.Graphics.Capture aufnimmt: nur das
// Fenster selbst, ohne was es verdeckt, ueber seine sichtbaren Grenzen.
#pragma once

#include "plattform/ersatz/desktop/desktop.h"

namespace plattform::ersatz {

// Was die Aufnahme ausser den Punkten wissen muss, um wie DWM zu entscheiden, ob es neuen Inhalt gibt.
struct Eigenbildstand {
    std::uint64_t gemalt = 0;  // Zaehler des Malens (Fensterdaten::gemalt)
    bool minimiert = false;    // DWM zeichnet minimierte Fenster nicht: keine Bilder
};

// Rahmen, Titelleiste und Klientbereich (das praesentierte Bild gestreckt, sonst die gemalte
// Flaeche) ueber DWMWA_EXTENDED_FRAME_BOUNDS, Punkte wie im Schirmbild. false: das Fenster
// gibt es nicht (mehr).
bool fenster_eigenbild(Fenstergriff fenster, Punktbild& bild, Eigenbildstand& stand);

}  // namespace plattform::ersatz
