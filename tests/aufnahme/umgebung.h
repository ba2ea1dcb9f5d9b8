// Was die Tests der Aufnahme und der Ueberlagerung teilen: ein Geraet der Ersatz-Grafikkarte,
// Testfenster mit einer Farbe, Nachrichten pumpen, auf Zustaende warten, Texturen lesen.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "plattform/fenster.h"
#include "plattform/gpu.h"
#include "tests/plattform/gpu_hilfen.h"

namespace pruef {

struct Grafik {
    plattform::Ref<plattform::Grafikgeraet> geraet;
    plattform::Ref<plattform::Grafikkontext> kontext;
    plattform::Ref<plattform::Fabrik2> fabrik;
};
// Einmal je Prozess angelegt (lavapipe braucht fuer den Start eine Weile).
Grafik& grafik();

// Alle Stoerungen, Angebote, Zaehler und Fenster wie am Anfang.
void alles_zuruecksetzen();

// Ein sichtbares Testfenster, dessen Klientbereich ganz in 'rgb' (0x00RRGGBB) gemalt wird;
// ueberlappt: mit Titelleiste und Rahmen, sonst ein randloses WS_POPUP.
plattform::Fenstergriff testfenster(const plattform::Rechteck& aussen, bool ueberlappt, std::uint32_t rgb);
// Neue Farbe; das Fenster malt sich neu.
void farbe_setzen(plattform::Fenstergriff fenster, std::uint32_t rgb);
void nachrichten_pumpen();

// Pumpt Nachrichten und prueft, bis die Bedingung gilt oder die Zeit um ist.
template <class F>
bool warten_bis(F bedingung, int millisekunden = 5000) {
    const auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(millisekunden);
    while (!bedingung()) {
        if (std::chrono::steady_clock::now() > ende) return false;
        nachrichten_pumpen();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Die Punkte einer Textur als 0x00RRGGBB, Zeilen von oben.
using Punkte = gpu_probe::Punkte;
Punkte textur_lesen(plattform::Textur& textur);

}  // namespace pruef
