// Das eigene Bild eines Fensters, wie Windows.Graphics.Capture es liefert: Rahmen, Titelleiste
// und Klientbereich ueber die sichtbaren Grenzen, ohne die Fenster, die darueber liegen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace plattform::probe {

struct Fensterbild {
    std::int32_t breite = 0, hoehe = 0;
    std::vector<std::uint32_t> punkte;  // Zeilen von oben, Bytes B, G, R, A (A = 255)
};

enum class Fensterlage {
    fort,        // das Fenster gibt es nicht mehr
    ohne_bild,   // versteckt, minimiert oder ohne Flaeche: Windows liefert dann kein Bild
    da,
};

// DWMWA_EXTENDED_FRAME_BOUNDS, ohne DWM-Antwort GetWindowRect.
bool sichtbare_grenzen(HWND fenster, RECT& grenzen);

// GetWindowDC und BitBlt aus der Flaeche des Fensters selbst: unter Wine haelt jedes Fenster
// sein Bild in einer eigenen Flaeche, und was darueber liegt, erscheint nicht (anders als beim
// Abgreifen des Schirms). PrintWindow malt dort nichts.
Fensterlage fensterbild_lesen(HWND fenster, Fensterbild& bild);

}  // namespace plattform::probe
