// Das Programm als Ganzes: Befehlszeile, Startzeile, Ende und Exit-Codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "plattform/ersatz/angebot.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/system.h"
#include "start/einstieg.h"
#include "tests/grundlagen/kindlauf.h"

namespace {

const std::string programm = KRANICH_PROGRAMM;
const std::string startzeile =
    "Kranich-Bild 1.1.167, Windows 10.0 (Build 22631), Aufnahme moeglich, Mauszeiger ausblendbar, gelber Rahmen "
    "abschaltbar";
const std::string aufruf =
    "Aufruf: Kranich-Bild.exe --omsi <pid|auto> [--eltern <pid>] [--einstellungen <datei>] [--protokoll <datei>] "
    "[--erzwingen] | --selbsttest | --umgebung";

// Jeder Lauf bekommt seinen eigenen Laufzeitordner: die Einzelinstanz-Sperre der
// Laeufe stoert sich so nicht, auch wenn Tests gleichzeitig laufen.
Kindergebnis starten(const std::vector<std::string>& args, const std::string& ordner,
                     std::vector<std::string> umgebung = {}) {
    umgebung.push_back("XDG_RUNTIME_DIR=" + ordner);
    umgebung.push_back("APPDATA=" + ordner + "/appdata");
    return programm_starten(programm, args, umgebung);
}

std::string ich() { return std::to_string(getpid()); }

}  // namespace

TEST(Programm, EndenOhneSpiel) {
    const std::string o = frischer_ordner("ohne-spiel");
    struct Fall {
        std::vector<std::string> args;
        int code;
        std::vector<std::string> zeilen;
    };
    const std::string nicht = "OMSI laeuft nicht (keine Omsi.exe gefunden).";
    const Fall faelle[] = {
        {{}, 5, {startzeile, nicht}},
        {{"--omsi", "abc"}, 5, {startzeile, nicht}},
        {{"--omsi"}, 1, {"Unbekannte Angabe: --omsi", aufruf}},
        {{"--OMSI", "1234"}, 1, {"Unbekannte Angabe: --OMSI", aufruf}},
        {{"--omsi", "1", "Gr\xC3\xBC\xC3\x9F" "e"}, 1, {"Unbekannte Angabe: Gr\xC3\xBC\xC3\x9F" "e", aufruf}},
        // Eine ueberlange Null im Argument macht daraus keine bekannte Angabe.
        {{"--umgebung\xE0\x80\x80"}, 1, {"Unbekannte Angabe: --umgebung\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", aufruf}},
        {{"--umgebung"}, 0, {startzeile}},
        {{"--umgebung", "--omsi", "1"}, 0, {startzeile}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.args.empty() ? "(keine)" : f.args[0]);
        const auto e = starten(f.args, o);
        EXPECT_EQ(e.code, f.code);
        EXPECT_EQ(e.zeilen(), f.zeilen);
    }
}

TEST(Programm, ProtokollDateiErstNachDerBefehlszeile) {
    const std::string o = frischer_ordner("protokolldatei");
    const auto falsch = starten({"--protokoll", o + "/x.log", "--unbekannt"}, o);
    EXPECT_EQ(falsch.code, 1);
    EXPECT_EQ(falsch.zeilen().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(o + "/x.log"));

    const auto gut = starten({"--protokoll", o + "/x.log", "--umgebung"}, o);
    EXPECT_EQ(gut.code, 0);
    std::ifstream f(o + "/x.log");
    std::string zeile;
    std::getline(f, zeile);
    EXPECT_TRUE(std::regex_match(zeile, std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d Kranich-Bild 1\.1\.167, .*)"))) << zeile;
}

TEST(Programm, AmTerminalMitZeit) {
    const std::string o = frischer_ordner("terminal");
    const auto e = programm_starten(programm, {"--umgebung"}, {"XDG_RUNTIME_DIR=" + o}, true);
    EXPECT_EQ(e.code, 0);
    ASSERT_EQ(e.zeilen().size(), 1u);
    EXPECT_TRUE(std::regex_match(e.zeilen()[0], std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d Kranich-Bild 1\.1\.167, .*)")));
}

TEST(Programm, EinstellungenEntscheidenUeberDenLauf) {
    const std::string o = frischer_ordner("einstellungen");
    const auto aus = starten({"--omsi", ich()}, o);
    EXPECT_EQ(aus.code, 0);
    EXPECT_EQ(aus.zeilen(), (std::vector<std::string>{startzeile, "Bildverbesserung ist aus (bild_an) - nichts zu tun."}));

    // --erzwingen: weiter mit allen Vorgaben, bis zur Uebergabe an die Ueberwachung.
    const auto erzwungen = starten({"--omsi", ich(), "--erzwingen"}, o);
    const auto z = erzwungen.zeilen();
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(z[1], "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 35 %");

    // Die Vorgabedatei unter APPDATA wird gelesen.
    std::filesystem::create_directories(o + "/appdata/Kranich");
    std::ofstream(o + "/appdata/Kranich/settings.ini") << "[Bild]\nbild_an=1\nbild_smaa=0\n";
    const auto an = starten({"--omsi", ich()}, o);
    ASSERT_GE(an.zeilen().size(), 2u);
    EXPECT_EQ(an.zeilen()[1], "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung aus, Schaerfen 35 %");

    // Ein Spiel, das nicht (mehr) laeuft, ist nicht erreichbar.
    const auto weg = starten({"--omsi", "2147483000", "--erzwingen"}, o);
    EXPECT_EQ(weg.code, 5);
    EXPECT_EQ(weg.zeilen().back(), "OMSI (Prozess 2147483000) nicht erreichbar.");
}

TEST(Programm, ZweiterStartEndetSofort) {
    const std::string o = frischer_ordner("einzelinstanz");
    // Dieser Test haelt die Sperre, wie es ein laufender erster Start taete.
    const auto e = im_kind([&] {
        setenv("XDG_RUNTIME_DIR", o.c_str(), 1);
        bool schon_da = false;
        plattform::einzelinstanz_anlegen(u"Local\\Kranich-Bild", schon_da);
        const auto zweiter = starten({"--omsi", ich(), "--erzwingen"}, o);
        std::printf("%d|%s", zweiter.code, zweiter.ausgabe.c_str());
        return schon_da ? 1 : 0;
    });
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.ausgabe, "0|" + startzeile + "\nLaeuft bereits - dieser Start endet.\n");

    // Haelt ein Start mit anderen Rechten den Namen, verweigert Windows den Zugriff darauf.
    const auto verweigert = im_kind([&] {
        setenv("XDG_RUNTIME_DIR", o.c_str(), 1);
        setenv("APPDATA", o.c_str(), 1);  // ohne Einstellungen endete ein Weiterlaufen bei "bild_an"
        plattform::ersatz::stoerung_setzen("CreateMutexW", plattform::e_accessdenied);
        const std::string pid = ich();
        const std::u16string a0 = u"Kranich-Bild", a1 = u"--omsi", a2 = plattform::utf16_wandeln(pid);
        const char16_t* argv[] = {a0.c_str(), a1.c_str(), a2.c_str(), nullptr};
        return einstieg(3, argv);
    });
    EXPECT_EQ(verweigert.code, 0);
    EXPECT_EQ(verweigert.zeilen(), (std::vector<std::string>{startzeile, "Laeuft bereits - dieser Start endet."}));
}

// Beim Start erst die Dateizeit, dann die Einstellungen: so traegt eine Aenderung, die
// dazwischen geschrieben wird, eine neuere Zeit als die gesehene und wird nachgelesen.
TEST(Programm, EinstellungenNachDerDateizeitGelesen) {
    const std::string o = frischer_ordner("einstellungen-reihenfolge");
    const std::string datei = o + "/settings.ini";
    std::ofstream(datei) << "bild_an=0\n";
    const auto e = im_kind([&] {
        setenv("XDG_RUNTIME_DIR", o.c_str(), 1);
        plattform::ersatz::aufrufe_mitschreiben();
        const std::string pid = ich();
        const std::u16string a0 = u"Kranich-Bild", a1 = u"--omsi", a2 = plattform::utf16_wandeln(pid),
                             a3 = u"--einstellungen", a4 = plattform::utf16_wandeln(datei);
        const char16_t* argv[] = {a0.c_str(), a1.c_str(), a2.c_str(), a3.c_str(), a4.c_str(), nullptr};
        const int code = einstieg(5, argv);
        // Dateizeit (GetFileAttributesExW) und Lesen (CreateFileW) in ihrer Reihenfolge.
        for (const std::string& aufruf : plattform::ersatz::mitgeschriebene_aufrufe())
            if (aufruf == "GetFileAttributesExW" || aufruf == "CreateFileW") std::printf("Aufruf %s\n", aufruf.c_str());
        return code;
    });
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.zeilen(), (std::vector<std::string>{startzeile, "Bildverbesserung ist aus (bild_an) - nichts zu tun.",
                                                    "Aufruf GetFileAttributesExW", "Aufruf CreateFileW"}));
}

TEST(Programm, OhneFensteraufnahmeCode2) {
    const std::string o = frischer_ordner("ohne-aufnahme");
    const auto e = im_kind([&] {
        setenv("XDG_RUNTIME_DIR", o.c_str(), 1);
        plattform::ersatz::angebot().aufnahme = false;
        plattform::ersatz::angebot().mauszeiger = false;
        plattform::ersatz::angebot().rahmen = false;
        const std::string pid = ich();
        const std::u16string a0 = u"Kranich-Bild", a1 = u"--omsi", a2 = plattform::utf16_wandeln(pid);
        const char16_t* argv[] = {a0.c_str(), a1.c_str(), a2.c_str(), nullptr};
        return einstieg(3, argv);
    });
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(e.zeilen(),
              (std::vector<std::string>{
                  "Kranich-Bild 1.1.167, Windows 10.0 (Build 22631), Aufnahme NICHT moeglich, Mauszeiger nicht "
                  "ausblendbar, gelber Rahmen nicht abschaltbar (vor Windows 11)",
                  "Windows kann hier keine Fenster aufnehmen (erst ab Windows 10 1903) - Bildverbesserung nicht "
                  "moeglich."}));
}

TEST(Programm, SucheFindetOmsiInJederSchreibweise) {
    const std::string o = frischer_ordner("suche");
    std::filesystem::copy_file("/bin/sleep", o + "/OMSI.EXE");
    const auto spiel = fork();
    if (spiel == 0) {
        execl((o + "/OMSI.EXE").c_str(), "OMSI.EXE", "3", static_cast<char*>(nullptr));
        _exit(127);
    }
    usleep(200000);
    const auto e = starten({"--omsi", "auto"}, o);
    kill(spiel, SIGKILL);
    waitpid(spiel, nullptr, 0);
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.zeilen().back(), "Bildverbesserung ist aus (bild_an) - nichts zu tun.");
}
