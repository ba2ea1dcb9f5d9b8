// Das Programm als Ganzes: Befehlszeile, Startzeile, Ende und Exit-Codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "kranich_version.h"
#include "plattform/ersatz/angebot.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/system.h"
#include "start/einstieg.h"
#include "tests/grundlagen/kindlauf.h"

namespace {

const std::string programm = KRANICH_PROGRAMM;
const std::string startzeile =
    "Kranich-Bild " KRANICH_VERSION ", Windows 10.0 (Build 22631), Aufnahme moeglich, Mauszeiger ausblendbar, gelber Rahmen "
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

// Der Einstieg mit --omsi <Spiel> --einstellungen <datei> (und --erzwingen). Das Spiel hat nie ein
// Fenster; es endet nach 1,5 s, waehrend die Ueberwachung darauf wartet.
int mit_fensterlosem_spiel(Wartekind& spiel, const std::string& datei, bool erzwingen = false) {
    std::thread ende([&] {
        usleep(1500000);
        spiel.toeten();
    });
    const std::string pid = std::to_string(spiel.kennung());
    const std::u16string a0 = u"Kranich-Bild", a1 = u"--omsi", a2 = plattform::utf16_wandeln(pid),
                         a3 = u"--einstellungen", a4 = plattform::utf16_wandeln(datei), a5 = u"--erzwingen";
    const char16_t* argv[] = {a0.c_str(), a1.c_str(), a2.c_str(), a3.c_str(),
                              a4.c_str(), erzwingen ? a5.c_str() : nullptr, nullptr};
    const int code = einstieg(erzwingen ? 6 : 5, argv);
    ende.join();
    return code;
}

std::string ich() { return std::to_string(getpid()); }

std::vector<std::string> laufumgebung(const std::string& ordner) {
    return {"XDG_RUNTIME_DIR=" + ordner, "APPDATA=" + ordner + "/appdata"};
}

const std::string einstellungszeile =
    "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 35 %";

// Das Programm mit einem Spiel als Kindprozess: der Ersatz-Desktop des Programms haelt kein
// Fenster dieses Spiels, also wartet die Ueberwachung. 'danach' handelt, wenn sie eine Weile
// gewartet hat; dann muss das Programm von selbst enden.
template <class F>
Kindergebnis mit_spiel(std::vector<std::string> args, const std::string& ordner, const std::string& letzte_startzeile,
                       F danach) {
    Wartekind spiel;
    args.insert(args.begin(), {"--omsi", std::to_string(spiel.kennung())});
    Laufendes p(programm, args, laufumgebung(ordner));
    EXPECT_TRUE(p.zeile_abwarten(letzte_startzeile));
    usleep(1200000);  // einige Runden des Wartens auf das Fenster
    EXPECT_TRUE(p.laeuft());
    danach(spiel);
    return p.abwarten();
}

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
        // Ein Zeilenwechsel im Argument taeuscht keine eigene Zeile vor.
        {{"--omsi", "1", "x\nEnde: OMSI beendet."}, 1, {"Unbekannte Angabe: x\\nEnde: OMSI beendet.", aufruf}},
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

    // --erzwingen: weiter mit allen Vorgaben bis in die Ueberwachung.
    const auto erzwungen = mit_spiel({"--erzwingen"}, o, einstellungszeile, [](Wartekind& s) { s.toeten(); });
    EXPECT_EQ(erzwungen.zeilen(), (std::vector<std::string>{startzeile, einstellungszeile, "Ende: OMSI beendet."}));

    // Die Vorgabedatei unter APPDATA wird gelesen.
    std::filesystem::create_directories(o + "/appdata/Kranich");
    std::ofstream(o + "/appdata/Kranich/settings.ini") << "[Bild]\nbild_an=1\nbild_smaa=0\n";
    const std::string ohne_smaa =
        "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung aus, Schaerfen 35 %";
    const auto an = mit_spiel({}, o, ohne_smaa, [](Wartekind& s) { s.toeten(); });
    EXPECT_EQ(an.code, 0);
    EXPECT_EQ(an.zeilen(), (std::vector<std::string>{startzeile, ohne_smaa, "Ende: OMSI beendet."}));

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
        const auto zweiter = starten({"--omsi", ich(), "--erzwingen"}, o);  // endet vor der Ueberwachung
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

// Beim Start erst die Dateizeit, dann die Einstellungen, dann noch einmal die Dateizeit: eine
// Aenderung, die dazwischen geschrieben wird, gilt nicht als gelesen. Und das zweimal: erst der
// zweite gleiche Blick laesst den Stand gelten.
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
                                                    "Aufruf GetFileAttributesExW", "Aufruf CreateFileW",
                                                    "Aufruf GetFileAttributesExW", "Aufruf GetFileAttributesExW",
                                                    "Aufruf CreateFileW", "Aufruf GetFileAttributesExW"}));
}

// Ein Launcher, der gerade schreibt, waehrend das Programm startet: was der erste Blick sieht, ist
// nicht sein Stand. Der Launcher macht seinen naechsten Zug, nachdem das Programm einmal ganz
// hingesehen hat (Blick, Lesen, Blick danach; ohne Datei nur der Blick), also vor dessen naechstem
// Blick. Nie darf der halbe Stand als "aus" enden.
TEST(Programm, EinstellungenDesLaunchersMittenImSchreibenBeimStart) {
    struct Fall {
        const char* name;
        const char* vorher;  // nullptr: die Datei fehlt gerade
        const char* nachher;
        bool anhaengen;  // der zweite Zug haengt an (sonst: neu schreiben)
        std::string zeile;
    };
    const std::string sechzig =
        "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 60 %";
    const Fall faelle[] = {
        {"in zwei Zuegen", "[Launcher]\nsprache=de\n", "bild_an=1\n", true, einstellungszeile},
        {"ersetzt (geloescht, dann neu angelegt)", nullptr, "bild_an=1\nbild_schaerfe=60\n", false, sechzig},
        {"geleert, dann geschrieben", "", "bild_an=1\nbild_schaerfe=60\n", false, sechzig},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string o = frischer_ordner("einstellungen-start-zuege");
        const std::string datei = o + "/settings.ini";
        if (f.vorher) std::ofstream(datei, std::ios::binary) << f.vorher;
        const auto e = im_kind([&] {
            setenv("XDG_RUNTIME_DIR", o.c_str(), 1);
            Wartekind spiel;
            int blicke = 0;
            plattform::ersatz::beim_aufruf(
                "GetFileAttributesExW",
                [&] {
                    if (++blicke != (f.vorher ? 3 : 2)) return;
                    usleep(20000);  // eine Schreibzeit, die sich sicher unterscheidet
                    std::ofstream(datei, std::ios::binary | (f.anhaengen ? std::ios::app : std::ios::trunc))
                        << f.nachher;
                },
                -1);
            return mit_fensterlosem_spiel(spiel, datei);
        });
        EXPECT_EQ(e.code, 0);
        EXPECT_EQ(e.zeilen(), (std::vector<std::string>{startzeile, f.zeile, "Ende: OMSI beendet."}));
    }
}

// Bleibt die Datei mit --erzwingen ueber den ganzen Start gesperrt (ein Launcher oder
// Virenpruefer haelt sie ohne Freigabe offen), laeuft das Programm mit den Vorgaben, und die erste
// Pruefung, die sie lesen kann, liest nach.
TEST(Programm, GesperrteEinstellungenBeimStartWerdenNachgelesen) {
    const std::string o = frischer_ordner("einstellungen-gesperrt");
    const std::string datei = o + "/settings.ini";
    std::ofstream(datei) << "bild_an=1\nbild_schaerfe=60\n";
    const auto e = im_kind([&] {
        setenv("XDG_RUNTIME_DIR", o.c_str(), 1);
        Wartekind spiel;
        plattform::ersatz::stoerung_setzen("CreateFileW", plattform::aus_win32(32), -1);  // ERROR_SHARING_VIOLATION
        // Frei wird sie, wenn der Start vorbei ist und das Spiel geoeffnet wird.
        plattform::ersatz::beim_aufruf("OpenProcess", [] { plattform::ersatz::stoerungen_aufheben(); });
        return mit_fensterlosem_spiel(spiel, datei, true);
    });
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.zeilen(), (std::vector<std::string>{
                              startzeile,
                              "Einstellungsdatei noch nicht lesbar: " + datei +
                                  " (0x80070020 The process cannot access the file because it is being used by another "
                                  "process.) - bis sie es ist, gelten die Vorgaben.",
                              einstellungszeile,
                              "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 60 %",
                              "Ende: OMSI beendet."}));
}

// Eine Einstellungsdatei, die da ist, aber beim Start gesperrt (der Launcher schreibt noch, ein
// Virenpruefer haelt sie offen): bis etwa eine Sekunde lang wird sie wieder versucht. Bleibt sie
// gesperrt, endet der Start mit einer Zeile, die Datei und Grund nennt, und einem Code, den der
// Launcher nicht fuer "aus" halten kann.
TEST(Programm, GesperrteEinstellungenBeimStart) {
    struct Fall {
        const char* name;
        int sperren;  // so viele Versuche, die Datei zu oeffnen, scheitern (-1: alle)
        // Hinter der Sperre schreibt der Launcher in Zuegen: beim zweiten Blick steht erst der
        // Abschnitt ohne bild_an da, beim dritten der fertige Stand.
        bool in_zuegen;
        // Der Launcher ersetzt die Datei (loeschen, neu anlegen): beim Oeffnen ist sie fort, zwei
        // Blicke spaeter wieder da.
        bool ersetzt;
        int code;
        std::vector<std::string> zeilen;
    };
    const std::string o = frischer_ordner("einstellungen-start-gesperrt");
    const std::string datei = o + "/settings.ini";
    const std::string fertig = "bild_an=1\nbild_schaerfe=60\n";
    const std::string sechzig =
        "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 60 %";
    const Fall faelle[] = {
        {"gesperrt, dann frei", 3, false, false, 0, {startzeile, sechzig, "Ende: OMSI beendet."}},
        {"gesperrt und in Zuegen geschrieben", 1, true, false, 0, {startzeile, sechzig, "Ende: OMSI beendet."}},
        {"beim Oeffnen ersetzt", 0, false, true, 0, {startzeile, sechzig, "Ende: OMSI beendet."}},
        {"gesperrt fuer immer", -1, false, false, 10,
         {startzeile, "Einstellungsdatei nicht lesbar: " + datei +
                          " (0x80070020 The process cannot access the file because it is being used by another "
                          "process.) - die Bildverbesserung startet nicht."}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto e = im_kind([&] {
            setenv("XDG_RUNTIME_DIR", o.c_str(), 1);
            std::ofstream(datei, std::ios::trunc) << fertig;
            Wartekind spiel;
            if (f.sperren != 0) plattform::ersatz::stoerung_setzen("CreateFileW", plattform::aus_win32(32), f.sperren);
            int blicke = 0;
            if (f.in_zuegen)
                plattform::ersatz::beim_aufruf(
                    "GetFileAttributesExW",
                    [&] {
                        ++blicke;
                        if (blicke != 2 && blicke != 3) return;
                        usleep(20000);  // eine Schreibzeit, die sich sicher unterscheidet
                        std::ofstream(datei, std::ios::trunc) << (blicke == 2 ? "[Launcher]\nsprache=de\n" : fertig);
                    },
                    -1);
            int fort = 0;
            if (f.ersetzt) {
                plattform::ersatz::beim_aufruf("CreateFileW", [&] { std::remove(datei.c_str()); });
                plattform::ersatz::beim_aufruf(
                    "GetFileAttributesExW",
                    [&] {
                        if (std::ifstream(datei) || ++fort != 2) return;
                        std::ofstream(datei, std::ios::trunc) << fertig;
                    },
                    -1);
            }
            return mit_fensterlosem_spiel(spiel, datei);
        });
        EXPECT_EQ(e.code, f.code);
        EXPECT_EQ(e.zeilen(), f.zeilen);
    }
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
                  "Kranich-Bild " KRANICH_VERSION ", Windows 10.0 (Build 22631), Aufnahme NICHT moeglich, Mauszeiger nicht "
                  "ausblendbar, gelber Rahmen nicht abschaltbar (vor Windows 11)",
                  "Windows kann hier keine Fenster aufnehmen (erst ab Windows 10 1903) - Bildverbesserung nicht "
                  "moeglich."}));
}

// Wo nicht die Aufnahme des Systems laeuft (unter Wine), sagt die Zeile nach der Startzeile,
// welche und warum; auch fuer --umgebung. Sonst bleibt es bei der einen Startzeile (oben).
TEST(Programm, AufnahmewegNachDerStartzeile) {
    const std::string o = frischer_ordner("aufnahmeweg");
    const std::string weg = "ueber GDI unter Wine 10.0 (Windows.Graphics.Capture fehlt)";
    for (const char16_t* modus : {u"--umgebung", u"--omsi"}) {
        const auto e = im_kind([&] {
            setenv("XDG_RUNTIME_DIR", o.c_str(), 1);
            setenv("APPDATA", o.c_str(), 1);
            plattform::ersatz::angebot().aufnahmeweg = weg;
            const std::u16string a0 = u"Kranich-Bild", a2 = plattform::utf16_wandeln(ich());
            const bool umgebung = std::u16string(modus) == u"--umgebung";
            const char16_t* argv[] = {a0.c_str(), modus, umgebung ? nullptr : a2.c_str(), nullptr};
            return einstieg(umgebung ? 2 : 3, argv);
        });
        std::vector<std::string> soll{startzeile, "Aufnahme " + weg + "."};
        if (std::u16string(modus) == u"--omsi") soll.push_back("Bildverbesserung ist aus (bild_an) - nichts zu tun.");
        EXPECT_EQ(e.zeilen(), soll);
        EXPECT_EQ(e.code, 0);
    }
}

// Wirkte das Manifest nicht (eine Kompatibilitaetseinstellung), sagen es die Startzeilen, auch
// fuer --umgebung; der Selbsttest nennt es vor seinen Pruefpunkten.
TEST(Programm, DpiZeileNachDenStartzeilen) {
    const std::string o = frischer_ordner("dpi");
    const auto e = im_kind([&] {
        setenv("XDG_RUNTIME_DIR", o.c_str(), 1);
        plattform::ersatz::angebot().dpi = {plattform::Dpibewusstsein::system, plattform::Dpibewusstsein::pro_bildschirm,
                                            false};
        const std::u16string a0 = u"Kranich-Bild", a1 = u"--umgebung";
        const char16_t* argv[] = {a0.c_str(), a1.c_str(), nullptr};
        return einstieg(2, argv);
    });
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.zeilen(), (std::vector<std::string>{startzeile,
                                                    "DPI: Das Programm lief nur systemweit DPI-bewusst (eine "
                                                    "Kompatibilitaetseinstellung?) - jetzt pro Bildschirm fuer jeden "
                                                    "Faden, der Fenster misst."}));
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

TEST(Programm, UeberwachungEndetMitSpielLauncherUndEinstellungen) {
    // Das Spiel endet, der Launcher endet, die Datei schaltet ab: jedes beendet das Warten auf
    // das Fenster mit Code 0 und seiner Zeile.
    const std::string o = frischer_ordner("ueberwachung");
    const std::string datei = o + "/launcher.ini";
    std::ofstream(datei) << "sprache=de\nbild_an=1\n";

    const auto spiel = mit_spiel({"--einstellungen", datei}, o, einstellungszeile, [](Wartekind& s) { s.toeten(); });
    EXPECT_EQ(spiel.code, 0);
    EXPECT_EQ(spiel.zeilen(), (std::vector<std::string>{startzeile, einstellungszeile, "Ende: OMSI beendet."}));

    Wartekind launcher;
    const auto ohne_launcher = mit_spiel({"--eltern", std::to_string(launcher.kennung()), "--einstellungen", datei}, o,
                                         einstellungszeile, [&](Wartekind&) { launcher.toeten(); });
    EXPECT_EQ(ohne_launcher.code, 0);
    EXPECT_EQ(ohne_launcher.zeilen().back(), "Ende: Launcher beendet.");

    const auto abgeschaltet = mit_spiel({"--einstellungen", datei}, o, einstellungszeile, [&](Wartekind&) {
        std::ofstream(datei, std::ios::trunc) << "sprache=de\nbild_an=0\n";
        // Die Schreibzeit soll sich sicher von der gelesenen unterscheiden.
        std::filesystem::last_write_time(datei, std::filesystem::last_write_time(datei) + std::chrono::seconds(2));
    });
    EXPECT_EQ(abgeschaltet.code, 0);
    EXPECT_EQ(abgeschaltet.zeilen(), (std::vector<std::string>{startzeile, einstellungszeile, "Ende: abgeschaltet."}));
}

TEST(Programm, ProtokollNieInDieEinstellungsdatei) {
    // Dieselbe Datei unter anderer Schreibweise; einmal schon da, einmal noch nicht.
    const std::string o = frischer_ordner("protokoll-einstellungen");
    std::filesystem::create_directories(o + "/unter");
    const std::string datei = o + "/launcher.ini";
    const std::string inhalt = "sprache=de\nbild_an=1\n";
    const std::string hinweis = "Die Protokolldatei ist die Einstellungsdatei des Launchers - sie wird nicht benutzt.";
    std::ofstream(datei) << inhalt;
    const auto da = mit_spiel({"--einstellungen", datei, "--protokoll", o + "/unter/../launcher.ini"}, o,
                              einstellungszeile, [](Wartekind& s) { s.toeten(); });
    EXPECT_EQ(da.code, 0);
    EXPECT_EQ(da.zeilen(), (std::vector<std::string>{hinweis, startzeile, einstellungszeile, "Ende: OMSI beendet."}));
    std::ifstream f(datei, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), inhalt);

    const auto fehlt = starten({"--omsi", "2147483000", "--einstellungen", o + "/neu.ini", "--protokoll",
                                o + "/./neu.ini", "--erzwingen"},
                               o);
    EXPECT_EQ(fehlt.code, 5);
    ASSERT_FALSE(fehlt.zeilen().empty());
    EXPECT_EQ(fehlt.zeilen()[0], hinweis);
    EXPECT_EQ(std::filesystem::file_size(o + "/neu.ini"), 0u);

    // Die Vorgabedatei unter APPDATA zaehlt ebenso; eine andere Datei bekommt das Protokoll.
    std::filesystem::create_directories(o + "/appdata/Kranich");
    std::ofstream(o + "/appdata/Kranich/settings.ini") << "bild_an=0\n";
    const auto vorgabe = starten({"--omsi", ich(), "--protokoll", o + "/appdata/Kranich/../Kranich/settings.ini"}, o);
    EXPECT_EQ(vorgabe.zeilen()[0], hinweis);
    const auto anders = starten({"--omsi", ich(), "--protokoll", o + "/k.log"}, o);
    EXPECT_EQ(anders.zeilen()[0], startzeile);
    EXPECT_GT(std::filesystem::file_size(o + "/k.log"), 0u);
}

TEST(Programm, PfadeAusUngueltigemUtf8BleibenUnveraendert) {
    // Ein Byte, das kein UTF-8 ist, darf nicht zu U+FFFD werden: sonst oeffnete das Programm die
    // Datei, deren Name U+FFFD wirklich enthaelt.
    const std::string o = frischer_ordner("roh");
    const std::string roh = o + "/einst\xFF\xC3.ini", ersetzt = o + "/einst\xEF\xBF\xBD\xEF\xBF\xBD.ini";
    std::ofstream(roh) << "bild_an=1\nbild_smaa=0\n";
    std::ofstream(ersetzt) << "bild_an=1\n";
    const std::string ohne_smaa =
        "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung aus, Schaerfen 35 %";
    const std::string log = o + "/k\xFE.log";
    const auto e = mit_spiel({"--einstellungen", roh, "--protokoll", log}, o, ohne_smaa,
                             [](Wartekind& s) { s.toeten(); });
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.zeilen(), (std::vector<std::string>{startzeile, ohne_smaa, "Ende: OMSI beendet."}));
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_GT(std::filesystem::file_size(log), 0u);
    EXPECT_FALSE(std::filesystem::exists(o + "/k\xEF\xBF\xBD.log"));
}
