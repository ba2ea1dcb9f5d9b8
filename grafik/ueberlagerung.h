// Das Fenster, in dem das verbesserte Bild erscheint: randlos, geschichtet, durchklickbar,
// ohne Aktivierung und ohne Eintrag in der Taskleiste, mit einer Flip-Bildkette auf dem
// gemeinsamen Geraet. Die Effektkette zeichnet in 'ziel', die Schleife zeigt.
#pragma once

#include <cstdint>
#include <string>

#include "plattform/gpu.h"
#include "plattform/grundlagen.h"

class Ueberlagerung {
public:
    Ueberlagerung() = default;
    ~Ueberlagerung();
    Ueberlagerung(const Ueberlagerung&) = delete;
    Ueberlagerung& operator=(const Ueberlagerung&) = delete;

    // true: Fenster (versteckt), Bildkette und ein 16 x 16 grosser Rueckpuffer mit Ansicht.
    bool anlegen(plattform::Grafikgeraet* d3d, plattform::Fabrik2* fabrik, std::string& text);
    // true: 'ziel' zeigt auf einen Rueckpuffer genau dieser Groesse.
    bool puffer_anpassen(std::uint32_t neue_breite, std::uint32_t neue_hoehe, std::string& text);
    void zeigen();
    // Sicher auf halb gebauten und schon freigegebenen Ueberlagerungen.
    void freigeben();

    plattform::Fenstergriff fenster = 0;
    plattform::Ref<plattform::Grafikgeraet> geraet;
    plattform::Ref<plattform::Bildkette> kette;
    plattform::Ref<plattform::Zielansicht> ziel;  // leer waehrend und nach einer gescheiterten Anpassung
    std::uint32_t breite = 0;                     // Puffergroesse der letzten gelungenen Anpassung
    std::uint32_t hoehe = 0;
};

// Die Fensterfunktion der Ueberlagerung: malt nichts, loescht nichts, laesst Klicks durch.
std::intptr_t ueberlagerung_fensterfunktion(plattform::Fenstergriff fenster, std::uint32_t nachricht,
                                            std::uintptr_t w, std::intptr_t l);
