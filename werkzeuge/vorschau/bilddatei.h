// Bilddateien des Vorschauwerkzeugs: PNG oder BMP lesen und schreiben, je nach Endung.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Punkte als 0xAARRGGBB, im Speicher B, G, R, A (wie DXGI_FORMAT_B8G8R8A8_UNORM),
// Zeilen von oben, dicht gepackt.
struct Rasterbild {
    int breite = 0;
    int hoehe = 0;
    std::vector<std::uint32_t> punkte;
};

// Liest PNG oder BMP (am Inhalt erkannt); Alpha wird 255.
bool bild_lesen(const std::string& pfad, Rasterbild& bild, std::string& fehler);
// Schreibt PNG oder BMP nach der Endung des Pfads (gross oder klein geschrieben).
bool bild_schreiben(const std::string& pfad, const Rasterbild& bild, std::string& fehler);
// true, wenn die Endung ".png" oder ".bmp" ist.
bool endung_bekannt(const std::string& pfad);
