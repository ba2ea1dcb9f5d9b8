// Die Pruefpunkte des Selbsttests und ihre kleinen Rechenhelfer: jede Pruefung eine
// Protokollzeile, gezaehlt fuer die Zusammenfassung; Farbwerte wie COLORREF (0x00BBGGRR).
#pragma once

#include <cstdint>
#include <vector>

#include "plattform/fenster_malen.h"
#include "protokoll/protokoll.h"

// Zaehler des ganzen Prozesses; auch die Leistungsmessung zaehlt hinein.
struct Pruefstand {
    std::int32_t bestanden = 0;
    std::int32_t gesamt = 0;
};
Pruefstand& pruefstand();

// "  [ OK ] Bezeichnung - Einzelheiten" oder "  [FEHL] ..."; ohne Einzelheiten ohne " - ".
// Die Einzelheiten werden nach 511 Zeichen abgeschnitten.
void pruefpunkt_melden(const char* bezeichnung, bool ok, const char* format, ...) KRANICH_PRINTF(3, 4);

// Farbwert, wo eine Stelle ausserhalb eines Bildes liegt. Er muss an jedem Vergleich scheitern:
// ein leerer Abgriff darf nicht als Weiss durchgehen. Kein Punkt eines Bildes kann ihn tragen,
// denn farbwert() laesst das oberste Byte leer.
constexpr plattform::Farbe farbe_ausserhalb = 0xFFFFFFFFu;
// Der Farbabstand zu farbe_ausserhalb: groesser als jeder Abstand zweier Farben.
constexpr std::int32_t abstand_ausserhalb = 256;

// Ein Punkt, wie GDI ihn liefert (Bytes B, G, R, viertes Byte), als Farbwert.
constexpr plattform::Farbe farbwert(std::uint32_t punkt) {
    return plattform::farbe(static_cast<std::uint8_t>(punkt >> 16), static_cast<std::uint8_t>(punkt >> 8),
                            static_cast<std::uint8_t>(punkt));
}
constexpr int rot_von(plattform::Farbe f) { return static_cast<int>(f & 0xFFu); }
constexpr int gruen_von(plattform::Farbe f) { return static_cast<int>(f >> 8 & 0xFFu); }
constexpr int blau_von(plattform::Farbe f) { return static_cast<int>(f >> 16 & 0xFFu); }

// Der groesste Abstand der drei Farbkanaele; mit farbe_ausserhalb auf einer Seite abstand_ausserhalb.
std::int32_t farbabstand(plattform::Farbe a, plattform::Farbe b);
// Helligkeit nach Rec. 709 auf 0..255; farbe_ausserhalb hat keine (NaN), so scheitert jeder
// Vergleich mit ihr, in welche Richtung er auch fragt.
double helligkeit(plattform::Farbe f);

// Der Farbwert bei (x, y) in dichten Zeilen von 'breite' x 'hoehe' Punkten; ausserhalb
// farbe_ausserhalb.
plattform::Farbe farbe_in(const std::vector<std::uint32_t>& punkte, std::int32_t breite, std::int32_t hoehe,
                          std::int32_t x, std::int32_t y);
