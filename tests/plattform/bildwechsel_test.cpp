// Woran die Aufnahme ueber GDI ein unveraendertes Bild erkennt (der Abdruck) und wann sie ein
// Bild hinausgibt und wie oft sie liest (Bildwechsel). Laeuft auch ohne Wine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "plattform/windows/gdiaufnahme/abdruck.h"
#include "plattform/windows/gdiaufnahme/bildwechsel.h"

using namespace plattform::gdi;

namespace {

// Ein Bild von 13 x 5 Punkten (ungerade: ein Rest nach den Achtergruppen) in Zeilen zu 16 Punkten;
// die drei Punkte rechts jeder Zeile gehoeren nicht dazu.
constexpr int breite = 13, hoehe = 5, abstand = 16;
std::vector<std::uint32_t> bild() {
    std::vector<std::uint32_t> p(abstand * hoehe);
    for (int i = 0; i < abstand * hoehe; ++i) p[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0x00FFFFFFu;
    return p;
}
std::uint64_t abdruck(std::vector<std::uint32_t> p, std::uint64_t anfang = 7) {
    return deckend_mit_abdruck(p.data(), breite, hoehe, abstand, anfang);
}

TEST(Abdruck, SetztDasVierteByteNurImBild) {
    std::vector<std::uint32_t> p = bild();
    const std::vector<std::uint32_t> vorher = p;
    deckend_mit_abdruck(p.data(), breite, hoehe, abstand, 0);
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < abstand; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * abstand + x);
            EXPECT_EQ(p[i], x < breite ? (vorher[i] | 0xFF000000u) : vorher[i]) << x << "," << y;
        }
}

TEST(Abdruck, GleichNurBeiGleichenPunkten) {
    const std::uint64_t grund = abdruck(bild());
    // Was GDI im vierten Byte laesst, zaehlt nicht; Punkte ausserhalb des Bildes auch nicht.
    std::vector<std::uint32_t> p = bild();
    for (std::uint32_t& x : p) x |= 0x5A000000u;
    EXPECT_EQ(abdruck(p), grund);
    p = bild();
    p[abstand - 1] ^= 0x00FFFFFFu;
    EXPECT_EQ(abdruck(p), grund);

    // Jedes Bit jedes Farbbytes an jeder Stelle aendert ihn: erste, achte, neunte Spalte, der Rest
    // nach den Achtergruppen, erste und letzte Zeile.
    for (const int y : {0, 2, hoehe - 1})
        for (const int x : {0, 7, 8, breite - 1})
            for (int bit = 0; bit < 24; ++bit) {
                p = bild();
                p[static_cast<std::size_t>(y * abstand + x)] ^= 1u << bit;
                EXPECT_NE(abdruck(p), grund) << x << "," << y << " Bit " << bit;
            }
    // Vertauschte Punkte, vertauschte Zeilen, eine andere Lage oder Groesse.
    p = bild();
    std::swap(p[1], p[2]);
    EXPECT_NE(abdruck(p), grund);
    p = bild();
    std::swap_ranges(p.begin(), p.begin() + abstand, p.begin() + abstand);
    EXPECT_NE(abdruck(p), grund);
    EXPECT_NE(abdruck(bild(), 8), grund);
}

// Folgen von Lesungen: (Millisekunden seit Beginn, Bild da, Abdruck) -> geht es hinaus? Was
// hinausgeht, gilt als geliefert.
TEST(Bildwechsel, NurNeueBilderUndWenigeAuffrischungen) {
    struct Lesung {
        int ms;
        bool da;
        std::uint64_t abdruck;
        bool hinaus;
    };
    struct Fall {
        const char* was;
        std::vector<Lesung> folge;
    };
    const Fall faelle[] = {
        {"das erste Bild, dann nur neue", {{0, true, 1, true}, {16, true, 1, false}, {33, true, 2, true},
                                           {50, true, 2, false}, {66, true, 1, true}}},
        {"ohne Bild geht nichts hinaus", {{0, false, 1, false}, {16, false, 1, false}, {33, true, 1, true}}},
        {"ein stehendes Bild zweimal aufgefrischt, dann nicht mehr",
         {{0, true, 5, true}, {400, true, 5, false}, {500, true, 5, true}, {900, true, 5, false},
          {1000, true, 5, true}, {1500, true, 5, false}, {5000, true, 5, false}}},
        {"eine Aenderung erlaubt neue Auffrischungen",
         {{0, true, 5, true}, {500, true, 5, true}, {1000, true, 5, true}, {1500, true, 5, false},
          {1600, true, 6, true}, {2100, true, 6, true}}},
        {"wieder da nach Minimieren ist neu", {{0, true, 7, true}, {100, true, 7, false}, {200, false, 7, false},
                                               {300, true, 7, true}, {316, true, 7, false}}},
    };
    using Uhr = Bildwechsel::Uhr;
    for (const Fall& f : faelle) {
        const Uhr::time_point anfang{};
        Bildwechsel w(anfang);
        for (const Lesung& l : f.folge) {
            const Uhr::time_point t = anfang + std::chrono::milliseconds(l.ms);
            const bool hinaus = w.hinaus(l.da, l.abdruck, t);
            EXPECT_EQ(hinaus, l.hinaus) << f.was << ", bei " << l.ms << " ms";
            if (hinaus) w.geliefert(l.abdruck, t);
        }
    }
}

// Solange sich das Bild aendert, liest der Faden je Bildwechsel; steht es eine Sekunde, nur noch
// alle 100 ms; die naechste Aenderung bringt den vollen Takt zurueck.
TEST(Bildwechsel, StehendesBildWirdSeltenerGelesen) {
    using Uhr = Bildwechsel::Uhr;
    const Uhr::time_point anfang{};
    const auto bei = [&](int ms) { return anfang + std::chrono::milliseconds(ms); };
    Bildwechsel w(anfang);
    ASSERT_TRUE(w.hinaus(true, 1, bei(0)));
    w.geliefert(1, bei(0));
    EXPECT_EQ(w.abstand(bei(0)), Bildwechsel::takt);
    EXPECT_EQ(w.abstand(bei(999)), Bildwechsel::takt);
    EXPECT_EQ(w.abstand(bei(1000)), Bildwechsel::ruhiger_takt);
    w.hinaus(true, 1, bei(1200));
    EXPECT_EQ(w.abstand(bei(1200)), Bildwechsel::ruhiger_takt);
    ASSERT_TRUE(w.hinaus(true, 2, bei(1300)));
    EXPECT_EQ(w.abstand(bei(1300)), Bildwechsel::takt);
}

}  // namespace

// Geliefert heisst genutzt: verwirft der Ablauf das letzte Bild (minimiert, gleich nach einer neuen
// Groesse, ein Ausschnitt, der nicht passt), geht dasselbe Bild beim naechsten Lesen wieder
// hinaus, so oft, bis er es nimmt, und ohne die Auffrischungen aufzubrauchen. Ein aelteres
// verworfenes Bild (liegen gelassen fuer ein neueres) aendert nichts.
TEST(Bildwechsel, VerworfenesBildKommtWieder) {
    using Uhr = Bildwechsel::Uhr;
    const Uhr::time_point anfang{};
    const auto bei = [&](int ms) { return anfang + std::chrono::milliseconds(ms); };
    struct Schritt {
        int ms;
        std::uint64_t abdruck;
        std::uint64_t verworfen;  // diese Lieferung verwirft der Ablauf vor dem Lesen (0: keine)
        bool hinaus;
    };
    struct Fall {
        const char* was;
        std::vector<Schritt> folge;
    };
    // Lieferungen zaehlen ab 1 in der Reihenfolge, in der sie hinausgehen.
    const Fall faelle[] = {
        {"verworfen, wieder geliefert, genutzt",
         {{0, 5, 0, true}, {100, 5, 0, false}, {200, 5, 1, true}, {300, 5, 0, false}}},
        {"immer wieder verworfen, immer wieder geliefert",
         {{0, 5, 0, true}, {100, 5, 1, true}, {200, 5, 2, true}, {300, 5, 3, true}, {400, 5, 0, false}}},
        {"ein aelteres Bild verworfen", {{0, 5, 0, true}, {16, 6, 0, true}, {33, 6, 1, false}}},
        {"die Auffrischungen bleiben", {{0, 5, 0, true}, {100, 5, 1, true}, {600, 5, 0, true}, {1100, 5, 0, true},
                                        {1600, 5, 0, false}}},
    };
    for (const Fall& f : faelle) {
        Bildwechsel w(anfang);
        std::uint64_t lieferungen = 0;
        for (const Schritt& s : f.folge) {
            w.verworfen(s.verworfen);
            EXPECT_EQ(w.nochmal(), s.verworfen != 0 && s.verworfen == lieferungen) << f.was << ", bei " << s.ms;
            const bool hinaus = w.hinaus(true, s.abdruck, bei(s.ms));
            EXPECT_EQ(hinaus, s.hinaus) << f.was << ", bei " << s.ms << " ms";
            if (hinaus) w.geliefert(s.abdruck, bei(s.ms), ++lieferungen);
        }
    }
}

// Was Bewegung verspricht, bringt nach einer stehenden Sekunde den vollen Takt sofort zurueck.
TEST(Bildwechsel, RegungWecktDenRuhigenTakt) {
    using Uhr = Bildwechsel::Uhr;
    const Uhr::time_point anfang{};
    const auto bei = [&](int ms) { return anfang + std::chrono::milliseconds(ms); };
    Bildwechsel w(anfang);
    ASSERT_TRUE(w.hinaus(true, 1, bei(0)));
    w.geliefert(1, bei(0), 1);
    ASSERT_EQ(w.abstand(bei(1500)), Bildwechsel::ruhiger_takt);
    w.regung(bei(1500));
    EXPECT_EQ(w.abstand(bei(1500)), Bildwechsel::takt);
    EXPECT_EQ(w.abstand(bei(2499)), Bildwechsel::takt);
    EXPECT_EQ(w.abstand(bei(2500)), Bildwechsel::ruhiger_takt);
}
