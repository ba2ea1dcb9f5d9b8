#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Nachlesen im laufenden Betrieb, Schritt fuer Schritt an einer Datei. Eine geaenderte Datei gilt
// erst beim zweiten gleichen Blick; der erste merkt sie vor und bittet um baldiges Nachschauen.
TEST(Einstellungen, PruefenFolgtDerDatei) {
    const std::string ordner = frischer_ordner("pruefen");
    const std::u16string pfad = breit(ordner + "/settings.ini");
    const auto ergebnis = im_kind([&]() -> int {
        Einstellungen aktuell;
        aktuell.an = 1;
        bool erzwingen = false;
        Einstellungswache w{pfad, {}, aktuell, erzwingen};
        int fehler = 0;
        auto pruefe = [&](bool erwartet, const char* schritt, bool nachschauen = false) {
            if (einstellungen_pruefen(w) != erwartet || w.nachschauen != nachschauen) {
                std::printf("FEHLER bei %s\n", schritt);
                ++fehler;
            }
        };
        // Zwei Blicke auf eine geaenderte Datei: der erste merkt vor, der zweite liest.
        auto zwei_blicke = [&](bool erwartet, const char* schritt) {
            pruefe(false, schritt, true);
            pruefe(erwartet, schritt);
        };
        pruefe(false, "keine Datei");
        schreiben(ordner + "/settings.ini", "bild_an=1\nbild_schaerfe=60\n");
        zwei_blicke(true, "neue Datei");
        pruefe(false, "unveraendert");
        kurz_warten();
        schreiben(ordner + "/settings.ini", "bild_schaerfe=60\r\nbild_an=1\r\n");
        zwei_blicke(false, "gleiche Werte neu geschrieben");
        kurz_warten();
        schreiben(ordner + "/settings.ini", "bild_an=1\nbild_schaerfe=60\nfremd=3\nbild_pruefbild=1\n");
        zwei_blicke(true, "Pruefbild an");
        // Gesperrt: die Aenderung bleibt vorgemerkt und gilt, sobald das Lesen gelingt.
        kurz_warten();
        schreiben(ordner + "/settings.ini", "bild_an=1\n");
        plattform::ersatz::stoerung_setzen("CreateFileW", plattform::e_accessdenied);
        zwei_blicke(false, "gesperrt");
        pruefe(true, "wieder lesbar");
        if (aktuell.pruefbild != 0) ++fehler;
        // Loeschen behaelt die Einstellungen.
        std::filesystem::remove(ordner + "/settings.ini");
        pruefe(false, "geloescht");
        if (aktuell.an != 1) ++fehler;
        // Mit --erzwingen bleibt "an" an, andere Aenderungen gelten.
        erzwingen = true;
        schreiben(ordner + "/settings.ini", "bild_an=0\nbild_kontrast=1.5\n");
        zwei_blicke(true, "erzwungen");
        if (aktuell.an != 1 || aktuell.kontrast != 1.5f) ++fehler;
        // Ohne --erzwingen schaltet bild_an=0 ab, ohne Einstellungszeile.
        erzwingen = false;
        kurz_warten();
        schreiben(ordner + "/settings.ini", "bild_an=0\nbild_kontrast=1.5\n");
        zwei_blicke(true, "abgeschaltet");
        if (aktuell.an != 0) ++fehler;
        return fehler;
    });
    EXPECT_EQ(ergebnis.code, 0) << ergebnis.ausgabe;
    const std::vector<std::string> erwartet = {
        "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 60 %",
        "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 60 %, PRUEFBILD",
        "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 35 %",
        "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 35 %",
    };
    EXPECT_EQ(ergebnis.zeilen(), erwartet);
}

// Ein Lesen, das scheitert (die Datei gerade gesperrt, ohne Leserecht, ein Fehler beim Lesen),
// verliert die Aenderung nicht: sobald das Lesen wieder gelingt, gilt sie, ohne dass die Datei
// sich noch einmal aendern muesste.
TEST(Einstellungen, GescheitertesLesenHoltDieAenderungNach) {
    struct Fall {
        const char* name;
        std::function<void(const std::string&)> stoeren, heilen;
    };
    auto einmal = [](const char* aufruf, plattform::Ergebnis code) {
        return [=](const std::string&) { plattform::ersatz::stoerung_setzen(aufruf, code, 2); };
    };
    const auto nichts = [](const std::string&) {};
    const Fall faelle[] = {
        {"gesperrt", einmal("CreateFileW", plattform::aus_win32(32)), nichts},
        {"Groesse nicht lesbar", einmal("GetFileSizeEx", plattform::e_fail), nichts},
        {"Lesen scheitert", einmal("ReadFile", plattform::e_fail), nichts},
        // Wie ein Launcher unter einem anderen Benutzer: die Rechte kommen ohne neue Schreibzeit zurueck.
        {"ohne Leserecht", [](const std::string& p) { ASSERT_EQ(chmod(p.c_str(), 0200), 0); },
         [](const std::string& p) { ASSERT_EQ(chmod(p.c_str(), 0600), 0); }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string ordner = frischer_ordner("nachholen");
        ASSERT_EQ(chmod(ordner.c_str(), 0777), 0);
        const std::string datei = ordner + "/settings.ini";
        const auto e = im_kind([&]() -> int {
            // Als gewoehnlicher Benutzer: root liest auch eine Datei ohne Leserecht.
            if (geteuid() == 0 && setuid(65534) != 0) return 90;
            const std::u16string pfad = breit(datei);
            Einstellungen aktuell;
            bool erzwingen = false;
            Einstellungswache w{pfad, {}, aktuell, erzwingen};
            schreiben(datei, "bild_an=1\n");
            einstellungen_pruefen(w);
            if (!einstellungen_pruefen(w) || aktuell.an != 1) return 91;
            kurz_warten();
            schreiben(datei, "bild_an=0\n");
            f.stoeren(datei);
            for (int i = 0; i < 3; ++i)
                if (einstellungen_pruefen(w)) return 92;  // nicht lesbar: nichts aendert sich
            if (aktuell.an != 1) return 93;
            f.heilen(datei);
            if (!einstellungen_pruefen(w)) return 94;
            return aktuell.an == 0 ? 0 : 95;
        });
        EXPECT_EQ(e.code, 0) << e.ausgabe;
    }
}

// Ein Launcher, der die Datei an Ort und Stelle neu schreibt (leeren, dann in mehreren Zuegen
// schreiben), darf nicht mittendrin gelesen werden: sonst fehlte bild_an=1, und die
// Bildverbesserung ginge aus, obwohl die fertige Datei sie anlaesst.
TEST(Einstellungen, HalbGeschriebeneDateiGiltErstFertig) {
    const std::string fertig = "[Launcher]\nsprache=de\nbild_an=1\nbild_schaerfe=40\n";
    // Was der Launcher zwischen zwei Zuegen in der Datei stehen hat: geleert, nur der Abschnitt,
    // mitten in einer Zeile.
    for (const std::size_t laenge : {std::size_t{0}, std::size_t{11}, std::size_t{28}}) {
        const std::string halb = fertig.substr(0, laenge);
        SCOPED_TRACE("halb: " + halb);
        const std::string ordner = frischer_ordner("halb");
        const std::string datei = ordner + "/settings.ini";
        const std::u16string pfad = breit(datei);
        const auto e = im_kind([&]() -> int {
            Einstellungen aktuell;
            aktuell.an = 1;
            bool erzwingen = false;
            schreiben(datei, "[Launcher]\nsprache=de\nbild_an=1\nbild_schaerfe=60\n");
            Lesestand gelesen;
            std::string grund;
            Einstellungen start;
            if (einstellungen_laden(pfad, start, gelesen, grund) != Ladeergebnis::gelesen) return 90;
            Einstellungswache w{pfad, gelesen, aktuell, erzwingen};
            kurz_warten();
            schreiben(datei, halb);
            if (einstellungen_pruefen(w) || !w.nachschauen) return 91;
            // Der Rest kommt, bevor der zweite Blick faellt.
            std::ofstream(datei, std::ios::binary | std::ios::app) << fertig.substr(laenge);
            if (einstellungen_pruefen(w) || aktuell.an != 1) return 92;
            if (!einstellungen_pruefen(w) || aktuell.an != 1 || aktuell.schaerfe != 0.4f) return 93;
            return einstellungen_pruefen(w) ? 94 : 0;
        });
        EXPECT_EQ(e.code, 0) << e.ausgabe;
        EXPECT_EQ(e.zeilen(), (std::vector<std::string>{"Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, "
                                                        "Kantenglaettung an, Schaerfen 40 %"}));
    }
}

// Was der Launcher schreibt, geht nicht verloren und wird nicht falsch gelesen, auch wo die
// Schreibzeit nichts verraet (grobe Dateizeiten wie FAT32 mit 2 s, Vorlagen, die beim Kopieren
// ihre Zeit behalten) und wo er seinen naechsten Zug beginnt, waehrend das Programm liest. Jede
// Zeile: eine gelesene Datei mit 35 % Schaerfe, dann ein neuer Stand; nie darf ein halber Stand
// abschalten, und am Ende gilt der fertige Stand mit genau einer Einstellungszeile.
TEST(Einstellungen, NeuerStandGiltAuchOhneNeueZeit) {
    namespace fs = std::filesystem;
    const std::string alt = "bild_an=1\nbild_schaerfe=35\n";
    const std::string neu = "bild_an=1\nbild_schaerfe=60\n";
    // Was der Launcher zuerst schreibt: ohne bild_an, genau so gross wie 'neu'.
    const std::string gleich_gross_halb = "[Launcher]\nsprache=deutsch\n";
    ASSERT_EQ(gleich_gross_halb.size(), neu.size());
    enum class Danach {
        nach_der_pruefung,      // der Launcher schreibt den fertigen Stand nach dieser Pruefung
        mit_alter_zeit_sofort,  // noch bevor das Programm wieder hinsieht, mit der Zeit von 'neu'
    };
    struct Fall {
        const char* name;
        std::string neu;
        bool zeit_behalten;     // der neue Stand traegt die Schreibzeit des alten
        const char* dazwischen;  // vor diesem Aufruf des Programms beginnt der Launcher einen Zug ...
        std::string halb;       // ... und hat erst das geschrieben
        std::string fertig;     // sein fertiger Stand (leer: keiner)
        Danach danach;
        const char* zeile;      // Schaerfe der einen Einstellungszeile
    };
    const Fall faelle[] = {
        {"gleiche Zeit, andere Groesse", "bild_an=1\nbild_schaerfe=100\n", true, nullptr, "", "",
         Danach::nach_der_pruefung, "100"},
        {"gleiche Zeit und Groesse, anderer Inhalt", neu, true, nullptr, "", "", Danach::nach_der_pruefung, "60"},
        {"geleert zwischen Freigabe und Oeffnen", neu, false, "CreateFileW", "", "bild_an=1\nbild_schaerfe=100\n",
         Danach::nach_der_pruefung, "100"},
        {"geleert zwischen Groesse und Lesen", neu, false, "ReadFile", "", "bild_an=1\nbild_schaerfe=100\n",
         Danach::nach_der_pruefung, "100"},
        // Alle Bytes kommen an, nur die Zeit danach verraet den halben Stand.
        {"gleich gross halb geschrieben beim Lesen", neu, false, "ReadFile", gleich_gross_halb,
         "bild_an=1\nbild_schaerfe=100\n", Danach::nach_der_pruefung, "100"},
        // Grobe Zeit: danach sieht die Datei aus wie beim Blick, nur die gelesenen Bytes fehlen.
        {"geleert beim Lesen, gleich gross mit gleicher Zeit fertig", neu, false, "ReadFile", "",
         "bild_an=1\nbild_schaerfe=70\n", Danach::mit_alter_zeit_sofort, "70"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string ordner = frischer_ordner("ohne-zeit");
        const std::string datei = ordner + "/settings.ini";
        const std::u16string pfad = breit(datei);
        const auto e = im_kind([&]() -> int {
            Einstellungen aktuell;
            bool erzwingen = false;
            Einstellungswache w{pfad, {}, aktuell, erzwingen};
            schreiben(datei, alt);
            einstellungen_pruefen(w);
            if (!einstellungen_pruefen(w) || aktuell.schaerfe != 0.35f) return 91;
            std::printf("gelesen\n");
            const auto zeit = fs::last_write_time(datei);
            if (!f.zeit_behalten) kurz_warten();
            schreiben(datei, f.neu);
            if (f.zeit_behalten) fs::last_write_time(datei, zeit);
            const auto zeit_neu = fs::last_write_time(datei);
            bool begonnen = false, fertig = f.fertig.empty();
            if (f.dazwischen)
                plattform::ersatz::beim_aufruf(f.dazwischen, [&] {
                    kurz_warten();
                    schreiben(datei, f.halb);
                    begonnen = true;
                    if (f.danach == Danach::mit_alter_zeit_sofort)
                        plattform::ersatz::beim_aufruf("GetFileAttributesExW", [&] {
                            schreiben(datei, f.fertig);
                            fs::last_write_time(datei, zeit_neu);
                            fertig = true;
                        });
                });
            for (int i = 0; i < 8; ++i) {
                einstellungen_pruefen(w);
                if (aktuell.an != 1) return 92;  // ein halber Stand hat abgeschaltet
                if (begonnen && !fertig) {
                    // Der Launcher schreibt gerade: bald wieder hinsehen.
                    if (!w.nachschauen) return 93;
                    kurz_warten();
                    schreiben(datei, f.fertig);
                    fertig = true;
                }
            }
            return 0;
        });
        EXPECT_EQ(e.code, 0) << e.ausgabe;
        const std::string zeile = "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, "
                                  "Schaerfen ";
        EXPECT_EQ(e.zeilen(), (std::vector<std::string>{zeile + "35 %", "gelesen", zeile + f.zeile + " %"}));
    }
}

// In einer ruhigen Stunde bleibt die Datei zu: ein Launcher, der ohne Freigabe speichert,
// scheiterte an jedem Lesen, das gerade offen ist. Geoeffnet wird sie nur, wenn der Melder etwas
// an ihr sah, und ohne Melder bei jeder zwoelften Pruefung (grobe Dateizeiten verstecken sonst
// einen neuen Stand). Jede Zeile: 48 ruhige Pruefungen nach dem ersten Lesen, dabei etwas im
// Ordner, das die Datei nicht angeht; dann ein neuer Stand mit alter Zeit und Groesse.
TEST(Einstellungen, RuhigeDateiBleibtZu) {
    namespace fs = std::filesystem;
    struct Fall {
        const char* name;
        const char* stoerung;  // laesst den Melder fehlen oder verstummen
        int oeffnungen;        // in den 48 ruhigen Pruefungen
        int bis_gelesen;       // so viele Pruefungen hoechstens bis zum neuen Stand
    };
    const Fall faelle[] = {
        {"mit Melder", nullptr, 0, 2},
        {"ohne Melder", "ReadDirectoryChangesW", 4, 13},
        // Jede langsame Pruefung legt ihn neu an (was vorher geschah, weiss er nicht: lesen), und
        // beim naechsten Abholen verstummt er wieder (ob etwas geschah, weiss er nicht: lesen).
        {"Melder verstummt", "GetOverlappedResult", 8, 13},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string ordner = frischer_ordner("ruhig");
        const std::string datei = ordner + "/settings.ini";
        const auto e = im_kind([&]() -> int {
            const std::u16string pfad = breit(datei);
            Einstellungen aktuell;
            bool erzwingen = false;
            Einstellungswache w{pfad, {}, aktuell, erzwingen};
            schreiben(datei, "bild_an=1\nbild_schaerfe=35\n");
            if (f.stoerung) plattform::ersatz::stoerung_setzen(f.stoerung, plattform::e_fail, -1);
            einstellungen_pruefen(w);
            if (!einstellungen_pruefen(w) || aktuell.schaerfe != 0.35f) return 90;
            plattform::ersatz::aufrufe_mitschreiben();
            for (int i = 0; i < 48; ++i) {
                // Das Protokoll im selben Ordner schreibt, die Einstellungsdatei ruht.
                if (i == 5) schreiben(ordner + "/kranich.log", "Leistung: ...\n");
                if (einstellungen_pruefen(w)) return 91;
            }
            int oeffnungen = 0;
            for (const std::string& a : plattform::ersatz::mitgeschriebene_aufrufe()) oeffnungen += a == "CreateFileW";
            std::printf("%d mal geoeffnet\n", oeffnungen);
            // Neuer Inhalt, gleich gross, mit der Zeit des alten.
            const auto zeit = fs::last_write_time(datei);
            schreiben(datei, "bild_an=1\nbild_schaerfe=60\n");
            fs::last_write_time(datei, zeit);
            for (int i = 1; i <= f.bis_gelesen; ++i)
                if (einstellungen_pruefen(w)) return aktuell.schaerfe == 0.6f ? 0 : 92;
            return 93;
        });
        EXPECT_EQ(e.code, 0) << e.ausgabe;
        const std::string zeile = "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, "
                                  "Schaerfen ";
        EXPECT_EQ(e.zeilen(), (std::vector<std::string>{zeile + "35 %", std::to_string(f.oeffnungen) + " mal geoeffnet",
                                                        zeile + "60 %"}));
    }
}
