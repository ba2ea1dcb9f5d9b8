// Ob die Ueberlagerung auf dem Schirm wirklich zu sehen ist, nach Punkten geurteilt. Unter Wine
// entscheidet ein Fenstermanager ueber die Reihenfolge auf dem X-Schirm, nicht Windows: ein
// sichtbares Fenster an der richtigen Stelle kann dort unter dem Spiel liegen (siehe
// plattform::Ueberlagerungsweg). Die Probe liest an einigen Punkten der Ueberlagerung dreierlei:
// den Schirm, das Spiel und die Ueberlagerung selbst (jedes Fenster fuer sich, wie der Compositor
// es haelt). Zeigt der Schirm dort das Spiel, wo die Ueberlagerung anders aussieht, liegt das Spiel
// darueber.
#pragma once

#include <cstdint>

#include "plattform/fenster.h"

namespace schirmprobe {

// Ein Punkt, dreimal gelesen; Farben als 0x00BBGGRR.
struct Punkt {
    std::uint32_t schirm = 0, spiel = 0, bild = 0;
};

enum class Sicht { unentschieden, sichtbar, verdeckt };

// Das Urteil ueber eine Lesung. Nur Punkte, an denen Bild und Spiel sich deutlich unterscheiden,
// sagen etwas: der Schirm gleicht dort dem Bild (sichtbar) oder dem Spiel (verdeckt). Verdeckt
// erst bei mindestens zwei solchen Punkten und keinem, der das Bild zeigt (ein Bild, das sich
// zwischen den Lesungen aendert, trifft einzelne Punkte); ein Punkt mit dem Bild genuegt fuer
// sichtbar, solange keiner das Spiel zeigt.
Sicht beurteilen(const Punkt* punkte, int anzahl);

// Der Verlauf ueber die Lesungen: verdeckt erst nach 'folge' verdeckten Lesungen hintereinander,
// sichtbar wieder nach einer sichtbaren; unentschiedene aendern nichts.
class Verlauf {
public:
    static constexpr int folge = 3;
    // true, wenn der Zustand damit wechselt.
    bool aufnehmen(Sicht s);
    bool verdeckt() const { return verdeckt_; }

private:
    int verdeckt_hintereinander_ = 0;
    bool verdeckt_ = false;
};

// Liest die Punkte: ein Raster von 3 x 3 im Rechteck 'ziel' (Schirmkoordinaten), das sowohl der
// Klientbereich des Spiels als auch die Ueberlagerung einnimmt. false, wenn eine der drei Lesungen
// scheitert.
constexpr int punktzahl = 9;
bool lesen(plattform::Fenstergriff spiel, plattform::Fenstergriff ueberlagerung, const plattform::Rechteck& ziel,
           Punkt (&punkte)[punktzahl]);

}  // namespace schirmprobe
