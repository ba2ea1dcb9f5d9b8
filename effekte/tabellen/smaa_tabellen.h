// Die beiden Nachschlagetabellen der SMAA-Kantenglaettung (Jimenez et al.):
// Flaechentabelle und Suchtabelle, berechnet nach dem veroeffentlichten Verfahren.
// Das Werkzeug smaa-tabellen schreibt sie einmal; eingebettet werden die
// eingecheckten Bytes unter effekte/shader.
#pragma once

#include <cstdint>
#include <vector>

namespace effekte::tabellen {

// Flaechentabelle: R8G8, Zeilen von oben, je Texel erst Rot, dann Gruen.
// Linke Haelfte (x 0..79) orthogonale Muster, rechte Haelfte (x 80..159)
// diagonale; je Subpixel-Versatz ein 80 Zeilen hoher Streifen.
constexpr int flaeche_breite = 160;
constexpr int flaeche_hoehe = 560;
constexpr int flaeche_bytes_je_texel = 2;

// Orthogonal: 5x5 Felder zu 16x16 (Abstaende wurzelkomprimiert, 0..225),
// 7 Versaetze. Diagonal: 4x4 Felder zu 20x20, 5 Versaetze.
constexpr int ortho_feld = 16;
constexpr int diag_feld = 20;
constexpr int ortho_streifen = 7;
constexpr int diag_streifen = 5;

// Suchtabelle: R8, 64x16, Zeilen von oben.
constexpr int suche_breite = 64;
constexpr int suche_hoehe = 16;

std::vector<std::uint8_t> flaechentabelle_berechnen();
std::vector<std::uint8_t> suchtabelle_berechnen();

}  // namespace effekte::tabellen
