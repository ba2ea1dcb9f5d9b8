// Wie der Selbsttest den echten Ablauf treibt: Schritte mit Neumalen der Quelle, die
// Einstellungen uebergeben, das Eingangsbild der Kette zuruecklesen.
#pragma once

#include <cstdint>
#include <vector>

#include "ablauf/ablauf.h"
#include "einstellungen/einstellungen.h"
#include "plattform/fenster.h"

// Solange beides gesetzt ist, malt laufen_lassen das Fenster alle 0,03 s neu: nur neuer Inhalt
// laesst die Aufnahme weiter Bilder liefern.
struct Neumalen {
    bool an = true;
    plattform::Fenstergriff fenster = 0;
};
Neumalen& neumalen();

// Schritte des Ablaufs (je 5 ms Wartezeit) fuer so viele Sekunden; false, wenn er endete.
bool laufen_lassen(Ablauf& ablauf, double sekunden);

// Kopiert die Einstellungen in den laufenden Ablauf und bittet ihn, das letzte Bild damit neu
// zu rechnen (wie die Ueberwachung nach einer geaenderten Einstellungsdatei).
void einstellungen_uebergeben(Ablauf& ablauf, const Einstellungen& e);
using Uebergabe = void (*)(Ablauf& ablauf, const Einstellungen& e);

// Das Eingangsbild der Kette (Punkte B, G, R, A; breite x hoehe der Kette); false ohne Bild
// oder wenn das Lesen scheitert.
bool szene_lesen(Ablauf& ablauf, std::vector<std::uint32_t>& punkte);
