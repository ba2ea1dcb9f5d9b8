// Was die Tests des Ablaufs teilen: ein Ersatz-OMSI mit dem Probebild, die Einstellungen mit
// dem Pruefbild, ein Ablauf, der laeuft, bis etwas gilt, und das Mitschreiben des Protokolls.
#pragma once

#include <cstdint>
#include <string>

#include "ablauf/ablauf.h"
#include "einstellungen/einstellungen.h"
#include "plattform/fenster.h"
#include "protokoll/fehlertext.h"

namespace lauf {

// Alle Stoerungen, Angebote, Zaehler und Fenster wie am Anfang.
void zuruecksetzen();

// Ein sichtbares Fenster, dessen Klientbereich auf dem Schirm 'klient' ist, mit dem Probebild
// und unten links einer kleinen Markierung, deren Farbe markierung_wechseln aendert (die
// Aufnahme liefert nur geaenderte Bilder). Ueberlappt: mit Titelleiste und Rahmen.
plattform::Fenstergriff omsi_anlegen(const plattform::Rechteck& klient, bool ueberlappt = true);
void markierung_wechseln(plattform::Fenstergriff fenster);
// Stellt den Klientbereich auf 'klient' (Aussenrechteck passend dazu).
void klient_setzen(plattform::Fenstergriff fenster, const plattform::Rechteck& klient);

// Vorgaben mit 'an' und dem Pruefbild: das Ergebnis ist genau das umgekehrte Eingangsbild.
Einstellungen pruefbild_einstellungen();
inline std::uint32_t umgekehrt(std::uint32_t rgb) { return ~rgb & 0x00FFFFFFu; }

// Schritte mit 8 ms Warten, bis 'bedingung' gilt (true) oder die Zeit um ist oder der Lauf
// endet (false).
template <class F>
bool laufen_bis(Ablauf& a, F bedingung, double sekunden_hoechstens = 10.0) {
    const double ende = sekunden() + sekunden_hoechstens;
    while (!bedingung()) {
        if (sekunden() > ende || !a.schritt(8)) return false;
    }
    return true;
}
// Schritte fuer eine feste Zeit; false, wenn der Lauf dabei endete.
bool laufen_fuer(Ablauf& a, double sekunden);

// Was 'f' ins Protokoll schreibt.
template <class F>
std::string mitschreiben(F f);

// Die Punkte eines Schirmbereichs (0x00RRGGBB), Zeilen von oben.
struct Schirm {
    plattform::Rechteck bereich;
    std::vector<std::uint32_t> punkte;
    std::uint32_t bei(std::int32_t x, std::int32_t y) const {
        return punkte[static_cast<std::size_t>(y - bereich.oben) * bereich.breite() + (x - bereich.links)] &
               0x00FFFFFFu;
    }
};
Schirm schirm(const plattform::Rechteck& bereich);

// Die Zahl der Fenster mit dieser Klasse.
int fenster_der_klasse(const char* klasse);

}  // namespace lauf

#include <gtest/gtest.h>

template <class F>
std::string lauf::mitschreiben(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}
