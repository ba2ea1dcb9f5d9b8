// Die Rechnungen der Effektpruefungen, ohne Schirm und ohne Grafikkarte: Kantenmaske,
// Abstand zur schraegen Linie des Probebilds, Vergleiche und Mittel ueber Bilder.
// Stellen ausserhalb eines Bildes lesen sich als farbe_ausserhalb und scheitern an jedem Vergleich.
#pragma once

#include <cstdint>
#include <vector>

#include "selbsttest/schirmbild.h"

// Mit allem aus: jeder zweite Punkt in beiden Richtungen der zurueckgelesenen Szene
// (breite x hoehe) gegen das Schirmbild; abweichend heisst Farbabstand ueber 2.
struct Durchlassvergleich {
    std::int64_t abweichend = 0;
    std::int64_t verglichen = 0;
};
Durchlassvergleich durchlass_vergleichen(const std::vector<std::uint32_t>& szene, std::int32_t breite,
                                         std::int32_t hoehe, const Schirmbild& r);

// Ein Byte je Punkt von breite x hoehe: 0 fern jeder Kante. Kante ist ein Punkt, dessen
// Helligkeit sich um mehr als 12 von seinem rechten oder unteren Nachbarn unterscheidet;
// markiert wird das Feld von (x - 4, y - 4) bis (x + 5, y + 5).
std::vector<std::uint8_t> kantenmaske(const Schirmbild& r, std::int32_t breite, std::int32_t hoehe);

// Hoechstens 6 Punkte von der schraegen Linie des Probebilds entfernt.
bool nahe_der_linie(std::int32_t x, std::int32_t y);

// Was die Kantenglaettung veraendert hat: Punkte, die sich in irgendeinem Kanal unterscheiden,
// gezaehlt nahe der Linie und abseits jeder Kante. Ein Punkt, der in r oder g fehlt, zaehlt
// abseits und nie an der Linie: ein leerer Abgriff glaettet nichts.
struct Glaettungsvergleich {
    std::int64_t an_der_linie = 0;
    std::int64_t abseits = 0;
};
Glaettungsvergleich glaettung_vergleichen(const Schirmbild& r, const Schirmbild& g,
                                          const std::vector<std::uint8_t>& maske, std::int32_t breite,
                                          std::int32_t hoehe);

// Jeder achte Punkt in beiden Richtungen: Zahl, mittlere Helligkeit vorher und nachher und
// Loecher (nachher unter 1 oder fehlend, vorher ueber 20).
struct Helligkeitsmittel {
    std::int32_t anzahl = 0;
    double vorher = 0, nachher = 0;
    std::int32_t loecher = 0;
};
Helligkeitsmittel helligkeit_mitteln(const Schirmbild& r, const Schirmbild& g, std::int32_t breite, std::int32_t hoehe);

// Der groesste Farbabstand in Spalte x, Zeilen von 'von' bis 'bis' einschliesslich.
std::int32_t groesster_abstand_in_spalte(const Schirmbild& r, const Schirmbild& g, std::int32_t x, std::int32_t von,
                                         std::int32_t bis);

// Das Schaerfen an einer senkrechten Kante, Zeilen von 'von' bis 'bis': in den Spalten hell_x und
// dunkel_x die Wirkung nach der Formel (Abstand von r zum Sollwert, der kleinste) und wie weit g
// vom Sollwert liegt (der groesste). NaN, wenn eine Stelle fehlt.
struct Kantenvergleich {
    double kleinste_wirkung = 0;
    double groesste_abweichung = 0;
};
Kantenvergleich kante_vergleichen(const Schirmbild& r, const Schirmbild& g, std::int32_t hell_x, std::int32_t dunkel_x,
                                  std::int32_t von, std::int32_t bis, double schaerfe);
