// Ob GDI unter Wine das Bild eines verdeckten Fensters eines anderen Prozesses liest. Wine holt
// es vom X-Server; dessen Bild des Fensters gibt es abseits des Schirms nur, wenn ein Compositor
// die Fenster umleitet (wie es jeder uebliche Linux-Desktop tut, wie DWM unter Windows). Ohne ihn
// ist es, was auf dem Schirm darueber liegt: unter der Ueberlagerung deren eigenes Bild, das die
// Kette dann immer wieder bearbeiten wuerde.
//
// Die Probe legt fuer einen Augenblick ein kleines Fenster dieses Prozesses in zwei Farben nach
// einander ueber die linke obere Ecke des Klientbereichs und liest das Fenster darunter. Kommen
// beide Farben, liest GDI den Schirm. Fenster des eigenen Prozesses haelt Wine selbst; sie
// brauchen keine Probe.
#pragma once

#include <windows.h>

#include "plattform/grundlagen.h"

namespace plattform::gdi {

// Der Start der Aufnahme scheitert damit; laufzeitfehler_meldung sagt, was fehlt.
inline constexpr Ergebnis e_ohne_fensterbilder = code(0xA0040001u);

enum class Durchsicht {
    gehalten,          // das Fenster liest sich auch verdeckt als sein eigenes Bild
    verdeckt_gelesen,  // gelesen wird, was darueber liegt
    unbestimmt,        // versteckt, minimiert oder nicht lesbar: keine Aussage
};

Durchsicht durchsicht_pruefen(HWND fenster);

}  // namespace plattform::gdi
