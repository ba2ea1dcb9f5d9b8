// Die Sollwerte der Effektpruefungen und die Deckung des Probebilds, ohne Schirm und Grafikkarte:
// von Hand nachgerechnete Werte der Formeln, Eigenschaften des Hofs und Bilder mit einem Punkt Versatz.
#include <gtest/gtest.h>

#include <cmath>

#include "selbsttest/deckung.h"
#include "selbsttest/effektrechnung.h"
#include "selbsttest/probebild.h"
#include "selbsttest/pruefpunkt.h"
#include "selbsttest/sollwerte.h"

using plattform::Farbe;

namespace {

// Ein GDI-Punkt (0x00RRGGBB) aus Rot, Gruen, Blau.
std::uint32_t punkt(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

Schirmbild flaeche(std::int32_t b, std::int32_t h, std::uint32_t p) {
    Schirmbild s;
    s.bereich = {0, 0, b, h};
    s.punkte.assign(static_cast<std::size_t>(b) * static_cast<std::size_t>(h), p);
    return s;
}

void setzen(Schirmbild& s, std::int32_t x, std::int32_t y, std::uint32_t p) {
    s.punkte[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.breite()) + static_cast<std::size_t>(x)] = p;
}

void fuellen(Schirmbild& s, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint32_t p) {
    for (std::int32_t y = y0; y < y1; ++y)
        for (std::int32_t x = x0; x < x1; ++x) setzen(s, x, y, p);
}

std::uint32_t als_punkt(Farbe f) { return punkt(rot_von(f), gruen_von(f), blau_von(f)); }

// Das Probebild ohne Linie und Eckfleck (die prueft die Deckung nicht), wie die Quelle es malt.
Schirmbild probebild(std::int32_t b, std::int32_t h) {
    Schirmbild s = flaeche(b, h, 0);
    for (std::int32_t x = 0; x < b; ++x) fuellen(s, x, 0, x + 1, h, als_punkt(probebild_hintergrund(x, b).farbe()));
    for (const Probefleck& f : probebild_flecken)
        fuellen(s, f.links, f.oben, f.links + f.breite, f.oben + f.hoehe, als_punkt(f.farbe.farbe()));
    return s;
}

// Das Bild um 'dx', 'dy' verschoben; was hereinkommt, hat die Farbe des Rahmens.
Schirmbild verschoben(const Schirmbild& s, std::int32_t dx, std::int32_t dy, std::uint32_t rahmen) {
    Schirmbild v = flaeche(s.breite(), s.hoehe(), rahmen);
    for (std::int32_t y = 0; y < s.hoehe(); ++y)
        for (std::int32_t x = 0; x < s.breite(); ++x) {
            const std::int32_t qx = x - dx, qy = y - dy;
            if (qx >= 0 && qy >= 0 && qx < s.breite() && qy < s.hoehe())
                setzen(v, x, y, s.punkte[static_cast<std::size_t>(qy) * static_cast<std::size_t>(s.breite()) +
                                         static_cast<std::size_t>(qx)]);
        }
    return v;
}

}  // namespace

// Von Hand nach der Formel des Schaerfens gerechnet: der Punkt (1, 1) eines 3 x 3-Bildes, dessen
// linke Spalte (und damit sein linker Nachbar) eine andere Farbe hat.
TEST(Sollwerte, SchaerfenNachDerFormel) {
    struct Fall {
        const char* name;
        std::uint32_t mitte, links;
        double schaerfe;
        double rot, gruen, blau;
    };
    const Fall faelle[] = {
        // Rechts neben Fleck 1 des Probebilds: die dunkle Seite wird dunkler ...
        {"dunkle Seite", punkt(32, 30, 40), punkt(200, 40, 40), 1.0, 15.0112, 25.8592, 40.0},
        {"halbe Staerke", punkt(32, 30, 40), punkt(200, 40, 40), 0.5, 24.9346, 28.8675, 40.0},
        {"ueber 1 wie 1", punkt(32, 30, 40), punkt(200, 40, 40), 3.0, 15.0112, 25.8592, 40.0},
        {"aus", punkt(32, 30, 40), punkt(200, 40, 40), 0.0, 32.0, 30.0, 40.0},
        {"glatte Flaeche", punkt(90, 120, 150), punkt(90, 120, 150), 1.0, 90.0, 120.0, 150.0},
        // Unter 0,02 Helligkeit bleibt ein Punkt, wie er ist; darueber waechst die Wirkung weich.
        {"sehr dunkel", punkt(3, 3, 3), punkt(255, 255, 255), 1.0, 3.0, 3.0, 3.0},
        {"halb geschuetzt", punkt(18, 18, 18), punkt(120, 120, 120), 1.0, 13.7836, 13.7836, 13.7836},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Schirmbild r = flaeche(3, 3, f.mitte);
        fuellen(r, 0, 0, 1, 3, f.links);
        const Farbwerte s = geschaerft(r, 1, 1, f.schaerfe);
        EXPECT_NEAR(s.rot, f.rot, 1e-3);
        EXPECT_NEAR(s.gruen, f.gruen, 1e-3);
        EXPECT_NEAR(s.blau, f.blau, 1e-3);
    }

    // ... und die helle Seite heller, um ebenso viel: die Kante wird angehoben, nicht verwischt.
    Schirmbild r = flaeche(3, 3, punkt(32, 30, 40));
    fuellen(r, 0, 0, 2, 3, punkt(200, 40, 40));
    const Farbwerte hell = geschaerft(r, 1, 1, 1.0);
    EXPECT_NEAR(hell.rot, 216.9888, 1e-3);
    EXPECT_NEAR(hell.gruen, 44.1408, 1e-3);

    // Am Rand ist der fehlende Nachbar der Punkt selbst: eine glatte Spalte am Rand bleibt.
    Schirmbild rand = flaeche(2, 3, punkt(90, 120, 150));
    EXPECT_NEAR(geschaerft(rand, 0, 0, 1.0).rot, 90.0, 1e-9);
    fuellen(rand, 1, 0, 2, 3, punkt(200, 40, 40));
    EXPECT_LT(geschaerft(rand, 0, 1, 1.0).rot, 90.0);

    // Ausserhalb des Bildes oder in einem leeren Bild gibt es keinen Sollwert.
    EXPECT_TRUE(std::isnan(geschaerft(r, 3, 1, 1.0).rot));
    EXPECT_TRUE(std::isnan(geschaerft(Schirmbild{}, 0, 0, 1.0).gruen));
}

// Gleichmaessige Flaechen, von Hand gerechnet: 250 liegt im weichen Knie ueber der Schwelle und
// wird als ganz helle Flaeche auf 12 % gedaempft; 100 bleibt unter dem Knie und bekommt nichts.
TEST(Sollwerte, UeberstrahlenGleichmaessigerFlaechen) {
    Einstellungen e;
    e.leuchtstaerke = 1.0f;
    struct Fall {
        int grau;
        float staerke;
        double soll;
    };
    const Fall faelle[] = {{250, 1.0f, 251.0008}, {230, 1.0f, 230.3445}, {230, 0.5f, 230.1724}, {100, 1.0f, 100.0}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.grau);
        e.leuchtstaerke = f.staerke;
        const Schirmbild r = flaeche(40, 24, punkt(f.grau, f.grau, f.grau));
        for (auto [x, y] : {std::pair{0, 0}, {20, 12}, {39, 23}}) {
            const Farbwerte c = ueberstrahlt(r, x, y, e);
            EXPECT_NEAR(c.rot, f.soll, 2e-3);
            EXPECT_NEAR(c.blau, f.soll, 2e-3);
        }
    }
}

// Ein kleines Licht auf dunklem Grund, wie das weisse Quadrat des Probebilds: ein Hof, der nach
// aussen abnimmt, zu beiden Seiten gleich, der mit der Staerke waechst und fern vom Licht fehlt.
TEST(Sollwerte, HofUmEinKleinesLicht) {
    Schirmbild r = flaeche(160, 64, punkt(40, 30, 40));
    fuellen(r, 76, 28, 84, 36, punkt(255, 255, 255));
    Einstellungen e;
    e.leuchtstaerke = 1.0f;
    auto hof = [&](std::int32_t x, float staerke) {
        e.leuchtstaerke = staerke;
        return helligkeit_von(ueberstrahlt(r, x, 32, e)) - helligkeit(r.farbe(x, 32));
    };
    double vorher = hof(84, 1.0f);
    EXPECT_GT(vorher, 2.0);
    for (std::int32_t x = 85; x < 102; ++x) {
        const double jetzt = hof(x, 1.0f);
        EXPECT_LT(jetzt, vorher) << x;
        vorher = jetzt;
    }
    EXPECT_NEAR(hof(75 - 8, 1.0f), hof(84 + 8, 1.0f), 0.05);  // gleich weit links und rechts
    EXPECT_NEAR(hof(150, 1.0f), 0.0, 1e-6);

    // Im linearen Licht ist der Hof der Staerke proportional: doppelte Staerke, doppelter Hof.
    auto zugabe = [&](float staerke) {
        e.leuchtstaerke = staerke;
        const double aus = std::pow(ueberstrahlt(r, 92, 32, e).gruen / 255.0, 2.2);
        return aus - std::pow(30 / 255.0, 2.2);
    };
    EXPECT_NEAR(zugabe(1.0f) / zugabe(0.5f), 2.0, 1e-3);

    // Ein fehlender Punkt irgendwo im Bild macht den Sollwert unbekannt.
    Schirmbild loch = r;
    loch.punkte.pop_back();
    EXPECT_TRUE(std::isnan(ueberstrahlt(loch, 92, 32, e).rot));
    EXPECT_TRUE(std::isnan(ueberstrahlt(r, 160, 32, e).rot));
}

TEST(Sollwerte, KanteVergleichenMisstWirkungUndAbweichung) {
    Schirmbild r = flaeche(6, 8, punkt(32, 30, 40));
    fuellen(r, 0, 0, 3, 8, punkt(200, 40, 40));  // Spalte 2 hell, Spalte 3 dunkel
    Schirmbild g = r;
    fuellen(g, 2, 0, 3, 8, punkt(217, 44, 40));
    fuellen(g, 3, 0, 4, 8, punkt(15, 26, 40));
    Kantenvergleich k = kante_vergleichen(r, g, 2, 3, 1, 6, 1.0);
    EXPECT_NEAR(k.kleinste_wirkung, 16.9888, 1e-3);
    EXPECT_LT(k.groesste_abweichung, 0.2);

    // Umgekehrt geschaerft (verwischt) liegt der Schirm weit auf der anderen Seite.
    fuellen(g, 2, 0, 3, 8, punkt(183, 36, 40));
    fuellen(g, 3, 0, 4, 8, punkt(49, 34, 40));
    k = kante_vergleichen(r, g, 2, 3, 1, 6, 1.0);
    EXPECT_GT(k.groesste_abweichung, 30.0);

    // Ein leerer Abgriff besteht nichts.
    k = kante_vergleichen(r, Schirmbild{}, 2, 3, 1, 6, 1.0);
    EXPECT_TRUE(std::isnan(k.kleinste_wirkung) && std::isnan(k.groesste_abweichung));
}

// Ein leerer Abgriff ist keine Glaettung und kein heller Schirm: jede Zaehlung scheitert.
TEST(Effektrechnung, LeererAbgriffBestehtNichts) {
    const Schirmbild r = probebild(640, 360);
    const Schirmbild leer;
    const auto m = kantenmaske(r, 640, 360);
    const Glaettungsvergleich v = glaettung_vergleichen(r, leer, m, 640, 360);
    EXPECT_EQ(v.an_der_linie, 0);
    EXPECT_EQ(v.abseits, 640 * 360);
    const Helligkeitsmittel h = helligkeit_mitteln(r, leer, 640, 360);
    EXPECT_FALSE(std::abs(h.vorher - h.nachher) < 30.0);
    EXPECT_GT(h.loecher, 0);
}

TEST(Deckung, FleckenUndRaenderAufDenPunkt) {
    const Schirmbild genau = probebild(640, 360);
    const std::uint32_t rahmen = punkt(240, 240, 240);
    Schirmbild gross = genau;
    for (const Probefleck& f : probebild_flecken)
        fuellen(gross, f.links - 1, f.oben - 1, f.links + f.breite + 1, f.oben + f.hoehe + 1, als_punkt(f.farbe.farbe()));
    struct Fall {
        const char* name;
        Schirmbild bild;
        bool flecken_passen, raender_passen;
        std::int32_t x, y;  // die erste falsche Stelle der Raender
    };
    const Fall faelle[] = {
        {"genau", genau, true, true, 0, 0},
        // Eine Zeile zu hoch ausgeschnitten: Zeile 0 ist der Rahmen, alles eine Zeile tiefer.
        {"eine Zeile tiefer", verschoben(genau, 0, 1, rahmen), false, false, 0, 0},
        {"eine Zeile hoeher", verschoben(genau, 0, -1, rahmen), false, false, 0, 359},
        {"einen Punkt rechts", verschoben(genau, 1, 0, rahmen), false, false, 0, 0},
        {"einen Punkt links", verschoben(genau, -1, 0, rahmen), false, false, 639, 0},
        {"leer", Schirmbild{}, false, false, 0, 0},
        // Jeder Fleck einen Punkt groesser, wie ein um einen Punkt zu gross gezogenes Bild: die
        // Ecken liegen noch im Fleck, erst die Punkte schraeg davor und dahinter zeigen es.
        {"Flecken zu gross", gross, false, true, 0, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        int treffer = 0;
        for (const Probefleck& fl : probebild_flecken) treffer += fleck_genau(f.bild, fl, false, 4).gefunden ? 0 : 1;
        EXPECT_EQ(treffer == 4, f.flecken_passen) << treffer;
        const Fehlstelle rand = raender_genau(f.bild, false, 4);
        EXPECT_EQ(!rand.gefunden, f.raender_passen);
        if (rand.gefunden) {
            EXPECT_EQ(rand.x, f.x);
            EXPECT_EQ(rand.y, f.y);
        }
    }

    // Unter dem Pruefbild dieselben Stellen mit umgekehrten Farben; das rohe Bild passt dann nicht.
    Schirmbild umgekehrt = genau;
    for (std::uint32_t& p : umgekehrt.punkte) p = ~p & 0x00FFFFFFu;
    EXPECT_FALSE(raender_genau(umgekehrt, true, 4).gefunden);
    EXPECT_FALSE(fleck_genau(umgekehrt, probebild_flecken[2], true, 4).gefunden);
    EXPECT_TRUE(raender_genau(genau, true, 4).gefunden);
    const Fehlstelle falsch = fleck_genau(genau, probebild_flecken[0], true, 4);
    ASSERT_TRUE(falsch.gefunden);
    EXPECT_EQ(falsch.soll, 0xD7D737u);
    EXPECT_EQ(falsch.ist, 0x2828C8u);

    // Ein einzelner falscher Punkt mitten in einem Rand wird gefunden.
    Schirmbild punktfehler = genau;
    setzen(punktfehler, 300, 359, rahmen);
    const Fehlstelle f = raender_genau(punktfehler, false, 4);
    EXPECT_TRUE(f.gefunden && f.x == 300 && f.y == 359);
}
