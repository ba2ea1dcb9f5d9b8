// Die Fenster des Selbsttests: die Quelle, die mit dem Probebild fuer OMSI steht, und die
// magentafarbene Leiste, die fuer ein Fenster des Spiels ueber dem Spielfenster steht.
#pragma once

#include <cstdint>

#include "plattform/fenster.h"
#include "plattform/fenster_malen.h"

inline constexpr plattform::Farbe probe_magenta = 0xFF00FFu;
// Fleck 1 des Probebilds (200, 40, 40) unter dem Pruefbild, das jeden Kanal umkehrt.
inline constexpr plattform::Farbe probe_fleck1_umgekehrt = 0xD7D737u;
inline constexpr std::uint32_t nur_reihenfolge =
    plattform::lage::ohne_ort | plattform::lage::ohne_groesse | plattform::lage::ohne_aktivieren;

// "KranichBildProbeQuelle" und "KranichBildProbeLeiste"; bleiben angemeldet.
void probeklassen_anmelden();
// Aussenrechteck der Quelle fuer einen Klientbereich von breite x hoehe.
plattform::Rechteck probequelle_aussen(std::int32_t breite, std::int32_t hoehe);
// Die Quelle bei (120, 120), immer oben, gezeigt ohne Aktivieren und gemalt.
plattform::Fenstergriff probequelle_anlegen(std::int32_t breite, std::int32_t hoehe);
// Die Leiste, 200 x 60 am Klientpunkt (40, 150) der Quelle, immer oben, nicht aktivierbar.
plattform::Fenstergriff probeleiste_anlegen(plattform::Fenstergriff quelle);
