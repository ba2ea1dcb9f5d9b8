// Was die Startzeilen zum DPI-Bewusstsein sagen.
#pragma once

#include <string>

#include "plattform/system.h"

// Leer, wenn der Prozess schon pro Bildschirm DPI-bewusst war (wie das Manifest es verlangt) oder
// das System es nicht sagen kann; sonst eine Zeile, was war und was jetzt gilt.
std::string dpi_zeile(const plattform::Dpilage& lage);
