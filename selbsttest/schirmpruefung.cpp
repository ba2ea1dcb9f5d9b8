#include "selbsttest/schirmpruefung.h"

#include <cstdio>

#include "selbsttest/probebild.h"
#include "selbsttest/pruefpunkt.h"

using namespace plattform;

bool frei_sichtbar(Fenstergriff fenster, const char* bezeichnung) {
    Rechteck k;
    klientrechteck(fenster, k);
    const std::int32_t w = k.breite(), h = k.hoehe();
    const Punkt stellen[] = {{w - 10, 10}, {10, h - 10}, {w - 10, h - 10}, {w / 2, 10}, {3 * w / 4, h / 2}};
    for (Punkt p : stellen) {
        klient_zu_schirm(fenster, p);
        const Fenstergriff wurzel = wurzelfenster(fenster_am_punkt(p));
        if (wurzel == fenster) continue;
        char klasse[64] = {}, titel[64] = {};
        klassenname(wurzel, klasse, sizeof klasse);
        fenstertitel(wurzel, titel, sizeof titel);
        char text[300];
        std::snprintf(text, sizeof text, "%s: Ersatzfenster frei sichtbar", bezeichnung);
        pruefpunkt_melden(text, false, "verdeckt von %s \"%s\" - Schirmvergleiche sagen hier nichts", klasse, titel);
        return false;
    }
    return true;
}

bool klient_abgreifen(Fenstergriff fenster, Schirmbild& bild) {
    Rechteck k;
    if (!klientrechteck(fenster, k)) {
        bild = Schirmbild{};  // nichts Altes stehen lassen
        return false;
    }
    Punkt ursprung{0, 0};
    klient_zu_schirm(fenster, ursprung);
    return schirm_abgreifen({ursprung.x, ursprung.y, ursprung.x + k.breite(), ursprung.y + k.hoehe()}, bild);
}

namespace {

Farbe erwartet(Farbe f, bool umgekehrt) {
    if (!umgekehrt) return f;
    return farbe(static_cast<std::uint8_t>(255 - rot_von(f)), static_cast<std::uint8_t>(255 - gruen_von(f)),
                 static_cast<std::uint8_t>(255 - blau_von(f)));
}

}  // namespace

void flecken_pruefen(const char* bezeichnung, Fenstergriff fenster, bool umgekehrt) {
    frei_sichtbar(fenster, bezeichnung);  // auch verdeckt wird weiter geprueft: die Zeilen zeigen, wie weit
    Schirmbild g;
    klient_abgreifen(fenster, g);
    const std::int32_t w = g.breite(), h = g.hoehe();
    char text[300];

    int nummer = 1;
    for (const Probefleck& f : probebild_flecken) {
        const Farbe soll = erwartet(f.farbe.farbe(), umgekehrt);
        const Farbe ist = g.farbe(f.links + f.breite / 2, f.oben + f.hoehe / 2);
        std::snprintf(text, sizeof text, "%s: Fleck %d", bezeichnung, nummer++);
        pruefpunkt_melden(text, farbabstand(soll, ist) < 9, "soll %06X, ist %06X", soll, ist);
    }

    {
        const Farbe soll = erwartet(probebild_eckfarbe.farbe(), umgekehrt);
        const Farbe ist = g.farbe(w - 40, h - 35);
        std::snprintf(text, sizeof text, "%s: Fleck unten rechts", bezeichnung);
        pruefpunkt_melden(text, farbabstand(soll, ist) < 9, "soll %06X, ist %06X", soll, ist);
    }

    // Die aeussersten Punkte der vier Ecken zeigen, ob die Ueberlagerung den Klientbereich genau
    // deckt: liegt sie einen Punkt daneben, zeigt eine Seite das Fenster darunter ohne Pruefbild;
    // beginnt das Bild eine Zeile zu hoch, zeigt Zeile 0 den Rahmen.
    const Punkt ecken[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    int treffer = 0;
    for (Punkt e : ecken) {
        const Farbe soll = erwartet(probebild_hintergrund(e.x, w).farbe(), umgekehrt);
        if (farbabstand(soll, g.farbe(e.x, e.y)) < 9) ++treffer;
    }
    std::snprintf(text, sizeof text, "%s: alle vier Ecken deckungsgleich", bezeichnung);
    pruefpunkt_melden(text, treffer == 4, "%d von 4", treffer);
}
