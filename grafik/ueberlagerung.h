// Das Fenster, in dem das verbesserte Bild erscheint: randlos, geschichtet, durchklickbar,
// ohne Aktivierung und ohne Eintrag in der Taskleiste, mit einer Flip-Bildkette auf dem
// gemeinsamen Geraet. Die Effektkette zeichnet in 'ziel', die Schleife zeigt.
#pragma once

#include <cstdint>
#include <string>

#include "plattform/fenster.h"
#include "plattform/gpu.h"
#include "plattform/grundlagen.h"

// Was ein Lagedurchgang der Ueberlagerung geaendert hat; Zaehlen und Melden macht der Aufrufer.
namespace lage_bit {
constexpr std::uint32_t versteckt = 1;
constexpr std::uint32_t gezeigt = 2;
constexpr std::uint32_t verschoben = 4;
constexpr std::uint32_t reihenfolge = 8;  // das Fenster direkt ueber OMSI war nicht die Ueberlagerung
constexpr std::uint32_t schicht = 16;     // "immer oben" an OMSI angeglichen
constexpr std::uint32_t besitzer = 32;       // der Besitzer fehlte (nach einem Schichtwechsel) und kam wieder
constexpr std::uint32_t ohne_besitzer = 64;  // der Besitzer fehlt, und ihn zurueckzugeben scheiterte
}  // namespace lage_bit

struct LageErgebnis {
    std::uint32_t aenderungen = 0;    // lage_bit
    char darueber_klasse[64] = {};    // mit lage_bit::reihenfolge: Klasse des Fensters ueber OMSI
    std::uint32_t darueber_prozess = 0;
    bool omsi_immer_oben = false;
    bool omsi_ueber_bild = false;     // mit lage_bit::reihenfolge: OMSI lag ueber der Ueberlagerung
};

class Ueberlagerung {
public:
    Ueberlagerung() = default;
    ~Ueberlagerung();
    Ueberlagerung(const Ueberlagerung&) = delete;
    Ueberlagerung& operator=(const Ueberlagerung&) = delete;

    // true: Fenster (versteckt), Bildkette und ein 16 x 16 grosser Rueckpuffer mit Ansicht.
    // 'besitzer' (0: keiner) wird der Besitzer des Fensters, siehe plattform::Ueberlagerungsweg.
    bool anlegen(plattform::Grafikgeraet* d3d, plattform::Fabrik2* fabrik, std::string& text,
                 plattform::Fenstergriff besitzer = 0);
    // true: 'ziel' zeigt auf einen Rueckpuffer genau dieser Groesse.
    bool puffer_anpassen(std::uint32_t neue_breite, std::uint32_t neue_hoehe, std::string& text);
    void zeigen();
    // Ein Lagedurchgang: zeigt oder versteckt die Ueberlagerung, legt sie auf 'ziel' (Schirm)
    // und direkt ueber OMSI in OMSIs Schicht; ruft nichts, wenn schon alles stimmt.
    LageErgebnis lage_nachfuehren(plattform::Fenstergriff omsi, const plattform::Rechteck& ziel, bool anzeigen);
    // Sicher auf halb gebauten und schon freigegebenen Ueberlagerungen.
    void freigeben();

    plattform::Fenstergriff fenster = 0;
    plattform::Ref<plattform::Grafikgeraet> geraet;
    plattform::Ref<plattform::Bildkette> kette;
    plattform::Ref<plattform::Zielansicht> ziel;  // leer waehrend und nach einer gescheiterten Anpassung
    std::uint32_t breite = 0;                     // Puffergroesse der letzten gelungenen Anpassung
    std::uint32_t hoehe = 0;
    plattform::Fenstergriff besitzer = 0;         // der Besitzer aus anlegen (0: keiner)
};

// Die Fensterfunktion der Ueberlagerung: malt nichts, loescht nichts, laesst Klicks durch.
std::intptr_t ueberlagerung_fensterfunktion(plattform::Fenstergriff fenster, std::uint32_t nachricht,
                                            std::uintptr_t w, std::intptr_t l);
