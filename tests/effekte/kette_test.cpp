// Die Effektkette auf der Ersatz-Grafikkarte, mit kleinen Bildern: was jede Stufe
// am Bild tut und was sie in Ruhe laesst, die Durchgaenge, die Groessen der
// Zwischenbilder und die Anpassung der Belichtung.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/effekte/kettenlauf.h"

namespace {

class Zaehler : public Durchgangsbeobachter {
public:
    void durchgang_fertig(const char* programm) override { namen.emplace_back(programm); }
    std::vector<std::string> namen;
};

Punkte gefuellt(int w, int h, std::uint32_t farbe) { return Punkte(static_cast<std::size_t>(w * h), farbe); }

// Gleichmaessig verteilte Zufallsfarben (fester Keim), Alpha 255.
Punkte zufall(int w, int h, int von = 0, int bis = 255) {
    Punkte p(static_cast<std::size_t>(w * h));
    std::uint32_t zustand = 12345;
    auto naechste = [&] {
        zustand = zustand * 1664525u + 1013904223u;
        return static_cast<std::uint32_t>(von) + (zustand >> 8) % static_cast<std::uint32_t>(bis - von + 1);
    };
    for (auto& x : p) x = 0xFF000000u | naechste() << 16 | naechste() << 8 | naechste();
    return p;
}

class Kette : public ::testing::Test {
protected:
    void SetUp() override {
        std::string fehler;
        ASSERT_TRUE(lauf.starten(fehler)) << fehler;
    }
    // Ein Bild W x H durch die Kette.
    Punkte einmal(int w, int h, const Punkte& eingabe, const Einstellungen& e, int bilder = 1) {
        EXPECT_TRUE(lauf.einrichten(w, h));
        lauf.eingeben(eingabe);
        return lauf.rechnen(e, bilder);
    }
    Kettenlauf lauf;
};

TEST_F(Kette, GrauMitVorgabenImErstenBild) {
    const struct {
        int ein, aus;
    } faelle[] = {{64, 67}, {128, 119}, {192, 179}, {255, 239}, {0, 0}};
    for (const auto& f : faelle) {
        // Ein Wechsel der Groesse setzt die Anpassung zurueck: jedes Mal das erste Bild.
        ASSERT_TRUE(lauf.einrichten(4, 4));
        const Punkte aus = einmal(16, 16, gefuellt(16, 16, grau(f.ein)), vorgaben());
        for (std::uint32_t p : aus) {
            ASSERT_NEAR(rot(p), f.aus, 1) << "Grau " << f.ein;
            ASSERT_EQ(rot(p), gruen(p));
            ASSERT_EQ(rot(p), blau(p));
        }
    }
}

TEST_F(Kette, AllesAusLaesstJedenPunktUnveraendert) {
    const Punkte ein = zufall(40, 24);
    EXPECT_EQ(ein, einmal(40, 24, ein, alles_aus(), 2));
}

TEST_F(Kette, PruefbildKehrtDieFarbenUm) {
    const Punkte ein = zufall(40, 24);
    Einstellungen e = vorgaben();
    e.pruefbild = 1;
    e.schaerfe = 1.0f;
    const Punkte aus = einmal(40, 24, ein, e);
    for (std::size_t i = 0; i < ein.size(); ++i) ASSERT_EQ(0xFF000000u | (~ein[i] & 0x00FFFFFFu), aus[i]) << i;
}

TEST_F(Kette, DurchgaengeJeEinstellung) {
    Zaehler zaehler;
    lauf.effekte.beobachter = &zaehler;
    // Vor dem ersten Einrichten wird nichts gezeichnet.
    lauf.effekte.rechnen(nullptr, vorgaben(), 0.0, 0.016);
    EXPECT_TRUE(zaehler.namen.empty());

    // 1024 x 4 hat fuenf Leuchtdichtestufen, wie 1920 x 1080.
    ASSERT_TRUE(lauf.einrichten(1024, 4));
    ASSERT_EQ(5, lauf.effekte.leucht_stufen);
    lauf.eingeben(zufall(1024, 4));

    Einstellungen nur_farbe = alles_aus();
    nur_farbe.farbe = 1;
    Einstellungen pruefbild = vorgaben();
    pruefbild.pruefbild = 1;
    const struct {
        const char* fall;
        Einstellungen e;
        std::vector<std::string> folge;
    } faelle[] = {
        {"alles aus", alles_aus(), {"zusammen"}},
        {"Pruefbild", pruefbild, {"zusammen"}},
        {"nur Farbe", nur_farbe, {"leucht_start", "mittel", "mittel", "mittel", "mittel", "anpassung", "zusammen"}},
        {"alles an",
         vorgaben(),
         {"leucht_start", "mittel", "mittel", "mittel", "mittel", "anpassung", "hellpass", "weichzeichnen",
          "weichzeichnen", "weichzeichnen", "weichzeichnen", "weichzeichnen", "weichzeichnen", "weichzeichnen",
          "weichzeichnen", "zusammen", "kanten", "gewichte", "nachbarn", "schaerfen"}},
    };
    for (const auto& f : faelle) {
        zaehler.namen.clear();
        lauf.rechnen(f.e);
        EXPECT_EQ(f.folge, zaehler.namen) << f.fall;
    }
    lauf.effekte.beobachter = nullptr;
}

TEST_F(Kette, GroessenDerLeuchtdichtestufen) {
    const struct {
        int w, h;
        std::vector<std::pair<int, int>> stufen;
        int leucht_w, leucht_h;
    } faelle[] = {
        {1, 1, {{1, 1}}, 1, 1},
        {3, 1000, {{1, 250}, {1, 62}, {1, 15}, {1, 3}, {1, 1}}, 1, 500},
        {1920, 1080, {{480, 270}, {120, 67}, {30, 16}, {7, 4}, {1, 1}}, 960, 540},
    };
    for (const auto& f : faelle) {
        std::string fehler;
        ASSERT_TRUE(lauf.effekte.einrichten(f.w, f.h, fehler)) << fehler;
        ASSERT_EQ(static_cast<int>(f.stufen.size()), lauf.effekte.leucht_stufen) << f.w << "x" << f.h;
        for (std::size_t i = 0; i < f.stufen.size(); ++i) {
            EXPECT_EQ(f.stufen[i].first, lauf.effekte.leuchtdichte[i].breite);
            EXPECT_EQ(f.stufen[i].second, lauf.effekte.leuchtdichte[i].hoehe);
        }
        EXPECT_EQ(f.leucht_w, lauf.effekte.leucht_a.breite);
        EXPECT_EQ(f.leucht_h, lauf.effekte.leucht_b.hoehe);
        EXPECT_EQ(f.w, lauf.effekte.breite);
        EXPECT_EQ(f.h, lauf.effekte.hoehe);
    }
}

TEST_F(Kette, AnpassungStartetBeimMesswertUndBleibtBeiGleicherGroesse) {
    const Einstellungen e = vorgaben();
    const double hell = std::pow(128.0 / 255.0, 2.2), dunkel = std::pow(64.0 / 255.0, 2.2);

    einmal(16, 16, gefuellt(16, 16, grau(128)), e);
    EXPECT_NEAR(hell, lauf.angepasste_leuchtdichte(), 2e-3 * hell);

    // Gleiche Groesse: nichts wird neu angelegt, die Anpassung laeuft weiter.
    const Zwischenbild vorher = lauf.effekte.eingang;
    einmal(16, 16, gefuellt(16, 16, grau(64)), e);
    EXPECT_EQ(vorher.textur.get(), lauf.effekte.eingang.textur.get());
    const double rate = 1.0 - std::exp(-0.8 / 60.0);
    EXPECT_NEAR(hell + rate * (dunkel - hell), lauf.angepasste_leuchtdichte(), 2e-3 * hell);

    // Neue Groesse: der erste Wert ist wieder der gemessene.
    einmal(20, 16, gefuellt(20, 16, grau(64)), e);
    EXPECT_NEAR(dunkel, lauf.angepasste_leuchtdichte(), 2e-3 * dunkel);

    // Ohne Farbe und Ueberstrahlen ruht die Anpassung und behaelt ihren Wert.
    const float ruhe = lauf.angepasste_leuchtdichte();
    lauf.eingeben(gefuellt(20, 16, grau(255)));
    lauf.rechnen(alles_aus(), 3);
    EXPECT_EQ(ruhe, lauf.angepasste_leuchtdichte());
}

// --- Kantenglaettung ------------------------------------------------------------

Einstellungen nur_smaa() {
    Einstellungen e = alles_aus();
    e.smaa = 1;
    return e;
}

TEST_F(Kette, KantenglaettungLaesstFlaechenInRuhe) {
    // Benachbarte Leuchtdichten unterscheiden sich um weniger als 0.1.
    const Punkte ein = zufall(48, 32, 100, 120);
    EXPECT_EQ(ein, einmal(48, 32, ein, nur_smaa()));
}

TEST_F(Kette, KantenglaettungMischtAnDerSchraegenKante) {
    const int w = 64, h = 48;
    Punkte ein(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ein[y * w + x] = y * 3 > x + 20 ? grau(0) : grau(255);
    const Punkte aus = einmal(w, h, ein, nur_smaa());
    int gemischt = 0, fern_geaendert = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = rot(aus[y * w + x]);
            const double abstand = std::abs(3.0 * y - x - 20.0) / std::sqrt(10.0);
            if (v > 8 && v < 247) ++gemischt;
            if (abstand > 3.0 && aus[y * w + x] != ein[y * w + x]) ++fern_geaendert;
        }
    EXPECT_GT(gemischt, 20);
    EXPECT_EQ(0, fern_geaendert);
}

// Linke Haelfte schwarz, rechte in 'farbe'; liefert das Kantenbild (R8G8).
std::vector<std::uint8_t> kanten_einer_stufe(Kettenlauf& lauf, std::uint32_t farbe) {
    const int w = 16, h = 8;
    Punkte ein(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ein[y * w + x] = x < w / 2 ? grau(0) : farbe;
    EXPECT_TRUE(lauf.einrichten(w, h));
    lauf.eingeben(ein);
    lauf.rechnen(nur_smaa());
    return lauf.lesen(lauf.effekte.smaa_kanten, 2);
}

TEST_F(Kette, KantenglaettungNimmtEineStufeVonGenau0_1AlsKante) {
    // (27, 14, 135) hat die Leuchtdichte 0.1f, in jeder Rechenreihenfolge.
    const std::vector<std::uint8_t> kanten = kanten_einer_stufe(lauf, 0xFF000000u | 27u << 16 | 14u << 8 | 135u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(x == 8 ? 255 : 0, kanten[(y * 16 + x) * 2]) << x << "," << y;
            EXPECT_EQ(0, kanten[(y * 16 + x) * 2 + 1]);
        }
    // Ein Rot weniger liegt unter der Schwelle: keine Kante.
    for (std::uint8_t k : kanten_einer_stufe(lauf, 0xFF000000u | 26u << 16 | 14u << 8 | 135u)) EXPECT_EQ(0, k);
}

TEST_F(Kette, KantenglaettungUnterdruecktKanteNebenViertStaerkerer) {
    // Spalten: 100 ... 100 | 140 | 255 ...: die Kante links von 140 (0.157) liegt
    // neben einer von 0.45, mehr als doppelt so stark.
    const int w = 16, h = 8, x0 = 7;
    auto bild = [&](bool stark) {
        Punkte ein(w * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ein[y * w + x] = x < x0 ? grau(100) : (x == x0 || !stark) ? grau(140) : grau(255);
        EXPECT_TRUE(lauf.einrichten(w, h));
        lauf.eingeben(ein);
        lauf.rechnen(nur_smaa());
        return lauf.lesen(lauf.effekte.smaa_kanten, 2);
    };
    const std::vector<std::uint8_t> mit = bild(true), ohne = bild(false);
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(255, ohne[(y * w + x0) * 2]);
        EXPECT_EQ(0, mit[(y * w + x0) * 2]);
        EXPECT_EQ(255, mit[(y * w + x0 + 1) * 2]);
    }
}

// Die Gewichte rechnen nur, wo die Kantenerkennung eine Kante fand: ueberschreibt man danach
// das Kantenbild mit Kanten ueberall, bleiben die Gewichte abseits der echten Kante 0.
TEST_F(Kette, KantenglaettungRechnetGewichteNurAnGefundenenKanten) {
    struct Kantenfaelscher : Durchgangsbeobachter {
        void durchgang_fertig(const char* programm) override {
            const float ueberall[4] = {1, 1, 0, 0};
            if (std::string(programm) == "kanten") lauf->kontext->ziel_leeren(lauf->effekte.smaa_kanten.ziel.get(), ueberall);
        }
        Kettenlauf* lauf = nullptr;
    } faelscher;
    faelscher.lauf = &lauf;
    const int w = 16, h = 8;
    Punkte ein(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ein[y * w + x] = grau(x < w / 2 ? 0 : 255);
    ASSERT_TRUE(lauf.einrichten(w, h));
    lauf.eingeben(ein);
    lauf.effekte.beobachter = &faelscher;
    lauf.rechnen(nur_smaa());
    lauf.effekte.beobachter = nullptr;
    const std::vector<std::uint8_t> gewichte = lauf.lesen(lauf.effekte.smaa_gewichte, 4);
    ASSERT_EQ(gewichte.size(), static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x != w / 2) {
                for (int k = 0; k < 4; ++k) EXPECT_EQ(0, gewichte[(y * w + x) * 4 + k]) << x << "," << y;
            }
}

// --- Schaerfen -----------------------------------------------------------------

Einstellungen nur_schaerfen() {
    Einstellungen e = alles_aus();
    e.schaerfe = 1.0f;
    return e;
}

// Linke Haelfte 'links', rechte 'rechts', 16 x 8.
Punkte zwei_haelften(int links, int rechts) {
    Punkte ein(16 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) ein[y * 16 + x] = grau(x < 8 ? links : rechts);
    return ein;
}

TEST_F(Kette, SchaerfenLaesstFlaechenUndRaenderStehen) {
    const Punkte flach = gefuellt(16, 8, 0xFF5080C0u);
    EXPECT_EQ(flach, einmal(16, 8, flach, nur_schaerfen()));

    // Am Bildrand fehlt ein Nachbar; geklemmt liest er den Randpunkt selbst.
    const Punkte ein = zwei_haelften(200, 50);
    const Punkte aus = einmal(16, 8, ein, nur_schaerfen());
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(grau(200), aus[y * 16 + 0]) << y;
        EXPECT_EQ(grau(50), aus[y * 16 + 15]) << y;
    }
}

TEST_F(Kette, SchaerfenHebtKantenAn) {
    const Punkte aus = einmal(16, 8, zwei_haelften(80, 170), nur_schaerfen());
    for (int y = 0; y < 8; ++y) {
        EXPECT_LT(rot(aus[y * 16 + 7]), 80) << y;
        EXPECT_GT(rot(aus[y * 16 + 8]), 170) << y;
        EXPECT_EQ(grau(80), aus[y * 16 + 5]);
        EXPECT_EQ(grau(170), aus[y * 16 + 10]);
    }
}

TEST_F(Kette, SchaerfenSchontDunklePunkte) {
    // Gespeicherte Leuchtdichte 2/255 < 0.02: bleibt, auch bei voller Staerke.
    const Punkte aus = einmal(16, 8, zwei_haelften(2, 150), nur_schaerfen());
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(grau(2), aus[y * 16 + 7]) << y;
        EXPECT_GT(rot(aus[y * 16 + 8]), 150) << y;
    }
}

// --- Ueberstrahlen ---------------------------------------------------------------

Einstellungen nur_leuchten() {
    Einstellungen e = alles_aus();
    e.leuchten = 1;
    e.leuchtstaerke = 1.0f;
    return e;
}

TEST_F(Kette, UeberstrahlenGibtHofUmHellenPunktUndFernNichts) {
    const int w = 128, h = 128;
    Punkte ein = gefuellt(w, h, grau(0));
    for (int y = 62; y < 66; ++y)
        for (int x = 62; x < 66; ++x) ein[y * w + x] = grau(255);
    const Punkte aus = einmal(w, h, ein, nur_leuchten());
    EXPECT_EQ(grau(255), aus[64 * w + 64]);
    EXPECT_GT(rot(aus[64 * w + 70]), 3);   // 5 Punkte neben dem Licht
    EXPECT_GT(rot(aus[58 * w + 64]), 3);
    EXPECT_EQ(grau(0), aus[5 * w + 5]);    // weit weg
    EXPECT_EQ(grau(0), aus[120 * w + 10]);
}

TEST_F(Kette, UeberstrahlenIstUeberGrosserHellerFlaecheGedaempft) {
    // Ueberall Grau 250: der Hellpass gibt, ungedaempft, (Knie) q^2/4k je Kanal;
    // die Flaeche ist hell, also bleibt flaechen_daempfung davon.
    const Einstellungen e = nur_leuchten();
    const double c = std::pow(250.0 / 255.0, 2.2);
    const double t = c - e.leucht_schwelle, k = e.leucht_knie;
    const double q = std::pow(std::min(std::max(t + k, 0.0), 2 * k), 2) / (4 * k);
    const double leuchten = c * std::max(t, q) / c * e.leuchtstaerke * e.flaechen_daempfung;
    const double erwartet = std::pow(c + leuchten, 1 / 2.2) * 255.0;
    const double ungedaempft = std::min(std::pow(c + leuchten / e.flaechen_daempfung, 1 / 2.2), 1.0) * 255.0;
    ASSERT_GT(ungedaempft, erwartet + 2.0);  // sonst unterschiede der Test nichts
    const Punkte aus = einmal(32, 32, gefuellt(32, 32, grau(250)), e);
    for (std::uint32_t p : aus) ASSERT_NEAR(erwartet, rot(p), 1.0);
}

}  // namespace
