// Das eigene Bild eines Ersatzfensters, wie es Windows.Graphics.Capture aufnimmt: nur das
// Fenster selbst, ohne was es verdeckt, ueber seine sichtbaren Grenzen.
#pragma once

#include "plattform/ersatz/desktop/desktop.h"

namespace plattform::ersatz {

// Rahmen, Titelleiste und Klientbereich (das praesentierte Bild gestreckt, sonst die gemalte
// Flaeche) ueber DWMWA_EXTENDED_FRAME_BOUNDS, Punkte wie im Schirmbild. false: das Fenster
// gibt es nicht (mehr).
bool fenster_eigenbild(Fenstergriff fenster, Punktbild& bild);

}  // namespace plattform::ersatz
