// Was das laufende Windows bietet: seine wahre Version und die drei Faehigkeiten der
// Fensteraufnahme. Jeder Aufruf fragt neu; nichts wird zwischengespeichert.
#pragma once

#include <cstdint>

struct Windowsversion {
    std::uint32_t haupt = 0;
    std::uint32_t neben = 0;
    std::uint32_t build = 0;
};

struct Faehigkeiten {
    bool aufnahme_moeglich = false;
    bool mauszeiger_ausblendbar = false;
    bool rahmen_abschaltbar = false;
};

Windowsversion windowsversion_lesen();
// Scheitert nie; was sich nicht herausfinden laesst, bleibt false.
Faehigkeiten faehigkeiten_pruefen();
