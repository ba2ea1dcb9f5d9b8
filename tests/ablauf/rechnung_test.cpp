// Die reinen Rechnungen des Ablaufs an Tabellen: Innenflaeche im Fensterbild, Zeitschritt
// der Kette, eine GPU-Messung aus ihren Abfrageergebnissen.
#include <gtest/gtest.h>

#include <climits>

#include "ablauf/ausschnitt.h"
#include "ablauf/zeitmessung.h"
#include "ablauf/zeitschritt.h"

using plattform::Rechteck;

namespace {

TEST(Ausschnitt, AbbildungRundenKlemmenKleinsteGroesse) {
    // Ein Fenster 340 x 240 mit Titelleiste (32) und Rand (1): die Innenflaeche 338 x 206.
    const Rechteck aussen{100, 100, 440, 340};
    const struct {
        const char* fall;
        Rechteck aussen, innen;
        std::int32_t cw, ch;
        Bildausschnitt erwartet;
        bool brauchbar;
    } faelle[] = {
        {"Bild so gross wie das Fenster", aussen, {101, 133, 439, 339}, 340, 240, {1, 33, 339, 239}, true},
        {"Bild halb so gross: Haelften weg von der Null", aussen, {101, 133, 439, 339}, 170, 120, {1, 17, 170, 120},
         true},
        {"Bild kleiner als das Fenster (Aufnahme noch nicht nachgewachsen)", aussen, {101, 133, 439, 339}, 300,
         200, {1, 28, 299, 200}, true},
        {"links und oben ausserhalb: die Breite zaehlt von der ungeklemmten Kante", aussen, {90, 80, 200, 200}, 340,
         240, {0, 0, 100, 100}, true},
        {"ganz rechts ausserhalb", aussen, {500, 133, 600, 339}, 340, 240, {340, 33, 340, 239}, false},
        {"ganz unten ausserhalb: unten klemmt auf oben, und oben auf das Bild", aussen, {101, 400, 439, 420}, 340,
         240, {1, 240, 339, 240}, false},
        {"15 Punkte breit", aussen, {101, 133, 116, 339}, 340, 240, {1, 33, 16, 239}, false},
        {"16 Punkte breit", aussen, {101, 133, 117, 339}, 340, 240, {1, 33, 17, 239}, true},
        {"16 Punkte hoch", aussen, {101, 133, 439, 149}, 340, 240, {1, 33, 339, 49}, true},
        {"15 Punkte hoch", aussen, {101, 133, 439, 148}, 340, 240, {1, 33, 339, 48}, false},
        {"leere Innenflaeche", aussen, {150, 150, 150, 150}, 340, 240, {50, 50, 50, 50}, false},
        {"winziges Fenster, riesiges Bild: kein Ueberlauf", {0, 0, 1, 1}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
         16384, 16384, {0, 0, 0, 0}, false},
        {"Innenflaeche weit rechts unten: kein Ueberlauf", {0, 0, 1, 1}, {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX},
         16384, 16384, {16384, 16384, 16384, 16384}, false},
    };
    for (const auto& f : faelle) {
        const Bildausschnitt a = ausschnitt_berechnen(f.aussen, f.innen, f.cw, f.ch);
        EXPECT_EQ(a, f.erwartet) << f.fall << ": " << a.links << "," << a.oben << "," << a.rechts << "," << a.unten;
        EXPECT_EQ(a.brauchbar(), f.brauchbar) << f.fall;
    }
}

TEST(Zeitschritt, PauseUndRueckwaertsGebenEinSechzigstel) {
    const struct {
        double letzter, jetzt, schritt;
    } faelle[] = {
        {0, 5, 0.016},       // noch nie gerechnet
        {0, 0.3, 0.016},     // noch nie gerechnet, kurz nach dem Beginn der Uhr
        {10, 10.02, 0.02},   // gewoehnlich
        {10, 10, 0},         // im selben Takt
        {10, 10.5, 0.5},     // Grenze gilt noch
        {10, 10.51, 0.016},  // Pause
        {10, 9.99, 0.016},   // rueckwaerts
    };
    for (const auto& f : faelle) EXPECT_NEAR(zeitschritt(f.letzter, f.jetzt), f.schritt, 1e-9) << f.letzter << " " << f.jetzt;
}

TEST(Grafikzeit, NurUngestoerteMessungenZaehlen) {
    const struct {
        const char* fall;
        std::uint64_t frequenz;
        std::int32_t unterbrochen;
        std::uint64_t anfang, ende;
        bool zaehlt;
        double ms;
    } faelle[] = {
        {"gewoehnlich", 1000000000ull, 0, 1000, 2501000, true, 2.5},
        {"null Dauer", 1000, 0, 7, 7, true, 0},
        {"unterbrochen", 1000000000ull, 1, 1000, 2501000, false, 0},
        {"ohne Frequenz", 0, 0, 1000, 2000, false, 0},
        {"Ende vor dem Anfang", 1000, 0, 2000, 1000, false, 0},
        {"grosse Zaehlerstaende", 10000000ull, 0, 0xFFFFFFFF00000000ull, 0xFFFFFFFF00989680ull, true, 1000},
    };
    for (const auto& f : faelle) {
        plattform::Zeitstempelunterbrechung u;
        u.frequenz = f.frequenz;
        u.unterbrochen = f.unterbrochen;
        double ms = -1;
        EXPECT_EQ(grafikzeit_berechnen(u, f.anfang, f.ende, ms), f.zaehlt) << f.fall;
        if (f.zaehlt) {
            EXPECT_NEAR(ms, f.ms, 1e-9) << f.fall;
        }
    }
    Grafikzeiten z;
    for (double ms : {2.0, 5.0, 3.0}) z.hinzufuegen(ms);
    EXPECT_EQ(z.anzahl, 3);
    EXPECT_DOUBLE_EQ(z.summe, 10.0);
    EXPECT_DOUBLE_EQ(z.hoechst, 5.0);
}

}  // namespace
