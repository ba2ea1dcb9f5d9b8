// Die Wache im Lauf (ablauf/fensterbildwache.h) ueber Folgen von Lesungen, wie sie unter Wine kommen,
// wenn ein Compositor endet, zurueckkommt oder das Spiel selbst schwarz oder flackernd ist.
#include <gtest/gtest.h>

#include <vector>

#include "ablauf/fensterbildwache.h"

using schirmprobe::Punkt;
using Stand = Fensterbildwache::Stand;
using Meldung = Fensterbildwache::Meldung;

namespace {

constexpr std::uint32_t spiel = 0x003C32C8, bild = 0x00CDC337;

// Lesungen aus neun gleichen Punkten.
struct Lesung {
    std::vector<Punkt> punkte;
    explicit Lesung(Punkt p) : punkte(9, p) {}
    const Punkt* daten() const { return punkte.data(); }
};
const Lesung mit_compositor{Punkt{bild, spiel, bild}};
const Lesung xvfb_ohne{Punkt{bild, 0, bild}};
const Lesung xorg_ohne{Punkt{bild, bild, bild}};
const Lesung offen_hell{Punkt{spiel, spiel, 0}};
const Lesung offen_schwarz{Punkt{0, 0, 0}};
const Lesung schwarzes_spiel_unter_bild{Punkt{bild, 0, bild}};  // Ladebild mit Pruefbild: wie xvfb_ohne

// Treibt die Wache bis zur ersten Probe: zwei verdaechtige Lesungen im Abstand einer Sekunde, dann
// versteckt und ein frisches Bild, dann offen gelesen.
void bis_zur_probe(Fensterbildwache& w, const Lesung& verdacht, double& t) {
    w.im_lauf(verdacht.daten(), 9, t);
    t += 1;
    w.im_lauf(verdacht.daten(), 9, t);
    ASSERT_EQ(w.stand(), Stand::versteckt);
    EXPECT_FALSE(w.zeigen_erlaubt());
    EXPECT_FALSE(w.probe_faellig(t + 0.1, true)) << "vor dem Beruhigen";
    t += 1;
    EXPECT_FALSE(w.probe_faellig(t, false)) << "ohne Bild des offenen Spiels";
    ASSERT_TRUE(w.probe_faellig(t, true));
    ASSERT_TRUE(w.probe_beginnen(offen_hell.daten(), 9, t));
    EXPECT_EQ(w.stand(), Stand::probe);
    EXPECT_TRUE(w.zeigen_erlaubt());
    EXPECT_FALSE(w.bilder_nehmen());
}

// Weiter bis "fort": zwei Proben ohne Fensterbild (Xvfb ohne Compositor); 't' ist danach der Beginn
// der Frist.
void bis_fort(Fensterbildwache& w, double& t) {
    bis_zur_probe(w, xvfb_ohne, t);
    w.in_probe(xvfb_ohne.daten(), 9, t);
    t += 2;
    ASSERT_TRUE(w.probe_beginnen(offen_hell.daten(), 9, t));
    w.in_probe(xvfb_ohne.daten(), 9, t);
    ASSERT_TRUE(w.fort());
}

}  // namespace

TEST(Fensterbildwache, CompositorEndetUndKommtZurueck) {
    for (const Lesung* ohne : {&xvfb_ohne, &xorg_ohne}) {
        SCOPED_TRACE(ohne == &xvfb_ohne ? "Xvfb" : "Xorg");
        Fensterbildwache w;
        double t = 10;
        w.im_lauf(mit_compositor.daten(), 9, t);
        EXPECT_EQ(w.stand(), Stand::laeuft);
        t += 1;
        bis_zur_probe(w, *ohne, t);
        // Erste Probe: fehlt. Noch keine Zeile: ein Spiel kann im falschen Augenblick schwarz werden.
        w.in_probe(ohne->daten(), 9, t + 0.1);
        EXPECT_EQ(w.stand(), Stand::versteckt);
        EXPECT_EQ(w.meldung_holen(), Meldung::keine);
        EXPECT_FALSE(w.fort());
        t += 1.2;
        ASSERT_TRUE(w.probe_faellig(t, true));
        ASSERT_TRUE(w.probe_beginnen(offen_hell.daten(), 9, t));
        w.in_probe(ohne->daten(), 9, t + 0.1);
        EXPECT_EQ(w.stand(), Stand::versteckt);
        EXPECT_EQ(w.meldung_holen(), Meldung::fort);
        EXPECT_EQ(w.meldung_holen(), Meldung::keine) << "einmal";
        const double fort_seit = t + 0.1;
        // Fort: seltener proben.
        t += 1.5;
        EXPECT_FALSE(w.probe_faellig(t, true));
        t += 2;
        ASSERT_TRUE(w.probe_faellig(t, true));
        ASSERT_TRUE(w.probe_beginnen(offen_hell.daten(), 9, t));
        // Die Ueberlagerung ist noch nicht auf dem Schirm: warten.
        w.in_probe(Lesung(Punkt{spiel, spiel, bild}).daten(), 9, t + 0.1);
        EXPECT_EQ(w.stand(), Stand::probe);
        // Der Compositor ist zurueck.
        w.in_probe(mit_compositor.daten(), 9, t + 0.2);
        EXPECT_EQ(w.stand(), Stand::laeuft);
        EXPECT_EQ(w.meldung_holen(), Meldung::wieder);
        EXPECT_FALSE(w.fort());
        EXPECT_FALSE(w.aufgeben(fort_seit + Fensterbildwache::frist + 1));
    }
}

TEST(Fensterbildwache, KommtKeinerInDerFristEndetDerLauf) {
    Fensterbildwache w;
    double t = 0;
    bis_fort(w, t);
    const double fort_seit = t;
    // Proben ohne Urteil aendern daran nichts; versteckt bleibt es.
    t += 3;
    ASSERT_TRUE(w.probe_beginnen(offen_hell.daten(), 9, t));
    w.in_probe(Lesung(Punkt{spiel, spiel, bild}).daten(), 9, t + Fensterbildwache::probe_hoechstens);
    EXPECT_EQ(w.stand(), Stand::versteckt);
    EXPECT_TRUE(w.fort());
    EXPECT_FALSE(w.aufgeben(fort_seit + Fensterbildwache::frist - 0.1));
    // Nach der Frist endet der Lauf erst mit einer Probe, die ihn noch immer fort sieht: solange
    // keine moeglich ist (OMSI minimiert, waehrend der Spieler den Compositor einschaltet), nicht.
    t = fort_seit + Fensterbildwache::frist + 60;
    EXPECT_FALSE(w.aufgeben(t));
    ASSERT_TRUE(w.probe_faellig(t, true));
    ASSERT_TRUE(w.probe_beginnen(offen_hell.daten(), 9, t));
    w.in_probe(xvfb_ohne.daten(), 9, t + 0.1);
    EXPECT_TRUE(w.aufgeben(t + 0.1));
}

// Zurueck nach der Frist, bevor eine Probe ihn fort sah: der Lauf geht weiter.
TEST(Fensterbildwache, NachDerFristZurueckOhneProbeDazwischen) {
    Fensterbildwache w;
    double t = 0;
    bis_fort(w, t);
    t += Fensterbildwache::frist + 10;
    EXPECT_FALSE(w.aufgeben(t));
    ASSERT_TRUE(w.probe_beginnen(offen_hell.daten(), 9, t));
    w.in_probe(mit_compositor.daten(), 9, t + 0.1);
    EXPECT_FALSE(w.fort());
    EXPECT_FALSE(w.aufgeben(t + 0.1));
}

// Das Spiel selbst: ein schwarzes Ladebild weckt den Verdacht und versteckt (am Anblick aendert das
// wenig), aber ohne helles offenes Spiel gibt es keine Probe und nie eine Zeile; ein Spiel, das in
// einer Probe schwarz flackert, macht noch kein "fort".
TEST(Fensterbildwache, DasSpielSelbstMachtKeinFort) {
    {
        SCOPED_TRACE("schwarzes Ladebild");
        Fensterbildwache w;
        double t = 0;
        w.im_lauf(schwarzes_spiel_unter_bild.daten(), 9, t);
        t += 1;
        w.im_lauf(schwarzes_spiel_unter_bild.daten(), 9, t);
        ASSERT_EQ(w.stand(), Stand::versteckt);
        for (int i = 0; i < 5; ++i) {
            t += 1;
            ASSERT_TRUE(w.probe_faellig(t, true));
            EXPECT_FALSE(w.probe_beginnen(offen_schwarz.daten(), 9, t));
        }
        // Das Spiel ist geladen: eine Probe, und der Compositor haelt.
        t += 1;
        ASSERT_TRUE(w.probe_beginnen(offen_hell.daten(), 9, t));
        w.in_probe(mit_compositor.daten(), 9, t + 0.1);
        EXPECT_EQ(w.stand(), Stand::laeuft);
        EXPECT_EQ(w.meldung_holen(), Meldung::keine);
        EXPECT_FALSE(w.aufgeben(t + 100));
    }
    {
        SCOPED_TRACE("flackert einmal in der Probe");
        Fensterbildwache w;
        double t = 0;
        bis_zur_probe(w, xvfb_ohne, t);
        w.in_probe(xvfb_ohne.daten(), 9, t);  // genau jetzt schwarz
        t += 1.5;
        ASSERT_TRUE(w.probe_beginnen(offen_hell.daten(), 9, t));
        w.in_probe(mit_compositor.daten(), 9, t);
        EXPECT_EQ(w.stand(), Stand::laeuft);
        // Der naechste Verdacht beginnt von vorn: ein frueheres "fehlt" zaehlt nicht mehr.
        bis_zur_probe(w, xvfb_ohne, t);
        w.in_probe(xvfb_ohne.daten(), 9, t);
        EXPECT_FALSE(w.fort());
        EXPECT_EQ(w.meldung_holen(), Meldung::keine);
    }
    {
        SCOPED_TRACE("offen nur ein heller Punkt, oder etwas liegt ueber dem Spiel");
        Fensterbildwache w;
        double t = 0;
        w.im_lauf(schwarzes_spiel_unter_bild.daten(), 9, t);
        w.im_lauf(schwarzes_spiel_unter_bild.daten(), 9, t + 1);
        t += 2;
        Lesung ein_heller = offen_schwarz;
        ein_heller.punkte[4] = Punkt{spiel, spiel, 0};
        EXPECT_FALSE(w.probe_beginnen(ein_heller.daten(), 9, t));
        Lesung zwei_helle = ein_heller;
        zwei_helle.punkte[0] = Punkt{spiel, spiel, 0};
        Lesung bedeckt = zwei_helle;
        bedeckt.punkte[8] = Punkt{0x00808080, 0, 0};  // ein fremdes Fenster liegt dort offen darueber
        t += 1;
        EXPECT_FALSE(w.probe_beginnen(bedeckt.daten(), 9, t));
        t += 1;
        EXPECT_TRUE(w.probe_beginnen(zwei_helle.daten(), 9, t));
    }
    {
        SCOPED_TRACE("eine verdaechtige Lesung allein");
        Fensterbildwache w;
        w.im_lauf(xvfb_ohne.daten(), 9, 0);
        w.im_lauf(mit_compositor.daten(), 9, 1);
        w.im_lauf(xvfb_ohne.daten(), 9, 2);
        EXPECT_EQ(w.stand(), Stand::laeuft);
    }
}

// Unter XWayland liest der Schirm immer schwarz, das Spiel aber richtig (XWayland haelt jedes
// Fensterbild). Ein dunkles Spiel sieht dann aus wie Xvfb ohne Compositor; offen liest der Schirm
// auch am hellen Spiel schwarz, und die Wache zeigt wieder und schweigt von da an.
TEST(Fensterbildwache, SchirmLiestSchwarzUnterXWayland) {
    const Lesung dunkel{Punkt{0, 0, 0x00020202}};
    const Lesung offen_xwayland{Punkt{0, spiel, 0}};
    Fensterbildwache w;
    double t = 0;
    w.im_lauf(dunkel.daten(), 9, t);
    w.im_lauf(dunkel.daten(), 9, t + 1);
    ASSERT_EQ(w.stand(), Stand::versteckt);
    t += 2;
    ASSERT_TRUE(w.probe_faellig(t, true));
    EXPECT_FALSE(w.probe_beginnen(offen_xwayland.daten(), 9, t));
    EXPECT_EQ(w.stand(), Stand::laeuft);
    EXPECT_TRUE(w.zeigen_erlaubt());
    for (int i = 1; i < 100; ++i) w.im_lauf(dunkel.daten(), 9, t + i);
    EXPECT_EQ(w.stand(), Stand::laeuft);
    EXPECT_EQ(w.meldung_holen(), Meldung::keine);
}

// Aendert die Kette das Bild kaum, liest sich das Spiel mit Compositor wie ihr eigenes Bild: die
// Probe bleibt ohne Urteil, das Bild kommt wieder, und eine Weile weckt das keinen Verdacht mehr.
TEST(Fensterbildwache, ProbeOhneUrteilZeigtWiederUndRuhtEineWeile) {
    const Lesung gleich{Punkt{spiel, spiel, spiel}};
    Fensterbildwache w;
    double t = 0;
    bis_zur_probe(w, gleich, t);
    w.in_probe(gleich.daten(), 9, t + 0.1);
    EXPECT_EQ(w.stand(), Stand::probe);
    w.in_probe(gleich.daten(), 9, t + Fensterbildwache::probe_hoechstens);
    EXPECT_EQ(w.stand(), Stand::laeuft);
    for (int i = 1; i < 8; ++i) w.im_lauf(gleich.daten(), 9, t + Fensterbildwache::probe_hoechstens + i);
    EXPECT_EQ(w.stand(), Stand::laeuft);
    t += Fensterbildwache::probe_hoechstens + Fensterbildwache::ruhe_nach_unentschieden;
    w.im_lauf(gleich.daten(), 9, t);
    w.im_lauf(gleich.daten(), 9, t + 1);
    EXPECT_EQ(w.stand(), Stand::versteckt);
    EXPECT_EQ(w.meldung_holen(), Meldung::keine);
}

// Die Aufnahme sagt selbst, dass die Fensterbilder fehlen (ihre Probe vor dem ersten Bild): sofort
// fort mit Frist, ohne eigene Proben und ohne eigene Zeile (die zur Bildsperre sagt der Ablauf);
// sagt sie wieder gehalten, weiter.
TEST(Fensterbildwache, AufnahmeMeldetOhneFensterbilder) {
    Fensterbildwache w;
    w.aufnahme_meldet(false, 0);
    w.aufnahme_meldet(true, 1);
    EXPECT_EQ(w.stand(), Stand::versteckt);
    EXPECT_TRUE(w.fort());
    w.aufnahme_meldet(true, 2);
    EXPECT_FALSE(w.probe_faellig(10, true));
    EXPECT_FALSE(w.aufgeben(1 + Fensterbildwache::frist - 0.1));
    EXPECT_TRUE(w.aufgeben(1 + Fensterbildwache::frist));
    w.aufnahme_meldet(false, 12);
    EXPECT_EQ(w.stand(), Stand::laeuft);
    EXPECT_FALSE(w.fort());
    EXPECT_EQ(w.meldung_holen(), Meldung::keine);
    EXPECT_FALSE(w.aufgeben(100));
}
