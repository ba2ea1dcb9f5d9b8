// Schirmbilder: was auf dem Schirm wirklich zu sehen ist, abgegriffen mit GDI, und das
// Ablegen solcher Bilder als BMP-Dateien, wenn BILD_BILDER einen Ordner nennt.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "plattform/fenster.h"
#include "plattform/fenster_malen.h"

// Ein Schirmrechteck und seine Punkte: Zeilen von oben, je Punkt B, G, R, viertes Byte.
struct Schirmbild {
    plattform::Rechteck bereich;
    std::vector<std::uint32_t> punkte;

    std::int32_t breite() const { return bereich.breite(); }
    std::int32_t hoehe() const { return bereich.hoehe(); }
    // Farbwert bei (x, y) relativ zur oberen linken Ecke; ausserhalb farbe_ausserhalb.
    plattform::Farbe farbe(std::int32_t x, std::int32_t y) const;
};

// Greift 'bereich' vom Schirm ab, mit geschichteten Fenstern (CAPTUREBLT). false bei leerem
// Bereich oder wenn die Uebertragung scheitert; dann bleibt das Bild ohne Punkte, und jede
// Stelle liest sich als farbe_ausserhalb.
bool schirm_abgreifen(const plattform::Rechteck& bereich, Schirmbild& bild);

// Die 54 Bytes der Koepfe einer BMP-Datei mit 32 Bit je Punkt, Zeilen von oben.
std::array<std::uint8_t, 54> bmp_kopf(std::int32_t breite, std::int32_t hoehe);

// Schreibt das Bild als "<BILD_BILDER>/<name>.bmp"; ohne Variable, ohne Ordner oder bei
// einem Schreibfehler still nichts.
void bild_ablegen(const Schirmbild& bild, const char* name);
