// Berichte, Zaehlen der Lage und des Bildstroms, und das Beenden, an einem Ablauf ohne Start:
// die Zaehler werden gesetzt, wie die Schleife sie setzen wuerde.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ablauf/ablauf.h"
#include "plattform/ersatz/angebot.h"
#include "plattform/ersatz/desktop/bedienung.h"
#include "plattform/fenster.h"
#include "protokoll/protokoll.h"
#include "tests/ablauf/lauf.h"

using namespace plattform;

namespace {

class BerichtTest : public ::testing::Test {
protected:
    void SetUp() override { lauf::zuruecksetzen(); }
    void TearDown() override { lauf::zuruecksetzen(); }
};

TEST_F(BerichtTest, LeererZeitraumOhneVordergrund) {
    Ablauf a;
    a.zeitraum_beginn = sekunden();
    ASSERT_EQ(vordergrundfenster(), 0u);
    const std::string aus = lauf::mitschreiben([&] { a.berichten(); });
    EXPECT_EQ(aus,
              "Leistung: 0.0 Bilder/s, Grafikkarte 0.00 ms je Bild (hoechstens 0.00), Verzoegerung 0.0 ms, 0x0, "
              "versteckt\n"
              "Lage je Bericht: Reihenfolge korrigiert 0 (davon OMSI ueber dem Bild 0), Schicht gewechselt 0, "
              "versteckt 0, gezeigt 0, verschoben 0 | Bildstrom: Luecken ueber 50 ms 0 (groesste 0 ms), alte Bilder 0 "
              "| Verzoegerung 0.0 bis 0.0 ms, 0 negativ | vorn: - (anderes Programm)\n");
    EXPECT_EQ(a.letzte_gpu_zeit, 0.0);
}

TEST_F(BerichtTest, ZaehlerImBerichtUndDanachZurueckgesetzt) {
    Ablauf a;
    a.omsi = lauf::omsi_anlegen({100, 100, 420, 300});
    ASSERT_TRUE(ersatz::fenster_aktivieren(a.omsi));
    a.zeitraum_beginn = sekunden() - 2.0;
    Zeitraum& z = a.zeitraum;
    z.bilder = 50;
    z.gpu.hinzufuegen(2.0);
    z.gpu.hinzufuegen(4.5);
    for (double ms : {30.0, 10.0, -2.0, 1000.0, 2500.0, 20.0}) z.verzoegerung_zaehlen(ms);
    z.luecken = 2;
    z.groesste_luecke = 80.4;
    z.alte_bilder = 3;
    z.reihenfolge = 4;
    z.omsi_ueber_bild = 1;
    z.schicht = 5;
    z.versteckt = 6;
    z.gezeigt = 7;
    z.verschoben = 8;
    a.letzte_bildzeit = 1234;
    a.lage_zeilen = 9;

    const std::string aus = lauf::mitschreiben([&] { a.berichten(); });
    // Bilder/s haengen an der Uhr; der Rest ist fest. Ab 1000 ms verschiebt nur das Groesste.
    EXPECT_NE(aus.find("Bilder/s, Grafikkarte 3.25 ms je Bild (hoechstens 4.50), Verzoegerung 20.0 ms, 0x0, "
                       "versteckt\n"),
              std::string::npos)
        << aus;
    EXPECT_EQ(std::atof(aus.c_str() + std::strlen("Leistung: ")), 25.0) << aus;
    EXPECT_NE(aus.find("\nLage je Bericht: Reihenfolge korrigiert 4 (davon OMSI ueber dem Bild 1), Schicht gewechselt "
                       "5, versteckt 6, gezeigt 7, verschoben 8 | Bildstrom: Luecken ueber 50 ms 2 (groesste 80 ms), "
                       "alte Bilder 3 | Verzoegerung -2.0 bis 2500.0 ms, 1 negativ | vorn: KranichTestOmsi (OMSI)\n"),
              std::string::npos)
        << aus;
    EXPECT_DOUBLE_EQ(a.letzte_gpu_zeit, 3.25);

    // Zurueckgesetzt wird der Zeitraum; Bildzeit, Lagezeilen und das letzte GPU-Mittel bleiben.
    const std::string zweiter = lauf::mitschreiben([&] { a.berichten(); });
    EXPECT_NE(zweiter.find(" Bilder/s, Grafikkarte 0.00 ms je Bild (hoechstens 0.00), Verzoegerung 0.0 ms"),
              std::string::npos)
        << zweiter;
    EXPECT_NE(zweiter.find("Reihenfolge korrigiert 0 (davon OMSI ueber dem Bild 0), Schicht gewechselt 0, versteckt 0, "
                           "gezeigt 0, verschoben 0 | Bildstrom: Luecken ueber 50 ms 0 (groesste 0 ms), alte Bilder 0 "
                           "| Verzoegerung 0.0 bis 0.0 ms, 0 negativ"),
              std::string::npos)
        << zweiter;
    EXPECT_EQ(a.letzte_bildzeit, 1234);
    EXPECT_EQ(a.lage_zeilen, 9);
    EXPECT_DOUBLE_EQ(a.letzte_gpu_zeit, 3.25);
}

// Bilder, die die Aufnahme auf ihrem Faden verwarf, stehen im naechsten Bericht in einer Zeile;
// nur die neuen, und was vor dem Ablauf verworfen wurde (ein voriger Lauf), zaehlt nicht.
TEST_F(BerichtTest, VerworfeneBilderDerAufnahmeInEinerZeile) {
    ersatz::angebot().verworfene_bilder = 4;
    Ablauf a;
    a.zeitraum_beginn = sekunden() - 1;
    const auto zeilen = [&] {
        const std::string aus = lauf::mitschreiben([&] { a.berichten(); });
        const std::size_t lage = aus.find("\nLage je Bericht: ");
        const std::size_t rest = lage == std::string::npos ? lage : aus.find('\n', lage + 1);
        return rest == std::string::npos ? std::string("(kein Bericht)") : aus.substr(rest + 1);
    };
    EXPECT_EQ(zeilen(), "");
    ersatz::angebot().verworfene_bilder = 7;
    a.zeitraum_beginn = sekunden() - 1;
    EXPECT_EQ(zeilen(), "Aufnahme: 3 Bilder auf ihrem Faden verworfen (Lesen des Fensters gescheitert).\n");
    a.zeitraum_beginn = sekunden() - 1;
    EXPECT_EQ(zeilen(), "");
}

TEST_F(BerichtTest, VordergrundEinesAnderenProgramms) {
    Ablauf a;
    a.omsi = lauf::omsi_anlegen({100, 100, 420, 300});
    const Fenstergriff fremd = lauf::omsi_anlegen({500, 100, 700, 300});
    ASSERT_TRUE(ersatz::fenster_prozess_setzen(fremd, 4711));
    ASSERT_TRUE(ersatz::fenster_aktivieren(fremd));
    a.zeitraum_beginn = sekunden() - 1;
    const std::string aus = lauf::mitschreiben([&] { a.berichten(); });
    EXPECT_NE(aus.find("| vorn: KranichTestOmsi (anderes Programm)\n"), std::string::npos) << aus;
}

TEST_F(BerichtTest, ZweimalImSelbenTaktSchreibtNichts) {
    // Ein Zeitraum, der noch nicht begonnen hat, steht fuer einen Bericht im selben Takt der Uhr.
    Ablauf a;
    a.zeitraum_beginn = sekunden() + 1000;
    a.zeitraum.bilder = 5;
    a.zeitraum.luecken = 1;
    EXPECT_EQ(lauf::mitschreiben([&] { a.berichten(); }), "");
    EXPECT_EQ(a.zeitraum.bilder, 5);
    EXPECT_EQ(a.zeitraum.luecken, 1);

    // Wirklich derselbe Takt: die Uhr steht, der zweite Bericht hat einen Zeitraum der Laenge 0
    // und schreibt weder Zeilen (kein "inf" oder "nan" Bilder/s) noch setzt er zurueck.
    a.zeitraum_beginn = sekunden() - 1.0;
    ersatz::angebot().zaehler_steht = zaehler_stand();
    EXPECT_NE(lauf::mitschreiben([&] { a.berichten(); }), "");
    const double beginn = a.zeitraum_beginn;
    a.zeitraum.bilder = 5;
    a.zeitraum.verzoegerung_zaehlen(20.0);
    EXPECT_EQ(lauf::mitschreiben([&] { a.berichten(); }), "");
    EXPECT_EQ(a.zeitraum.bilder, 5);
    EXPECT_EQ(a.zeitraum.verzoegerung_anzahl, 1);
    EXPECT_EQ(a.zeitraum_beginn, beginn);
}

// Die Verzoegerung einer Probe auf den Punkt: die Uhr steht auf einem bekannten Stand, die
// Bildzeit (100 ns) liegt um eine bekannte Spanne davor oder danach.
TEST_F(BerichtTest, VerzoegerungAusDerBildzeitGenau) {
    // Der Leistungszaehler des Ersatzes zaehlt Nanosekunden; auf 100 ns gerundet, damit die
    // Umrechnung in Bildzeiten aufgeht.
    const std::int64_t stand = zaehler_stand() / 100 * 100;
    ersatz::angebot().zaehler_steht = stand;
    const std::int64_t jetzt = stand / 100;  // in 100 ns
    const struct {
        std::int64_t bildzeit;
        double ms;
    } faelle[] = {
        {jetzt - 250000, 25.0},     // 25 ms alt
        {jetzt - 3, 0.0003},        // 300 ns
        {jetzt - 15000000, 1500.0}, // anderthalb Sekunden: nur das Groesste
        {jetzt + 20000, -2.0},      // aus der Zukunft: negativ
    };
    // Der Zaehlerstand ist gross (Nanosekunden seit dem Systemstart); beim Umrechnen in double
    // bleibt er auf weniger als eine Nanosekunde genau.
    constexpr double genau = 1e-6;
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.ms);
        Ablauf a;
        a.verzoegerung_messen(f.bildzeit);
        EXPECT_NEAR(a.zeitraum.verzoegerung_min, f.ms, genau);
        EXPECT_NEAR(a.zeitraum.verzoegerung_max, f.ms, genau);
        EXPECT_NEAR(a.zeitraum.verzoegerung_summe, f.ms >= 0 && f.ms < 1000 ? f.ms : 0.0, genau);
        EXPECT_EQ(a.zeitraum.verzoegerung_negativ, f.ms < 0 ? 1 : 0);
    }
}

TEST_F(BerichtTest, VerzoegerungGrenzenUndMittel) {
    const struct {
        const char* fall;
        std::vector<double> proben;
        double summe;
        int anzahl;
        double min, max;
        int negativ;
    } faelle[] = {
        {"keine", {}, 0, 0, 0, 0, 0},
        {"erste Probe setzt beide Grenzen", {12}, 12, 1, 12, 12, 0},
        {"ab 1000 ms nur das Groesste", {10, 1000, 999.5}, 1009.5, 2, 10, 1000, 0},
        {"nur eine ueber 1000", {1500}, 0, 0, 1500, 1500, 0},
        {"negativ zuerst", {-3, 5}, 5, 1, -3, 5, 1},
        {"nach einer Probe ab 1000 setzt die naechste die Grenzen neu", {2000, 7}, 7, 1, 7, 7, 0},
    };
    for (const auto& f : faelle) {
        Zeitraum z;
        for (double ms : f.proben) z.verzoegerung_zaehlen(ms);
        EXPECT_DOUBLE_EQ(z.verzoegerung_summe, f.summe) << f.fall;
        EXPECT_EQ(z.verzoegerung_anzahl, f.anzahl) << f.fall;
        EXPECT_DOUBLE_EQ(z.verzoegerung_min, f.min) << f.fall;
        EXPECT_DOUBLE_EQ(z.verzoegerung_max, f.max) << f.fall;
        EXPECT_EQ(z.verzoegerung_negativ, f.negativ) << f.fall;
    }
}

TEST_F(BerichtTest, BildstromAlteBilderUndLuecken) {
    Ablauf a;
    // Zeiten in 100 ns: 1 ms = 10000.
    const std::int64_t ms = 10000;
    for (std::int64_t t : {100 * ms, 116 * ms, 116 * ms, 110 * ms, 161 * ms, 211 * ms, 290 * ms}) a.bildstrom_zaehlen(t);
    // 116 gleich wie zuvor und 110 frueher: alt; 161 - 110 = 51 und 290 - 211 = 79: Luecken; 211 - 161 = 50: keine.
    EXPECT_EQ(a.zeitraum.alte_bilder, 2);
    EXPECT_EQ(a.zeitraum.luecken, 2);
    EXPECT_DOUBLE_EQ(a.zeitraum.groesste_luecke, 79.0);
    EXPECT_EQ(a.letzte_bildzeit, 290 * ms);
}

LageErgebnis ergebnis(std::uint32_t bits, const char* klasse = "", std::uint32_t prozess = 0, bool oben = false,
                      bool ueber = false) {
    LageErgebnis r;
    r.aenderungen = bits;
    std::strncpy(r.darueber_klasse, klasse, sizeof r.darueber_klasse - 1);
    r.darueber_prozess = prozess;
    r.omsi_immer_oben = oben;
    r.omsi_ueber_bild = ueber;
    return r;
}

TEST_F(BerichtTest, LagezeilenUndZaehler) {
    Ablauf a;
    a.omsi = lauf::omsi_anlegen({100, 100, 420, 300});
    const std::uint32_t omsi_prozess = fenster_prozess(a.omsi);
    using namespace lage_bit;
    const struct {
        LageErgebnis r;
        const char* zeile;
    } faelle[] = {
        {ergebnis(0), ""},
        {ergebnis(versteckt), "Lage: versteckt \n"},
        {ergebnis(gezeigt | verschoben), "Lage: gezeigt verschoben \n"},
        {ergebnis(reihenfolge, "Shell_TrayWnd", 99, false, true),
         "Lage: Reihenfolge korrigiert  - OMSI lag UEBER dem Bild (darueber: Shell_TrayWnd)\n"},
        {ergebnis(reihenfolge, "", 0, false, true), "Lage: Reihenfolge korrigiert  - OMSI lag UEBER dem Bild (darueber: nichts)\n"},
        {ergebnis(reihenfolge, "Notepad", 99), "Lage: Reihenfolge korrigiert  - dazwischen lag Notepad (anderes Programm)\n"},
        {ergebnis(reihenfolge, "OmsiDialog", omsi_prozess), "Lage: Reihenfolge korrigiert  - dazwischen lag OmsiDialog (OMSI)\n"},
        {ergebnis(verschoben | schicht | reihenfolge, "", 0, false, false),
         "Lage: verschoben Schicht gewechselt Reihenfolge korrigiert  - dazwischen lag  (anderes Programm)\n"},
    };
    for (const auto& f : faelle) EXPECT_EQ(lauf::mitschreiben([&] { a.lage_melden(f.r); }), f.zeile);
    EXPECT_EQ(a.zeitraum.versteckt, 1);
    EXPECT_EQ(a.zeitraum.gezeigt, 1);
    EXPECT_EQ(a.zeitraum.verschoben, 2);
    EXPECT_EQ(a.zeitraum.reihenfolge, 5);
    EXPECT_EQ(a.zeitraum.omsi_ueber_bild, 2);
    EXPECT_EQ(a.zeitraum.schicht, 1);
    EXPECT_EQ(a.lage_zeilen, 7);
}

// Unter Wine, solange der Compositor als fort gilt: die Proben der Wache zeigen und verstecken alle
// paar Sekunden. Das zaehlt, ist aber keine Zeile; was sonst geschieht, schon, und ist OMSI selbst
// fort (minimiert), kommt das Verstecken nicht von der Wache.
TEST_F(BerichtTest, ProbenDerWacheOhneCompositorSindKeineLagezeilen) {
    Ablauf a;
    a.omsi = lauf::omsi_anlegen({100, 100, 420, 300});
    a.schirmprobe_an = true;
    a.wache.aufnahme_meldet(true, sekunden());
    ASSERT_TRUE(a.wache.fort());
    using namespace lage_bit;
    const struct {
        LageErgebnis r;
        const char* zeile;
    } faelle[] = {
        {ergebnis(gezeigt), ""},
        {ergebnis(versteckt), ""},
        {ergebnis(gezeigt | verschoben), "Lage: gezeigt verschoben \n"},
    };
    for (const auto& f : faelle) EXPECT_EQ(lauf::mitschreiben([&] { a.lage_melden(f.r); }), f.zeile);
    EXPECT_EQ(a.zeitraum.gezeigt, 2);
    EXPECT_EQ(a.zeitraum.versteckt, 1);
    EXPECT_EQ(a.lage_zeilen, 1);

    fenster_zeigen(a.omsi, zeigen::minimieren);
    EXPECT_EQ(lauf::mitschreiben([&] { a.lage_melden(ergebnis(versteckt)); }), "Lage: versteckt \n");
    fenster_zeigen(a.omsi, zeigen::wiederherstellen);
    a.wache.aufnahme_meldet(false, sekunden());
    EXPECT_EQ(lauf::mitschreiben([&] { a.lage_melden(ergebnis(gezeigt)); }), "Lage: gezeigt \n");
}

TEST_F(BerichtTest, VierzigZeilenJeLaufUndOmsisSchicht) {
    Ablauf a;
    // Die Schicht lernt der erste Durchgang still; jeder spaetere Wechsel wird gemeldet.
    EXPECT_EQ(lauf::mitschreiben([&] { a.lage_melden(ergebnis(0, "", 0, true)); }), "");
    EXPECT_EQ(lauf::mitschreiben([&] { a.lage_melden(ergebnis(0, "", 0, true)); }), "");
    EXPECT_EQ(lauf::mitschreiben([&] { a.lage_melden(ergebnis(lage_bit::schicht, "", 0, false)); }),
              "Lage: OMSI ist jetzt nicht mehr immer oben.\nLage: Schicht gewechselt \n");
    EXPECT_EQ(lauf::mitschreiben([&] { a.lage_melden(ergebnis(lage_bit::verschoben, "", 0, true)); }),
              "Lage: OMSI ist jetzt immer oben (TopMost).\nLage: verschoben [OMSI immer oben]\n");
    std::string aus = lauf::mitschreiben([&] {
        for (int i = 2; i < 40; ++i) a.lage_melden(ergebnis(lage_bit::verschoben, "", 0, true));
    });
    EXPECT_EQ(a.lage_zeilen, 40);
    // Die 41. Aenderung zaehlt, steht aber nicht mehr im Protokoll; auch nach einem Bericht nicht.
    a.zeitraum_beginn = sekunden() - 1;
    lauf::mitschreiben([&] { a.berichten(); });
    aus = lauf::mitschreiben([&] { a.lage_melden(ergebnis(lage_bit::verschoben, "", 0, true)); });
    EXPECT_EQ(aus, "");
    EXPECT_EQ(a.zeitraum.verschoben, 1);
    EXPECT_EQ(a.lage_zeilen, 40);
    // Der Schichtwechsel selbst ist keine Lagezeile und bleibt sichtbar.
    EXPECT_EQ(lauf::mitschreiben([&] { a.lage_melden(ergebnis(0, "", 0, false)); }),
              "Lage: OMSI ist jetzt nicht mehr immer oben.\n");
}

// Mit BILD_SPUR schreibt beenden seine drei Schritte, auch ohne Start und beim zweiten Mal.
TEST_F(BerichtTest, BeendenOhneStartUndZweimal) {
    setenv("BILD_SPUR", "1000", 1);
    Protokoll::neu_beginnen();
    std::string aus;
    {
        Ablauf a;
        aus = lauf::mitschreiben([&] {
            a.beenden();
            a.beenden();
        });
    }
    unsetenv("BILD_SPUR");
    Protokoll::neu_beginnen();
    const std::string drei = "spur: Ablauf beenden: Ueberlagerung\n";
    const auto erste = aus.find(drei);
    ASSERT_NE(erste, std::string::npos) << aus;
    const auto zweite = aus.find(drei, erste + 1);
    ASSERT_NE(zweite, std::string::npos) << aus;
    for (const std::string& teil : {aus.substr(erste, zweite - erste), aus.substr(zweite)}) {
        const auto u = teil.find("Ablauf beenden: Ueberlagerung"), au = teil.find("Ablauf beenden: Aufnahme"),
                   g = teil.find("Ablauf beenden: Geraet");
        EXPECT_TRUE(u < au && au < g && g != std::string::npos) << teil;
    }
    EXPECT_EQ(lauf::fenster_der_klasse("KranichBildUeberlage"), 0);
}

}  // namespace
