// Schirmbilder fuer die Fenstertests: ueber GDI abgegriffen (auf beiden Plattformen durch die
// Plattformschicht) und, wenn gewuenscht, als BMP abgelegt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plattform/fenster.h"

namespace hilfe {

struct Schirmbild {
    plattform::Rechteck bereich;
    std::vector<std::uint32_t> punkte;  // 0x00RRGGBB bis auf das vierte Byte
    // 0x00RRGGBB des Schirmpunkts (x, y) relativ zum Bereich; 0xFFFFFFFF ausserhalb.
    std::uint32_t bei(std::int32_t x, std::int32_t y) const;
};

// GetDC(nullptr), DIB-Abschnitt, BitBlt mit SRCCOPY | CAPTUREBLT, GdiFlush.
bool schirm_greifen(const plattform::Rechteck& bereich, Schirmbild& bild);
// Der Klientbereich eines Fensters auf dem Schirm.
bool klient_greifen(plattform::Fenstergriff fenster, Schirmbild& bild);
// false, wenn ein Fenster eines anderen Prozesses Teile des Klientbereichs verdeckt (etwa die
// Tests eines anderen Baus auf demselben virtuellen Schirm): Schirmvergleiche sagen dann nichts.
bool frei_sichtbar(plattform::Fenstergriff fenster);
// Legt das Bild als BMP in den Ordner aus BILD_BILDER, wenn die Variable gesetzt ist.
void ablegen(const Schirmbild& bild, const std::string& name);

// Nur Windows (unter Wine): startet das Programm mit diesen Angaben und wartet auf sein Ende
// (danach, oder nach der Wartezeit, ist es beendet). Auf dem Ersatz sieht ein anderer Prozess die
// Fenster dieses Prozesses nicht: dort 0 und -1.
std::uint32_t programm_starten(const std::string& programm, const std::vector<std::string>& argumente);
int programm_abwarten(std::uint32_t kennung, int millisekunden);

// Sucht ein sichtbares Fenster der Klasse, das dem Prozess gehoert, bis es da ist, hoechstens so
// viele Sekunden (0: einmal); 0, wenn keines kam.
plattform::Fenstergriff fenster_des_prozesses(std::uint32_t prozess, const char* klasse, double sekunden);

// Arbeitet die Nachrichten des Fadens so lange ab.
void pumpen(double sekunden);

}  // namespace hilfe
