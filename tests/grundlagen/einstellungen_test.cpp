#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "einstellungen/einstellungen.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/system.h"
#include "tests/grundlagen/kindlauf.h"

namespace {

std::u16string breit(const std::string& s) { return plattform::utf16_wandeln(s); }

void schreiben(const std::string& pfad, const std::string& inhalt) {
    std::ofstream f(pfad, std::ios::binary | std::ios::trunc);
    f << inhalt;
}

// Zeitstempel einer neu geschriebenen Datei sollen sich sicher unterscheiden.
void kurz_warten() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

}  // namespace

TEST(Einstellungen, DateiLesenUndGrenzen) {
    const std::string ordner = frischer_ordner("lesen");
    Einstellungen e;
    e.kontrast = 1.5f;
    EXPECT_FALSE(einstellungen_lesen(breit(ordner + "/fehlt.ini"), e));
    EXPECT_FALSE(einstellungen_lesen(u"", e));
    EXPECT_FLOAT_EQ(e.kontrast, 1.5f);  // bei Misserfolg unberuehrt

    // Das Lesen beginnt bei den Vorgaben, nicht beim uebergebenen Datensatz.
    schreiben(ordner + "/a.ini", "bild_an=1\n");
    ASSERT_TRUE(einstellungen_lesen(breit(ordner + "/a.ini"), e));
    EXPECT_EQ(e.an, 1);
    EXPECT_FLOAT_EQ(e.kontrast, 1.02f);

    // Genau 1 MiB wird gelesen, ein Byte mehr nicht.
    std::string gross = "bild_an=1\n";
    gross.resize(1048576, ' ');
    schreiben(ordner + "/grenze.ini", gross);
    e = Einstellungen{};
    ASSERT_TRUE(einstellungen_lesen(breit(ordner + "/grenze.ini"), e));
    EXPECT_EQ(e.an, 1);
    schreiben(ordner + "/gross.ini", gross + " ");
    e = Einstellungen{};
    EXPECT_FALSE(einstellungen_lesen(breit(ordner + "/gross.ini"), e));
    EXPECT_EQ(e.an, 0);

    // Ein Rohr ohne Schreiber haelt das Lesen nicht auf, es ist nur keine Datei.
    ASSERT_EQ(mkfifo((ordner + "/rohr.ini").c_str(), 0600), 0);
    const auto rohr = im_kind([&] {
        alarm(5);
        Einstellungen r;
        return einstellungen_lesen(breit(ordner + "/rohr.ini"), r) ? 1 : 0;
    });
    EXPECT_EQ(rohr.code, 0);

    // Gescheiterte Groesse oder gescheitertes Lesen: nichts wird geschrieben.
    for (const char* aufruf : {"GetFileSizeEx", "ReadFile", "CreateFileW"}) {
        SCOPED_TRACE(aufruf);
        plattform::ersatz::stoerung_setzen(aufruf, plattform::e_fail);
        e = Einstellungen{};
        EXPECT_FALSE(einstellungen_lesen(breit(ordner + "/a.ini"), e));
        EXPECT_EQ(e.an, 0);
        plattform::ersatz::stoerungen_aufheben();
    }
}

// Zahlen werden aus hoechstens 256 Bytes gelesen: eine riesige Zahl in einer kaputten Datei
// kostet dann keine Rechenzeit (strtod von mingw-w64 braucht fuer eine Million Nachkommastellen
// eine halbe Minute); was darueber hinausgeht, zaehlt nicht.
TEST(Einstellungen, ZahlenAusHoechstens256Bytes) {
    const std::string nullen(1000000, '0');
    struct Fall {
        std::string wert;
        float kontrast;
    };
    const Fall faelle[] = {
        {"1.5" + nullen, 1.5f},
        {"1." + std::string(1000000, '3'), 1.3333334f},
        {std::string(253, '0') + "1.5", 1.5f},           // genau 256 Bytes
        {std::string(254, '0') + "1.5", 1.0f},           // die 5 liegt dahinter
        {"1.7" + std::string(250, '0') + "e-1", 0.5f},   // ganz gelesen: 0.17, also die Untergrenze
        {"1.7" + std::string(251, '0') + "e-1", 1.7f},   // der Exponent liegt dahinter
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.wert.size());
        EXPECT_FLOAT_EQ(einstellungen_zerlegen("bild_kontrast=" + f.wert + "\nbild_an=1\n").kontrast, f.kontrast);
    }
}

TEST(Einstellungen, Standardpfad) {
    const char* alt = std::getenv("APPDATA");
    const std::string gesichert = alt ? alt : "";
    setenv("APPDATA", "/home/fahrer/.daten", 1);
    EXPECT_EQ(einstellungen_standardpfad(), u"/home/fahrer/.daten/Kranich/settings.ini");
    setenv("APPDATA", "", 1);
    EXPECT_EQ(einstellungen_standardpfad(), u"");
    setenv("APPDATA", std::string(259, 'a').c_str(), 1);
    EXPECT_FALSE(einstellungen_standardpfad().empty());
    setenv("APPDATA", std::string(260, 'a').c_str(), 1);
    EXPECT_EQ(einstellungen_standardpfad(), u"");
    unsetenv("APPDATA");
    EXPECT_EQ(einstellungen_standardpfad(), u"");
    if (alt) setenv("APPDATA", gesichert.c_str(), 1);
}

TEST(Einstellungen, ZeileNennt) {
    Einstellungen e;
    const auto standard = im_kind([&] {
        einstellungen_zeile(e);
        return 0;
    });
    EXPECT_EQ(standard.ausgabe,
              "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 35 %\n");
    e.farbe = 0;
    e.smaa = 0;
    e.pruefbild = 1;
    e.schaerfe = 0.005f;
    const auto anders = im_kind([&] {
        einstellungen_zeile(e);
        return 0;
    });
    EXPECT_EQ(anders.ausgabe,
              "Einstellungen: Farbe und Belichtung aus, Ueberstrahlen an, Kantenglaettung aus, Schaerfen 0 %, "
              "PRUEFBILD\n");
}

// Nachlesen im laufenden Betrieb, Schritt fuer Schritt an einer Datei.
TEST(Einstellungen, PruefenFolgtDerDatei) {
    const std::string ordner = frischer_ordner("pruefen");
    const std::u16string pfad = breit(ordner + "/settings.ini");
    const auto ergebnis = im_kind([&]() -> int {
        Einstellungen aktuell;
        aktuell.an = 1;
        bool erzwingen = false;
        Einstellungswache w{pfad, 0, aktuell, erzwingen};
        int fehler = 0;
        auto pruefe = [&](bool erwartet, const char* schritt) {
            if (einstellungen_pruefen(w) != erwartet) {
                std::printf("FEHLER bei %s\n", schritt);
                ++fehler;
            }
        };
        pruefe(false, "keine Datei");
        schreiben(ordner + "/settings.ini", "bild_an=1\nbild_schaerfe=60\n");
        pruefe(true, "neue Datei");
        pruefe(false, "unveraendert");
        kurz_warten();
        schreiben(ordner + "/settings.ini", "bild_schaerfe=60\r\nbild_an=1\r\n");
        pruefe(false, "gleiche Werte neu geschrieben");
        kurz_warten();
        schreiben(ordner + "/settings.ini", "bild_an=1\nbild_schaerfe=60\nfremd=3\nbild_pruefbild=1\n");
        pruefe(true, "Pruefbild an");
        // Gescheitertes Lesen: Zeit gemerkt, kein neuer Versuch bis zur naechsten Aenderung.
        kurz_warten();
        schreiben(ordner + "/settings.ini", "bild_an=1\n");
        plattform::ersatz::stoerung_setzen("CreateFileW", plattform::e_accessdenied);
        pruefe(false, "gesperrt");
        pruefe(false, "gesperrt, unveraendert");
        // Loeschen behaelt die Einstellungen.
        std::filesystem::remove(ordner + "/settings.ini");
        pruefe(false, "geloescht");
        if (aktuell.pruefbild != 1) ++fehler;
        // Mit --erzwingen bleibt "an" an, andere Aenderungen gelten.
        erzwingen = true;
        schreiben(ordner + "/settings.ini", "bild_an=0\nbild_kontrast=1.5\n");
        pruefe(true, "erzwungen");
        if (aktuell.an != 1 || aktuell.kontrast != 1.5f) ++fehler;
        // Ohne --erzwingen schaltet bild_an=0 ab, ohne Einstellungszeile.
        erzwingen = false;
        kurz_warten();
        schreiben(ordner + "/settings.ini", "bild_an=0\nbild_kontrast=1.5\n");
        pruefe(true, "abgeschaltet");
        if (aktuell.an != 0) ++fehler;
        return fehler;
    });
    EXPECT_EQ(ergebnis.code, 0) << ergebnis.ausgabe;
    const std::vector<std::string> erwartet = {
        "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 60 %",
        "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 60 %, PRUEFBILD",
        "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 35 %",
    };
    EXPECT_EQ(ergebnis.zeilen(), erwartet);
}
