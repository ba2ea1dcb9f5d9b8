// Eine Effektkette auf der Ersatz-Grafikkarte fuer Tests: Geraet, gestartete Kette,
// Zielbild, Eingabe hochladen und Bilder zuruecklesen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effekte/effekte.h"
#include "einstellungen/einstellungen.h"

// Punkte als 0xAARRGGBB (im Speicher B, G, R, A).
using Punkte = std::vector<std::uint32_t>;

constexpr std::uint32_t grau(int v) {
    return 0xFF000000u | static_cast<std::uint32_t>(v) << 16 | static_cast<std::uint32_t>(v) << 8 |
           static_cast<std::uint32_t>(v);
}
inline int rot(std::uint32_t p) { return static_cast<int>(p >> 16 & 0xFF); }
inline int gruen(std::uint32_t p) { return static_cast<int>(p >> 8 & 0xFF); }
inline int blau(std::uint32_t p) { return static_cast<int>(p & 0xFF); }

// Die Vorgaben mit 'an'; und alles aus (Farbe, Ueberstrahlen, SMAA, Schaerfen).
Einstellungen vorgaben();
Einstellungen alles_aus();

class Kettenlauf {
public:
    // Geraet auf Adapter 0; dann die Kette darauf starten.
    bool geraet_anlegen();
    bool starten(std::string& fehler);
    // Kette und Zielbild auf W x H.
    bool einrichten(int breite, int hoehe);
    void eingeben(const Punkte& punkte);
    // n Bilder im Abstand 1/60 s; gibt das letzte Zielbild zurueck.
    Punkte rechnen(const Einstellungen& e, int bilder = 1);
    // Liest ein Bild der Kette (oder das Ziel) roh zurueck, Zeile fuer Zeile dicht.
    std::vector<std::uint8_t> lesen(const Zwischenbild& bild, int bytes_je_punkt);
    float angepasste_leuchtdichte();

    plattform::Ref<plattform::Grafikgeraet> geraet;
    plattform::Ref<plattform::Grafikkontext> kontext;
    Effekte effekte;
    Zwischenbild ziel;
    double zeit = 0.0;
};
