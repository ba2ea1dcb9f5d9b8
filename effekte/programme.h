// Die elf Shaderprogramme der Kette, wie das Programm sie mitbringt: unter Windows
// als HLSL-Text fuer D3DCompile, im Ersatz als vorab uebersetztes SPIR-V.
#pragma once

#include <cstddef>

#include "plattform/gpu.h"

enum class Programm : int {
    voll_vs,
    leucht_start,
    mittel,
    anpassung,
    hellpass,
    weichzeichnen,
    zusammen,
    schaerfen,
    kanten,
    gewichte,
    nachbarn,
};
constexpr int programm_anzahl = 11;

// Quelle eines Programms; Name, Einstieg und Ziel sind immer gesetzt.
const plattform::Shaderquelle& programm_quelle(Programm p);

// Die eingebetteten SMAA-Tabellen (rohe Texelzeilen, oberste zuerst).
struct Tabellendaten {
    const unsigned char* daten;
    std::size_t groesse;
};
Tabellendaten smaa_flaechentabelle();
Tabellendaten smaa_suchtabelle();
