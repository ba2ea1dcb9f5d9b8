// Nie still nichts: haelt die Aufnahme ihre Bilder laenger als die Frist zurueck, sagt eine Zeile
// warum, der Bericht "zurueckgehalten" statt "versteckt", und ein Lauf ohne ein einziges gezeigtes
// Bild sagt das an seinem Ende. Die Frist wird nicht abgewartet: der Test legt den Beginn der
// Sperre zurueck, wie die Uhr es nach einigen Sekunden taete.
#include <gtest/gtest.h>

#include <string>

#include "ablauf/ablauf.h"
#include "plattform/aufnahme.h"
#include "plattform/ersatz/aufnahme/stand.h"
#include "plattform/fenster.h"
#include "tests/ablauf/lauf.h"

using plattform::Bildsperre;

namespace {

class SperreTest : public ::testing::Test {
protected:
    void SetUp() override { lauf::zuruecksetzen(); }
    void TearDown() override { lauf::zuruecksetzen(); }
};

std::size_t anzahl(const std::string& aus, const std::string& teil) {
    std::size_t n = 0;
    for (std::size_t p = aus.find(teil); p != std::string::npos; p = aus.find(teil, p + 1)) ++n;
    return n;
}

bool ueberlagerung_sichtbar(const Ablauf& a) {
    return a.ueberlagerung.fenster && plattform::fenster_sichtbar(a.ueberlagerung.fenster);
}

TEST_F(SperreTest, ZurueckgehalteneBilderSagenWarumUndDasEndeDesSperrens) {
    struct Fall {
        Bildsperre sperre;
        const char* grund;
        const char* kurz;
    };
    const Fall faelle[] = {
        {Bildsperre::ungeklaert, "noch nicht geklaert, ob das Bild von OMSI", "zurueckgehalten (ungeklaert)"},
        {Bildsperre::ohne_fensterbilder, "kein Compositor haelt das Bild von OMSI",
         "zurueckgehalten (ohne Fensterbilder)"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.kurz);
        lauf::zuruecksetzen();
        plattform::ersatz::aufnahmestand().bildsperre = f.sperre;
        const plattform::Fenstergriff omsi = lauf::omsi_anlegen({100, 100, 420, 340});
        Ablauf a;
        ASSERT_TRUE(a.starten(omsi, lauf::pruefbild_einstellungen())) << a.fehler;
        // Vor der Frist: keine Zeile, der Bericht sagt nur versteckt.
        std::string aus = lauf::mitschreiben([&] {
            for (int i = 0; i < 20; ++i) ASSERT_TRUE(a.schritt(8)) << a.ende;
            a.berichten();
        });
        EXPECT_EQ(anzahl(aus, "Bild: seit"), 0u) << aus;
        EXPECT_NE(aus.find(", versteckt\n"), std::string::npos) << aus;
        EXPECT_FALSE(ueberlagerung_sichtbar(a));

        // Nach der Frist: genau eine Zeile mit Grund und Rat, auch ueber viele Schritte.
        a.sperre_seit -= Ablauf::sperre_frist + 1.0;
        aus = lauf::mitschreiben([&] {
            for (int i = 0; i < 20; ++i) ASSERT_TRUE(a.schritt(8)) << a.ende;
            a.berichten();
        });
        EXPECT_EQ(anzahl(aus, "Bild: seit "), 1u) << aus;
        EXPECT_NE(aus.find(std::string(" s kein verbessertes Bild zu sehen - ") + f.grund), std::string::npos) << aus;
        EXPECT_NE(aus.find(". Abhilfe: "), std::string::npos) << aus;
        EXPECT_NE(aus.find(std::string(", ") + f.kurz + "\n"), std::string::npos) << aus;
        EXPECT_EQ(aus.find(", versteckt\n"), std::string::npos) << aus;

        // Die Sperre faellt: das Bild kommt, eine Zeile sagt es, der Bericht sagt sichtbar.
        plattform::ersatz::aufnahmestand().bildsperre = Bildsperre::keine;
        aus = lauf::mitschreiben([&] {
            EXPECT_TRUE(lauf::laufen_bis(a, [&] { return ueberlagerung_sichtbar(a); })) << a.ende;
            a.schritt(8);
            a.berichten();
            a.beenden();
        });
        EXPECT_EQ(anzahl(aus, "Bild: das verbesserte Bild ist jetzt zu sehen (nach "), 1u) << aus;
        EXPECT_NE(aus.find(", sichtbar\n"), std::string::npos) << aus;
        EXPECT_EQ(anzahl(aus, "nie ein verbessertes Bild"), 0u) << aus;
    }
}

// Ein Lauf, der endet, ohne je ein Bild gezeigt zu haben, sagt es einmal; einer mit Bild nie, und
// ein Start, der scheitert, hat seine eigene Zeile.
TEST_F(SperreTest, EinLaufOhneBildSagtEsAmEnde) {
    for (const bool sperre : {true, false}) {
        SCOPED_TRACE(sperre ? "Sperre bis zum Ende" : "Bild gezeigt");
        lauf::zuruecksetzen();
        plattform::ersatz::aufnahmestand().bildsperre = sperre ? Bildsperre::ungeklaert : Bildsperre::keine;
        const plattform::Fenstergriff omsi = lauf::omsi_anlegen({100, 100, 420, 340});
        const std::string aus = lauf::mitschreiben([&] {
            Ablauf a;
            ASSERT_TRUE(a.starten(omsi, lauf::pruefbild_einstellungen())) << a.fehler;
            if (sperre) {
                for (int i = 0; i < 20; ++i) ASSERT_TRUE(a.schritt(8)) << a.ende;
            } else {
                ASSERT_TRUE(lauf::laufen_bis(a, [&] { return a.bilder_gezeigt > 0; })) << a.ende;
            }
            a.beenden();
            a.beenden();  // der Zerstoerer beendet noch einmal
        });
        EXPECT_EQ(anzahl(aus, "Bild: in diesem Lauf war nie ein verbessertes Bild zu sehen - noch nicht geklaert"),
                  sperre ? 1u : 0u)
            << aus;
    }
    Ablauf nie_gestartet;
    const std::string aus = lauf::mitschreiben([&] { nie_gestartet.beenden(); });
    EXPECT_EQ(aus.find("nie ein verbessertes Bild"), std::string::npos) << aus;
}

// Ohne Sperre, aber ohne ein Bild der Aufnahme (OMSI minimiert vom Start an): auch dann eine Zeile.
TEST_F(SperreTest, OhneBildDerAufnahmeAuchOhneSperre) {
    const plattform::Fenstergriff omsi = lauf::omsi_anlegen({100, 100, 420, 340});
    plattform::fenster_zeigen(omsi, plattform::zeigen::minimieren);
    ASSERT_TRUE(plattform::fenster_minimiert(omsi));
    Ablauf a;
    ASSERT_TRUE(a.starten(omsi, lauf::pruefbild_einstellungen())) << a.fehler;
    a.sperre_seit -= Ablauf::sperre_frist + 1.0;
    const std::string aus = lauf::mitschreiben([&] {
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(a.schritt(8)) << a.ende;
        a.berichten();
    });
    EXPECT_EQ(anzahl(aus, "kein verbessertes Bild zu sehen - die Aufnahme liefert kein Bild von OMSI."), 1u) << aus;
    EXPECT_NE(aus.find(", zurueckgehalten (kein Bild der Aufnahme)\n"), std::string::npos) << aus;
    a.beenden();
}

}  // namespace
