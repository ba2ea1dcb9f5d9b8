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

// Ein Punkt, dreimal gelesen; Farben als 0x00BBGGRR. 'unruhig': das Bild der Ueberlagerung war
// nach der Lesung von Schirm und Spiel ein anderes als davor (ein neues Bild kam dazwischen); dann
// vergleicht der Punkt Lesungen verschiedener Bilder und sagt nichts.
struct Punkt {
    std::uint32_t schirm = 0, spiel = 0, bild = 0;
    bool unruhig = false;
};

// ungeprueft: der Schirm laesst sich nicht lesen. Rootless XWayland (Wine unter KDE Plasma, GNOME
// auf Wayland) hat kein Bild des ganzen Schirms; GDI liest ihn mit Erfolg, aber ueberall schwarz.
// Dort kann das Programm seine Ueberlagerung nicht selbst nachsehen und sagt das, statt zu raten.
enum class Sicht { unentschieden, sichtbar, verdeckt, ungeprueft };

// Das Urteil ueber eine Lesung. Nur Punkte, an denen Bild und Spiel sich deutlich unterscheiden,
// sagen etwas: der Schirm gleicht dort dem Bild (sichtbar) oder dem Spiel (verdeckt). Verdeckt
// erst bei mindestens zwei solchen Punkten und keinem, der das Bild zeigt (ein Bild, das sich
// zwischen den Lesungen aendert, trifft einzelne Punkte); ein Punkt mit dem Bild genuegt fuer
// sichtbar, solange keiner das Spiel zeigt. Ungeprueft, wenn der Schirm an allen Punkten genau
// schwarz liest, obwohl das Bild an mindestens zwei davon deutlich hell ist: ein Schirm, der das
// Bild zeigt, zeigt es dort; einer, der das Spiel zeigt, zeigt es nicht ueberall genau schwarz.
Sicht beurteilen(const Punkt* punkte, int anzahl);

// Der Verlauf ueber die Lesungen: verdeckt oder ungeprueft erst nach 'folge' solchen Lesungen
// hintereinander, sichtbar wieder nach einer sichtbaren; unentschiedene aendern nichts.
class Verlauf {
public:
    static constexpr int folge = 3;
    // true, wenn der Zustand damit wechselt.
    bool aufnehmen(Sicht s);
    // sichtbar (auch, solange nichts anderes feststeht), verdeckt oder ungeprueft.
    Sicht stand() const { return stand_; }
    bool verdeckt() const { return stand_ == Sicht::verdeckt; }

private:
    Sicht folge_von_ = Sicht::unentschieden;  // welche Lesung sich gerade wiederholt
    int hintereinander_ = 0;
    Sicht stand_ = Sicht::sichtbar;
};

// Ob das Spiel unter der Ueberlagerung noch als sein eigenes Bild zu lesen ist: ein Compositor haelt
// die Fensterbilder abseits des Schirms. Ohne ihn liest GDI unter Wine am Spielfenster, was der
// X-Server dort hat: schwarz (Xvfb) oder das, was darueber liegt, also das Bild der Ueberlagerung
// (Xorg). Beides kann ein Spiel auch selbst zeigen - schwarz beim Laden, oder ein Bild, das die Kette
// kaum aendert -, darum beweist eine Lesung im Lauf nichts, sie weckt nur den Verdacht.
enum class Halt { unentschieden, gehalten, fehlt };

// Im Lauf, bei gezeigter Ueberlagerung: liegt sie auf dem Schirm, und liest sich das Spiel an jedem
// ruhigen Punkt schwarz oder als ihr Bild, und nirgends als etwas Drittes? Schwarz und Bild sind
// dabei genau gemeint: ein Spiel trifft sie nicht zufaellig an allen Punkten zugleich, ausser es ist
// ganz schwarz - dann aendert auch Verstecken nichts am Anblick.
bool verdacht_ohne_fensterbild(const Punkt* punkte, int anzahl);

// Die Probe: die Ueberlagerung war versteckt, das Spiel lag offen und wurde an denselben Punkten
// gelesen ('offen', 0x00BBGGRR); dann ist die Ueberlagerung mit einem Bild aus dieser Zeit gezeigt
// worden, und 'punkte' ist eine Lesung danach. Liest sich das Spiel jetzt schwarz oder als das Bild
// der Ueberlagerung, wo es offen anders aussah, fehlt der Compositor; liest es sich wie offen und
// nicht wie das Bild, haelt er es. Nur Punkte, an denen der Schirm die Ueberlagerung zeigt.
Halt probe_beurteilen(const Punkt* punkte, const std::uint32_t* offen, int anzahl);

// Liest die Punkte: ein Raster von 3 x 3 im Rechteck 'ziel' (Schirmkoordinaten), das sowohl der
// Klientbereich des Spiels als auch die Ueberlagerung einnimmt. Erst die Ueberlagerung, dann Schirm
// und Spiel, dann noch einmal die Ueberlagerung: nur so merkt ein Punkt, dass dazwischen ein neues
// Bild kam. false, wenn eine der Lesungen scheitert.
constexpr int punktzahl = 9;
bool lesen(plattform::Fenstergriff spiel, plattform::Fenstergriff ueberlagerung, const plattform::Rechteck& ziel,
           Punkt (&punkte)[punktzahl]);

}  // namespace schirmprobe
