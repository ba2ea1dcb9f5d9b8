// Die Beschreibung, die die Windows-Laufzeit einem Fehler beigibt, gehoert zum Faden und wird
// vom naechsten Fehler ueberschrieben. Wie eine Ausnahme der Laufzeit sie beim Entstehen an
// sich nimmt, nimmt merken sie jedem gescheiterten Aufruf der Aufnahme sofort ab; so haengt
// keine alte Beschreibung an einem spaeteren Fehler mit demselben Code.
#pragma once

#include <windows.h>

namespace plattform::winrt {

// Gibt 'hr' zurueck; bei einem Fehler merkt es sich dessen Beschreibung (oder keine).
HRESULT merken(HRESULT hr);

}  // namespace plattform::winrt
