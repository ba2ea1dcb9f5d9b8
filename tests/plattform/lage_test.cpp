// Der Lagedurchgang der Ueberlagerung mit einer echten Ueberlagerung ueber einem Spielfenster
// des Tests, auf beiden Plattformen: was er meldet, wo die Ueberlagerung danach in der
// Z-Ordnung und in welcher Schicht sie liegt, und was auf dem Schirm zu sehen ist. Unter Wine
// koennen Fenster anderer Tests auf demselben Schirm liegen; geprueft werden Beziehungen zu
// den eigenen Fenstern.
#include <gtest/gtest.h>

#include <string>

#include "grafik/ueberlagerung.h"
#include "plattform/fenster.h"
#include "protokoll/fehlertext.h"
#include "selbsttest/probebild.h"
#include "tests/plattform/fenster_anlage.h"
#include "tests/plattform/grab.h"
#include "tests/plattform/grafik_anlage.h"
#include "tests/plattform/hilfen.h"

using namespace plattform;

namespace {

constexpr const char16_t* spielklasse = u"KranichTestLageSpiel";
constexpr const char16_t* drittklasse = u"KranichTestLageDritt";

// 0.1, 0.8, 0.9 in UNORM: 26, 204, 230; kommt im Probebild nicht vor.
constexpr float bildfarbe[4] = {0.1f, 0.8f, 0.9f, 1.0f};
constexpr std::uint32_t bildfarbe_schirm = 0x001ACCE6u;

bool immer_oben(Fenstergriff f) { return (fenster_exstil(f) & exstil::immer_oben) != 0; }

class Lage : public testing::Test {
protected:
    static void SetUpTestSuite() {
        klasse_anmelden({spielklasse, probebild_fensterfunktion, 0, true});
        klasse_anmelden({drittklasse, probebild_fensterfunktion, 0, true});
    }

    void SetUp() override {
        ASSERT_TRUE(hilfe::grafik_anlegen(grafik_));
        // Zuerst das Spiel, dann die Ueberlagerung, wie im Programm.
        Rechteck r{0, 0, 480, 300};
        aussenrechteck_berechnen(r, stil::ueberlappt, 0);
        spiel_ = probefenster::anlegen(spielklasse, {200 + r.links, 150 + r.oben, 200 + r.rechts, 150 + r.unten},
                                       stil::ueberlappt, 0, true, u"Kranich Lagetest");
        ASSERT_NE(spiel_, 0u);
        std::string text;
        ASSERT_TRUE(u_.anlegen(grafik_.geraet.get(), grafik_.fabrik.get(), text)) << text;
        ASSERT_TRUE(u_.puffer_anpassen(480, 300, text)) << text;
        hilfe::pumpen(0.05);
    }

    void TearDown() override {
        u_.freigeben();
        for (Fenstergriff f : {dritt_, spiel_})
            if (f && fenster_gibt_es(f)) fenster_zerstoeren(f);
        hilfe::pumpen(0.02);
    }

    // Die Innenflaeche des Spiels auf dem Schirm; leer, wenn es keine hat (minimiert).
    Rechteck innen() const {
        Rechteck k;
        Punkt p;
        if (!klientrechteck(spiel_, k) || !klient_zu_schirm(spiel_, p)) return {};
        return {p.x, p.y, p.x + k.breite(), p.y + k.hoehe()};
    }

    // Ein Durchgang, wie die Schleife ihn macht, nachdem ein Bild gezeigt wurde.
    LageErgebnis durchgang() {
        const Rechteck ziel = innen();
        std::uint32_t verhuellt = 0;
        const bool anzeigen = !ziel.leer() && fenster_sichtbar(spiel_) && !fenster_minimiert(spiel_) &&
                              (!gelungen(verhuellung(spiel_, verhuellt)) || verhuellt == 0);
        const LageErgebnis r = u_.lage_nachfuehren(spiel_, ziel, anzeigen);
        hilfe::pumpen(0.03);
        return r;
    }

    // Die Ueberlagerung liegt sichtbar auf der Innenflaeche, direkt ueber dem Spiel, in seiner Schicht.
    void steht_richtig(const char* wo) const {
        SCOPED_TRACE(wo);
        EXPECT_TRUE(fenster_sichtbar(u_.fenster));
        Rechteck r;
        EXPECT_TRUE(fensterrechteck(u_.fenster, r));
        EXPECT_EQ(r, innen());
        EXPECT_EQ(fenster_darueber(spiel_), u_.fenster);
        EXPECT_EQ(immer_oben(u_.fenster), immer_oben(spiel_));
    }

    // Wie ein Klick ins Spiel: aktiviert und oben in seiner Schicht. (SetForegroundWindow hebt
    // das Fenster unter Wine nicht an; ob es vorn ist, entscheidet unter Windows die Vordergrundsperre.)
    void spiel_aktivieren() const {
        ASSERT_TRUE(fenster_setzen(spiel_, einfuegen_oben, 0, 0, 0, 0, lage::ohne_ort | lage::ohne_groesse));
    }

    // Ein drittes Fenster mit dem Probebild ueber der rechten unteren Ecke der Innenflaeche.
    Fenstergriff dritt_anlegen() {
        const Rechteck i = innen();
        dritt_ = probefenster::anlegen(drittklasse, {i.rechts - 120, i.unten - 80, i.rechts + 40, i.unten + 40},
                                       stil::aufklapp, 0, true);
        return dritt_;
    }

    // Zeigt ein geleertes Bild, bis es auf dem Schirm steht, und gibt die vier Ecken der
    // Innenflaeche zurueck, wie der Schirm sie zeigt (oben links, oben rechts, unten links,
    // unten rechts), dazu einen Punkt der Titelleiste knapp ueber der Innenflaeche.
    struct Ecken {
        std::uint32_t punkt[4] = {};
        std::uint32_t titel = 0;
        bool gegriffen = false;
    };
    Ecken bild_zeigen_und_greifen(bool unten_rechts_verdeckt) {
        const Rechteck i = innen();
        const Rechteck bereich{i.links, i.oben - 4, i.rechts, i.unten};
        Ecken e;
        hilfe::Schirmbild s;
        const double ende = sekunden() + 10;
        do {
            grafik_.kontext->ziel_leeren(u_.ziel.get(), bildfarbe);
            u_.zeigen();
            hilfe::pumpen(0.03);
            if (!hilfe::schirm_greifen(bereich, s)) continue;
            e.gegriffen = true;
            const std::int32_t b = i.breite(), h = i.hoehe();
            e.punkt[0] = s.bei(1, 4 + 1);
            e.punkt[1] = s.bei(b - 2, 4 + 1);
            e.punkt[2] = s.bei(1, 4 + h - 2);
            e.punkt[3] = s.bei(b - 2, 4 + h - 2);
            e.titel = s.bei(b / 2, 1);
            // Die freien Ecken zeigen das Bild, sobald der Schirm es hat.
            if (hilfe::nah(e.punkt[0], bildfarbe_schirm) && hilfe::nah(e.punkt[1], bildfarbe_schirm) &&
                hilfe::nah(e.punkt[2], bildfarbe_schirm) &&
                (unten_rechts_verdeckt || hilfe::nah(e.punkt[3], bildfarbe_schirm)))
                break;
        } while (sekunden() < ende);
        hilfe::ablegen(s, "lage");
        return e;
    }

    hilfe::Grafik grafik_;
    Ueberlagerung u_;
    Fenstergriff spiel_ = 0, dritt_ = 0;
};

// Erste Platzierung, danach Ruhe; das Bild deckt genau die Innenflaeche.
TEST_F(Lage, ErstePlatzierungDecktDieInnenflaeche) {
    // Das Spiel ist vorn (der Nutzer spielt), die versteckte Ueberlagerung liegt darueber.
    spiel_aktivieren();
    ASSERT_FALSE(fenster_sichtbar(u_.fenster));

    LageErgebnis r = durchgang();
    EXPECT_EQ(r.aenderungen, lage_bit::gezeigt | lage_bit::verschoben);
    EXPECT_FALSE(r.omsi_immer_oben);
    steht_richtig("erste Platzierung");
    EXPECT_NE(vordergrundfenster(), u_.fenster) << "die Ueberlagerung wird nie aktiv";

    r = durchgang();
    EXPECT_EQ(r.aenderungen, 0u) << "stimmt alles, aendert der Durchgang nichts";
    steht_richtig("zweiter Durchgang");

    if (!hilfe::frei_sichtbar(spiel_)) GTEST_SKIP() << "ein anderes Programm verdeckt das Spiel";
    const Ecken e = bild_zeigen_und_greifen(false);
    ASSERT_TRUE(e.gegriffen);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(hilfe::nah(e.punkt[k], bildfarbe_schirm)) << k << std::hex << " " << e.punkt[k];
    EXPECT_FALSE(hilfe::nah(e.titel, bildfarbe_schirm)) << "die Titelleiste bleibt frei";
}

// Das Spiel wird aktiviert, ein drittes Fenster schiebt sich dazwischen, die Ueberlagerung
// rutscht unter das Spiel: jedes Mal kommt sie direkt ueber das Spiel zurueck.
TEST_F(Lage, ReihenfolgeKorrigiert) {
    durchgang();
    steht_richtig("Anfang");

    // Aktiviert kommt das Spiel nach oben in seiner Schicht, ueber das Bild.
    spiel_aktivieren();
    ASSERT_NE(fenster_darueber(spiel_), u_.fenster);
    const Fenstergriff vorn = vordergrundfenster();
    LageErgebnis r = durchgang();
    EXPECT_EQ(r.aenderungen, lage_bit::reihenfolge);
    EXPECT_TRUE(r.omsi_ueber_bild);
    steht_richtig("nach der Aktivierung");
    EXPECT_EQ(vordergrundfenster(), vorn) << "der Durchgang aktiviert nichts";

    // Ein drittes Fenster zwischen Bild und Spiel: es bleibt ueber dem Bild, das Bild kommt
    // direkt ueber das Spiel.
    const Fenstergriff dritt = dritt_anlegen();
    ASSERT_TRUE(
        fenster_setzen(dritt, u_.fenster, 0, 0, 0, 0, lage::ohne_ort | lage::ohne_groesse | lage::ohne_aktivieren));
    ASSERT_EQ(fenster_darueber(spiel_), dritt);
    r = durchgang();
    EXPECT_EQ(r.aenderungen, lage_bit::reihenfolge);
    EXPECT_FALSE(r.omsi_ueber_bild);
    EXPECT_STREQ(r.darueber_klasse, "KranichTestLageDritt");
    EXPECT_EQ(r.darueber_prozess, hilfe::eigene_kennung());
    steht_richtig("nach dem dritten Fenster");
    EXPECT_EQ(fenster_darueber(u_.fenster), dritt);

    if (hilfe::frei_sichtbar(dritt)) {
        const Ecken e = bild_zeigen_und_greifen(true);
        ASSERT_TRUE(e.gegriffen);
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(hilfe::nah(e.punkt[k], bildfarbe_schirm)) << k << std::hex << " " << e.punkt[k];
        EXPECT_FALSE(hilfe::nah(e.punkt[3], bildfarbe_schirm)) << "das dritte Fenster liegt ueber dem Bild";
    }

    // Die Ueberlagerung sichtbar am richtigen Platz, aber unter dem Spiel.
    ASSERT_TRUE(fenster_setzen(u_.fenster, einfuegen_unten, 0, 0, 0, 0,
                               lage::ohne_ort | lage::ohne_groesse | lage::ohne_aktivieren));
    ASSERT_NE(fenster_darueber(spiel_), u_.fenster);
    r = durchgang();
    EXPECT_EQ(r.aenderungen, lage_bit::reihenfolge);
    EXPECT_TRUE(r.omsi_ueber_bild);
    EXPECT_STREQ(r.darueber_klasse, "KranichTestLageDritt");
    steht_richtig("nach ganz unten");
    EXPECT_EQ(durchgang().aenderungen, 0u);
}

// Das Spiel wechselt nach "immer oben" und zurueck: die Ueberlagerung wechselt im selben
// Durchgang mit und liegt wieder direkt darueber.
TEST_F(Lage, SchichtFolgtDemSpiel) {
    const Fenstergriff dritt = dritt_anlegen();
    durchgang();
    steht_richtig("Anfang");
    ASSERT_EQ(fenster_darueber(u_.fenster), dritt);

    ASSERT_TRUE(fenster_setzen(spiel_, einfuegen_immer_oben, 0, 0, 0, 0,
                               lage::ohne_ort | lage::ohne_groesse | lage::ohne_aktivieren));
    LageErgebnis r = durchgang();
    EXPECT_EQ(r.aenderungen, lage_bit::schicht | lage_bit::reihenfolge);
    EXPECT_TRUE(r.omsi_immer_oben);
    EXPECT_TRUE(r.omsi_ueber_bild);
    steht_richtig("immer oben");
    EXPECT_TRUE(immer_oben(u_.fenster));
    EXPECT_FALSE(immer_oben(dritt));
    EXPECT_EQ(durchgang().aenderungen, 0u);

    // Das normale dritte Fenster liegt jetzt unter Spiel und Bild.
    if (hilfe::frei_sichtbar(spiel_)) {
        const Ecken e = bild_zeigen_und_greifen(false);
        ASSERT_TRUE(e.gegriffen);
        for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(hilfe::nah(e.punkt[k], bildfarbe_schirm)) << k << std::hex << " " << e.punkt[k];
    }

    ASSERT_TRUE(fenster_setzen(spiel_, einfuegen_nicht_immer_oben, 0, 0, 0, 0,
                               lage::ohne_ort | lage::ohne_groesse | lage::ohne_aktivieren));
    ASSERT_FALSE(immer_oben(spiel_));
    r = durchgang();
    EXPECT_EQ(r.aenderungen, lage_bit::schicht);
    EXPECT_FALSE(r.omsi_immer_oben);
    steht_richtig("wieder normal");
    EXPECT_FALSE(immer_oben(u_.fenster));
    EXPECT_EQ(durchgang().aenderungen, 0u);
}

// Minimiert oder unsichtbar: einmal versteckt, dann in Ruhe gelassen; wieder da, wird die
// Ueberlagerung gezeigt. Stimmt der Platz und fehlt nur die Sichtbarkeit, wird sie an Ort und
// Stelle gezeigt, ohne die Reihenfolge zu aendern.
TEST_F(Lage, VerstecktUndWiederGezeigt) {
    durchgang();
    steht_richtig("Anfang");

    struct Fall {
        const char* name;
        int weg, zurueck;
    };
    const Fall faelle[] = {
        {"minimiert", zeigen::minimieren, zeigen::wiederherstellen},
        {"unsichtbar", zeigen::verstecken, zeigen::ohne_aktivieren},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        fenster_zeigen(spiel_, f.weg);
        hilfe::pumpen(0.05);
        EXPECT_EQ(durchgang().aenderungen, lage_bit::versteckt);
        EXPECT_FALSE(fenster_sichtbar(u_.fenster));
        EXPECT_EQ(durchgang().aenderungen, 0u);
        EXPECT_EQ(durchgang().aenderungen, 0u);
        EXPECT_FALSE(fenster_sichtbar(u_.fenster));

        fenster_zeigen(spiel_, f.zurueck);
        hilfe::pumpen(0.05);
        EXPECT_EQ(durchgang().aenderungen, lage_bit::gezeigt);
        steht_richtig(f.name);
        EXPECT_EQ(durchgang().aenderungen, 0u);
    }

    // Platz und Reihenfolge stimmen, ein drittes Fenster liegt direkt ueber dem Bild; nur die
    // Sichtbarkeit fehlt. Gezeigt wird an Ort und Stelle: das dritte Fenster bleibt darueber.
    const Fenstergriff dritt = dritt_anlegen();
    // Neu angelegt liegt es oben in der Schicht, also direkt ueber dem Bild.
    ASSERT_EQ(fenster_darueber(u_.fenster), dritt);
    // Versteckt ohne die Reihenfolge anzuruehren (ShowWindow(SW_HIDE) legt unter Wine das
    // Fenster nach oben).
    ASSERT_TRUE(fenster_setzen(u_.fenster, 0, 0, 0, 0, 0,
                               lage::verstecken | lage::ohne_reihenfolge | lage::ohne_aktivieren | lage::ohne_ort |
                                   lage::ohne_groesse));
    ASSERT_EQ(fenster_darueber(spiel_), u_.fenster);
    const LageErgebnis r = durchgang();
    EXPECT_EQ(r.aenderungen, lage_bit::gezeigt);
    steht_richtig("nur versteckt");
    EXPECT_EQ(fenster_darueber(u_.fenster), dritt) << "ohne Aenderung der Reihenfolge";
}

}  // namespace
