// Das Spiel finden und beobachten: der Prozess Omsi.exe und das Ende von Spiel und Launcher.
#pragma once

#include <cstdint>

#include "plattform/system.h"

// Prozess-ID der ersten laufenden "Omsi.exe" (Gross-/Kleinschreibung egal); 0 ohne Fund.
std::uint32_t omsi_suchen();

struct Prozessgriffe {
    plattform::Ref<plattform::Prozess> omsi;
    plattform::Ref<plattform::Prozess> eltern;  // leer: kein Launcher beobachtet
};
// false, wenn sich der OMSI-Prozess nicht oeffnen laesst; der Launcher ist freiwillig.
bool prozesse_oeffnen(std::uint32_t omsi_pid, std::uint32_t eltern_pid, Prozessgriffe& griffe);

// true nur, wenn der Prozess sicher beendet ist.
bool prozess_beendet(plattform::Prozess& prozess);
