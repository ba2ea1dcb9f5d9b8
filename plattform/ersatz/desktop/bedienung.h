// Was Tests am Ersatz-Desktop tun, wie ein Nutzer oder das System es taete: Fenster
// anklicken, verhuellen, anderen Prozessen zuordnen, Bildschirme anschliessen, und das
// zusammengesetzte Schirmbild ansehen.
#pragma once

#include <cstdint>
#include <vector>

#include "plattform/fenster.h"

namespace plattform::ersatz {

// Alle Fenster, Zeitgeber, Nachrichten und Bildschirme weg, der Hauptbildschirm wie am Anfang.
// Die Fensterklassen bleiben angemeldet (wie in einem Windows-Prozess). Ohne Nachrichten.
void desktop_zuruecksetzen();

// Ersatzfenster tragen die Prozess-ID des Programms; Tests geben sie einem "anderen Prozess".
bool fenster_prozess_setzen(Fenstergriff fenster, std::uint32_t kennung);

// Ein Mausklick an einen Schirmpunkt: trifft ein Fenster (wie fenster_am_punkt), wird dessen
// Wurzel aktiviert, wenn es Aktivierung zulaesst: oben in seiner Schicht und im Vordergrund.
// Antwort: das getroffene Fenster (0 = keines).
Fenstergriff klicken(Punkt p);
// Wie ein Klick in die Titelleiste: das Fenster kommt nach oben und in den Vordergrund.
bool fenster_aktivieren(Fenstergriff fenster);

// Verhuellt ein Fenster (wie ein anderer virtueller Desktop): DWMWA_CLOAKED meldet dann
// DWM_CLOAKED_SHELL (2); das Fenster bleibt "sichtbar", erscheint aber nicht auf dem Schirm.
bool fenster_verhuellen(Fenstergriff fenster, bool verhuellt);

// Schliesst einen weiteren Bildschirm an ("\\.\DISPLAYn"); Antwort: sein Griff.
Monitorgriff monitor_hinzufuegen(const Rechteck& bereich, std::uint32_t bildfrequenz);

// Das zusammengesetzte Schirmbild eines Schirmbereichs: Zeilen von oben, je Punkt B, G, R, 0.
// Ausserhalb aller Bildschirme schwarz.
std::vector<std::uint32_t> schirmbild(const Rechteck& bereich);

// Farbe des leeren Desktops und der Fensterrahmen im Schirmbild (0x00RRGGBB wie die Punkte).
constexpr std::uint32_t desktopfarbe = 0x00204060u;
constexpr std::uint32_t rahmenfarbe = 0x00707070u;
constexpr std::uint32_t titelfarbe = 0x00F0F0F0u;

}  // namespace plattform::ersatz
