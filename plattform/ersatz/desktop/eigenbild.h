// Das eigene Bild eines Ersatzfensters, wie es Windows.Graphics.Capture aufnimmt: nur das
// Fenster selbst, ohne was es verdeckt, ueber seine sichtbaren Grenzen.
#pragma once

#include "plattform/ersatz/desktop/desktop.h"

namespace plattform::ersatz {

// Was die Aufnahme ausser den Punkten wissen muss, um wie DWM zu entscheiden, ob es neuen Inhalt gibt.
struct Eigenbildstand {
    std::uint64_t gemalt = 0;  // Zaehler des Malens (Fensterdaten::gemalt)
    bool minimiert = false;    // DWM zeichnet minimierte Fenster nicht: keine Bilder
    // Wovon das Bild sonst abhaengt: Lage, Groesse und Rahmen. Ist der ganze Stand gleich,
    // ist es auch das Bild (Flaeche und praesentiertes Bild aendern sich nur mit 'gemalt').
    std::uint32_t stil = 0, exstil = 0;
    Rechteck rechteck;
    friend bool operator==(const Eigenbildstand&, const Eigenbildstand&) = default;
};

// Rahmen, Titelleiste und Klientbereich (das praesentierte Bild gestreckt, sonst die gemalte
// Flaeche) ueber DWMWA_EXTENDED_FRAME_BOUNDS, Punkte wie im Schirmbild. false: das Fenster
// gibt es nicht (mehr).
bool fenster_eigenbild(Fenstergriff fenster, Punktbild& bild, Eigenbildstand& stand);
// Nur der Stand, ohne das Bild zu malen; false wie oben.
bool fenster_eigenbildstand(Fenstergriff fenster, Eigenbildstand& stand);

}  // namespace plattform::ersatz
