// Die Lage der Ueberlagerung waehrend eines echten Laufs: direkt ueber OMSI in OMSIs Schicht,
// auch wenn OMSI aktiviert wird, die Schicht wechselt oder ein drittes Fenster dazwischen kommt;
// versteckt, solange OMSI nicht zu sehen ist.
#include <gtest/gtest.h>

#include <string>

#include "ablauf/ablauf.h"
#include "plattform/ersatz/angebot.h"
#include "plattform/ersatz/desktop/bedienung.h"
#include "plattform/ersatz/gpu/grafikangebot.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/fenster.h"
#include "tests/ablauf/lauf.h"

using namespace plattform;

namespace {

constexpr Rechteck klient{200, 150, 520, 350};

class LageTest : public ::testing::Test {
protected:
    void SetUp() override {
        lauf::zuruecksetzen();
        omsi = lauf::omsi_anlegen(klient);
        ASSERT_TRUE(a.starten(omsi, lauf::pruefbild_einstellungen())) << a.fehler;
        ASSERT_TRUE(lauf::laufen_bis(a, [&] { return fenster_sichtbar(a.ueberlagerung.fenster); })) << a.ende;
        ueber = a.ueberlagerung.fenster;
    }
    void TearDown() override {
        a.beenden();
        lauf::zuruecksetzen();
    }
    // Ein paar Durchgaenge; was dabei ins Protokoll ging.
    std::string durchgaenge(int n = 3) {
        return lauf::mitschreiben([&] {
            for (int i = 0; i < n; ++i) EXPECT_TRUE(a.schritt(1)) << a.ende;
        });
    }
    void liegt_direkt_ueber_omsi() {
        EXPECT_TRUE(fenster_sichtbar(ueber));
        EXPECT_EQ(fenster_darueber(omsi), ueber);
        EXPECT_EQ(fenster_exstil(ueber) & exstil::immer_oben, fenster_exstil(omsi) & exstil::immer_oben);
        Rechteck r;
        EXPECT_TRUE(fensterrechteck(ueber, r));
        Rechteck innen;
        EXPECT_TRUE(a.innenflaeche(innen));
        EXPECT_EQ(r, innen);
    }

    Ablauf a;
    Fenstergriff omsi = 0, ueber = 0;
};

TEST_F(LageTest, KlickAufOmsiUndAktivierenHolenDieUeberlagerungWiederDarueber) {
    liegt_direkt_ueber_omsi();
    // Der Klick geht durch die Ueberlagerung an OMSI, das damit oben in seiner Schicht liegt.
    EXPECT_EQ(ersatz::klicken({klient.links + 10, klient.oben + 10}), omsi);
    EXPECT_EQ(vordergrundfenster(), omsi);
    EXPECT_EQ(fenster_darueber(omsi), 0u);
    std::string aus = durchgaenge();
    EXPECT_EQ(aus, "Lage: Reihenfolge korrigiert  - OMSI lag UEBER dem Bild (darueber: nichts)\n");
    liegt_direkt_ueber_omsi();
    EXPECT_EQ(a.zeitraum.reihenfolge, 1);
    EXPECT_EQ(a.zeitraum.omsi_ueber_bild, 1);
}

TEST_F(LageTest, DrittesFensterDazwischen) {
    const Fenstergriff fremd = lauf::omsi_anlegen({300, 200, 400, 300});
    ASSERT_TRUE(ersatz::fenster_prozess_setzen(fremd, 4711));
    // Direkt unter die Ueberlagerung, also zwischen sie und OMSI.
    ASSERT_TRUE(fenster_setzen(fremd, ueber, 0, 0, 0, 0, lage::ohne_groesse | lage::ohne_ort | lage::ohne_aktivieren));
    ASSERT_EQ(fenster_darueber(omsi), fremd);
    EXPECT_EQ(durchgaenge(), "Lage: Reihenfolge korrigiert  - dazwischen lag KranichTestOmsi (anderes Programm)\n");
    liegt_direkt_ueber_omsi();
    EXPECT_EQ(a.zeitraum.omsi_ueber_bild, 0);
    // Das fremde Fenster bleibt ueber beiden (wie ein Dialog), auch auf dem Schirm.
    EXPECT_EQ(fenster_darueber(ueber), fremd);
    EXPECT_EQ(lauf::schirm(klient).bei(350, 250), 0x00FAC800u);  // sein Eckfleck
}

TEST_F(LageTest, OmsiWechseltDieSchichtUndDieUeberlagerungFolgt) {
    ASSERT_TRUE(fenster_setzen(omsi, einfuegen_immer_oben, 0, 0, 0, 0,
                               lage::ohne_groesse | lage::ohne_ort | lage::ohne_aktivieren));
    std::string aus = durchgaenge();
    EXPECT_NE(aus.find("Lage: OMSI ist jetzt immer oben (TopMost).\n"), std::string::npos) << aus;
    EXPECT_NE(aus.find("Lage: Schicht gewechselt Reihenfolge korrigiert [OMSI immer oben] - OMSI lag UEBER dem Bild "
                       "(darueber: nichts)\n"),
              std::string::npos)
        << aus;
    EXPECT_NE(fenster_exstil(ueber) & exstil::immer_oben, 0u);
    liegt_direkt_ueber_omsi();

    ASSERT_TRUE(fenster_setzen(omsi, einfuegen_nicht_immer_oben, 0, 0, 0, 0,
                               lage::ohne_groesse | lage::ohne_ort | lage::ohne_aktivieren));
    aus = durchgaenge();
    EXPECT_NE(aus.find("Lage: OMSI ist jetzt nicht mehr immer oben.\n"), std::string::npos) << aus;
    EXPECT_EQ(fenster_exstil(ueber) & exstil::immer_oben, 0u);
    liegt_direkt_ueber_omsi();
    EXPECT_EQ(a.zeitraum.schicht, 2);
}

TEST_F(LageTest, VerstecktWennOmsiNichtZuSehenIst) {
    const struct {
        const char* fall;
        void (*weg)(Fenstergriff);
        void (*zurueck)(Fenstergriff);
    } faelle[] = {
        {"minimiert", [](Fenstergriff f) { fenster_zeigen(f, zeigen::minimieren); },
         [](Fenstergriff f) { fenster_zeigen(f, zeigen::wiederherstellen); }},
        {"verhuellt", [](Fenstergriff f) { ersatz::fenster_verhuellen(f, true); },
         [](Fenstergriff f) { ersatz::fenster_verhuellen(f, false); }},
        {"unsichtbar", [](Fenstergriff f) { fenster_zeigen(f, zeigen::verstecken); },
         [](Fenstergriff f) { fenster_zeigen(f, zeigen::ohne_aktivieren); }},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.fall);
        a.zeitraum = {};
        f.weg(omsi);
        const std::string aus = durchgaenge(5);
        // Einmal versteckt, dann in Ruhe gelassen. (Ein spaetes Bild aus der Zeit davor darf noch
        // eine Bildgroesse melden; das ist nicht Sache der Lage.)
        const auto zeile = aus.find("Lage: versteckt \n");
        EXPECT_NE(zeile, std::string::npos) << aus;
        EXPECT_EQ(aus.find("Lage: ", zeile + 1), std::string::npos) << aus;
        EXPECT_EQ(a.zeitraum.versteckt, 1);
        EXPECT_FALSE(fenster_sichtbar(ueber));
        f.zurueck(omsi);
        durchgaenge();
        EXPECT_EQ(a.zeitraum.gezeigt, 1);
        liegt_direkt_ueber_omsi();
    }
}

// Ein Fenster eines anderen Programms liegt ueber der Ueberlagerung (wie ein Dialog). Folgt die
// Ueberlagerung OMSI an einen neuen Ort, bleibt die Reihenfolge, wie sie ist.
TEST_F(LageTest, VerschiebenAendertDieReihenfolgeNicht) {
    const Fenstergriff fremd = lauf::omsi_anlegen({600, 400, 700, 500});
    ASSERT_TRUE(ersatz::fenster_prozess_setzen(fremd, 4711));
    ASSERT_EQ(fenster_darueber(ueber), fremd);
    liegt_direkt_ueber_omsi();
    lauf::klient_setzen(omsi, {klient.links + 30, klient.oben + 20, klient.rechts + 30, klient.unten + 20});
    EXPECT_EQ(durchgaenge(), "Lage: verschoben \n");
    liegt_direkt_ueber_omsi();
    EXPECT_EQ(fenster_darueber(ueber), fremd);
}

// Direkt ueber OMSI liegt ein Fenster der anderen Schicht (immer oben): OMSI ist oben in seiner
// Schicht, und die Ueberlagerung kommt dorthin, direkt ueber OMSI, unter das fremde Fenster.
TEST_F(LageTest, FensterDerAnderenSchichtUeberOmsi) {
    const Fenstergriff fremd = lauf::omsi_anlegen({600, 400, 700, 500});
    ASSERT_TRUE(ersatz::fenster_prozess_setzen(fremd, 4711));
    ASSERT_TRUE(fenster_setzen(fremd, einfuegen_immer_oben, 0, 0, 0, 0,
                               lage::ohne_groesse | lage::ohne_ort | lage::ohne_aktivieren));
    EXPECT_EQ(ersatz::klicken({klient.links + 10, klient.oben + 10}), omsi);
    ASSERT_EQ(fenster_darueber(omsi), fremd);
    EXPECT_EQ(durchgaenge(),
              "Lage: Reihenfolge korrigiert  - OMSI lag UEBER dem Bild (darueber: KranichTestOmsi)\n");
    liegt_direkt_ueber_omsi();
    EXPECT_EQ(fenster_exstil(ueber) & exstil::immer_oben, 0u);
    EXPECT_EQ(fenster_darueber(ueber), fremd);
    EXPECT_EQ(a.zeitraum.omsi_ueber_bild, 1);
}

TEST_F(LageTest, VerschobenesOmsi) {
    lauf::klient_setzen(omsi, {klient.links + 30, klient.oben + 20, klient.rechts + 30, klient.unten + 20});
    const std::string aus = durchgaenge();
    EXPECT_EQ(aus, "Lage: verschoben \n");
    liegt_direkt_ueber_omsi();
    // Stimmt alles, aendert ein weiterer Durchgang nichts.
    EXPECT_EQ(durchgaenge(), "");
}

}  // namespace

// Unter Wine gehoert die Ueberlagerung OMSI; fuer einen Schichtwechsel gibt sie den Besitzer kurz ab.
// Scheitert das Zurueckgeben, bleibt das nicht still: eine Zeile, und ein spaeterer Durchgang gibt
// ihn zurueck (mit einer zweiten Zeile).
TEST(LageBesitzer, ScheiterndesZurueckgebenWirdGemeldetUndNachgeholt) {
    lauf::zuruecksetzen();
    ersatz::angebot().ueberlagerungsweg.besitzer_spiel = true;
    const Fenstergriff omsi = lauf::omsi_anlegen(klient);
    {
        Ablauf a;
        ASSERT_TRUE(a.starten(omsi, lauf::pruefbild_einstellungen())) << a.fehler;
        ASSERT_TRUE(lauf::laufen_bis(a, [&] { return fenster_sichtbar(a.ueberlagerung.fenster); })) << a.ende;
        const Fenstergriff ueber = a.ueberlagerung.fenster;
        ASSERT_EQ(fenster_besitzer(ueber), omsi);
        ASSERT_TRUE(fenster_setzen(omsi, einfuegen_immer_oben, 0, 0, 0, 0,
                                   lage::ohne_groesse | lage::ohne_ort | lage::ohne_aktivieren));
        // Wie unter Wine bleibt die Ueberlagerung beim ersten Wechsel der Schicht, wo sie ist; das
        // Abgeben gelingt, die naechsten zwei Versuche, ihn zurueckzugeben, scheitern.
        ersatz::stoerung_setzen("SetWindowPos", e_fail, 1);
        ersatz::stoerung_setzen("SetWindowLongPtrW", e_fail, 2, 1);
        const std::string aus = lauf::mitschreiben([&] {
            for (int i = 0; i < 5; ++i) EXPECT_TRUE(a.schritt(1)) << a.ende;
        });
        const std::string fehlt = "Lage: die Ueberlagerung hat ihren Besitzer (OMSI) nach einem Schichtwechsel "
                                  "verloren und bekommt ihn nicht zurueck - unter einem Fenstermanager kann sie unter "
                                  "OMSI geraten; neuer Versuch bei jedem Durchgang.\n",
                          wieder = "Lage: die Ueberlagerung hat ihren Besitzer (OMSI) wieder.\n";
        const std::size_t p = aus.find(fehlt);
        ASSERT_NE(p, std::string::npos) << aus;
        EXPECT_EQ(aus.find(fehlt, p + 1), std::string::npos) << "einmal: " << aus;
        EXPECT_NE(aus.find(wieder, p), std::string::npos) << aus;
        EXPECT_EQ(fenster_besitzer(ueber), omsi);
        EXPECT_NE(fenster_exstil(ueber) & exstil::immer_oben, 0u);
        a.beenden();
    }
    lauf::zuruecksetzen();
}
