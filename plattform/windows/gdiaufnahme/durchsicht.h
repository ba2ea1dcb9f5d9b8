// Ob GDI unter Wine das Bild eines verdeckten Fensters eines anderen Prozesses liest. Wine holt
// es vom X-Server; dessen Bild des Fensters gibt es abseits des Schirms nur, wenn ein Compositor
// die Fenster umleitet (wie es jeder uebliche Linux-Desktop tut, wie DWM unter Windows). Ohne ihn
// ist es, was auf dem Schirm darueber liegt: unter der Ueberlagerung deren eigenes Bild, das die
// Kette dann immer wieder bearbeiten wuerde.
//
// Eine Probe legt fuer einen Augenblick ein winziges Fenster dieses Prozesses in zwei Farben nach
// einander ueber einen Punkt des Klientbereichs und liest dort das Fenster darunter und den
// Schirm; was das beweist, entscheidet durchsicht_urteilen (durchsichtsurteil.h). Fenster des
// eigenen Prozesses haelt Wine selbst; sie brauchen keine Probe.
#pragma once

#include <windows.h>

#include <atomic>

#include "plattform/grundlagen.h"
#include "plattform/windows/gdiaufnahme/durchsichtsurteil.h"

namespace plattform::gdi {

// Der Start der Aufnahme scheitert damit; laufzeitfehler_meldung sagt, was fehlt.
inline constexpr Ergebnis e_ohne_fensterbilder = code(0xA0040001u);

// Eine Probe an einem Punkt; 'versuch' waehlt die Stelle (Ecken und Mitte der Reihe nach), damit
// ein unbestimmter Versuch woanders wiederholt werden kann. Dauert hoechstens rund 1,2 s; wird
// 'abbruch' wahr, endet sie sofort (unbestimmt).
Durchsicht durchsicht_pruefen(HWND fenster, int versuch, const std::atomic<bool>* abbruch = nullptr);

// Wie oft der Start hoechstens probt, bevor er unbestimmt weitergeht.
inline constexpr int startversuche = 3;

// Versuche ab 'erster', bis einer entscheidet, hoechstens 'anzahl'.
Durchsicht durchsicht_entscheiden(HWND fenster, int erster, int anzahl);

}  // namespace plattform::gdi
