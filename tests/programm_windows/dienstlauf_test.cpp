// Das ausgelieferte Programm mit seiner echten Fensteraufnahme unter Wine 10, gegen den
// nachgebildeten Aufnahmedienst (tests/aufnahmedienst, gestartet unter werkzeuge/mit-aufnahmedienst):
// der ganze Selbsttest, die Bildverbesserung ueber einem Spiel in einem anderen Prozess, die
// Fehler beim Start und beim Holen der Bilder, ein Fenster, das waehrend des Laufs geht, und die
// Rahmenfrage. Nach jedem Lauf ist jeder Gegenstand des Dienstes zurueckgegeben.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "selbsttest/probebild.h"
#include "selbsttest/pruefpunkt.h"
#include "selbsttest/schirmbild.h"
#include "selbsttest/schirmpruefung.h"
#include "tests/plattform/grab.h"
#include "tests/plattform/kindprozess.h"
#include "tests/programm_windows/lauf_hilfen.h"
#include "tests/selbsttest/ausgabe_pruefen.h"

namespace fs = std::filesystem;

using namespace lauf;

namespace {

const fs::path programm = windowsweg(KRANICH_PROGRAMM);

// Die Ordner dieser Tests liegen neben denen der Laeufe mit GDI, nicht zwischen ihnen.
fs::path dienst_ordner(const std::string& name) { return lauf::frischer_ordner("dienstlauf/" + name); }

bool enthaelt(const std::vector<std::string>& zeilen, const std::string& zeile) {
    return std::find(zeilen.begin(), zeilen.end(), zeile) != zeilen.end();
}

// Der Bericht des Dienstes: "name=wert" je Zeile.
using Bericht = std::map<std::string, std::string>;
Bericht bericht_lesen(const fs::path& datei) {
    Bericht b;
    for (const std::string& z : zeilen_lesen(datei)) {
        const std::size_t g = z.find('=');
        if (g != std::string::npos) b[z.substr(0, g)] = z.substr(g + 1);
    }
    return b;
}
std::string wert(const Bericht& b, const std::string& name) {
    const auto it = b.find(name);
    return it == b.end() ? "-" : it->second;
}

// Nach dem Ende des Programms: jedes Element, jeder Vorrat, jedes Bild, jede Oberflaeche, Sitzung,
// Operation, jeder gehaltene Empfaenger und jede Anmeldung ist zurueck; kein Bild blieb beim
// Programm, nachdem es das naechste genommen hatte, und nie hielt es alle Puffer fest (ein Bild je
// Bild behalten: die Aufnahme steht nach zwei Bildern).
void alles_zurueck(const Bericht& b) {
    ASSERT_FALSE(b.empty()) << "kein Bericht des Aufnahmedienstes";
    for (const char* name : {"lebend_element", "lebend_vorrat", "lebend_bild", "lebend_oberflaeche", "lebend_sitzung",
                             "lebend_handler", "lebend_operation", "anmeldungen"})
        EXPECT_EQ(wert(b, name), "0") << name;
    EXPECT_EQ(wert(b, "gehalten_nach_naechstem"), "-") << "ein Bild blieb beim Programm nach dem naechsten";
    EXPECT_EQ(wert(b, "puffer_beim_programm_fest"), "-") << "das Programm hielt alle Puffer fest, die Aufnahme stand";
}

// Einstellung des Dienstes fuer einen Kindprozess, mit dem Bericht in 'ordner'. Eine halbe Sekunde
// darf ein Bild nach dem naechsten beim Programm bleiben: das Programm schliesst es im selben
// Aufruf, die Zeit reicht auch auf einer vollen Maschine.
std::pair<std::wstring, std::wstring> dienst(const fs::path& ordner, const std::wstring& weiteres = L"") {
    return {L"KRANICH_AUFNAHMEDIENST", L"halten_ms=500;bericht=" + (ordner / "dienst.txt").wstring() + L";" + weiteres};
}

// Ein Spiel (eine Kopie des Programms als Omsi.exe mit dem Ersatzfenster) und die
// Bildverbesserung darueber, gestartet wie vom Launcher.
struct Lauf {
    fs::path ordner, einstellungen, ausgabe;
    Kindprozess spiel, bild;
    HWND spielfenster = nullptr;

    Lauf(const std::string& name, const std::string& einstellungstext) : ordner(dienst_ordner(name)) {
        einstellungen = ordner / "launcher.ini";
        ausgabe = ordner / "ausgabe.txt";
        schreiben(einstellungen, einstellungstext);
    }
    void spiel_starten() {
        const fs::path omsi = ordner / "Omsi.exe";
        fs::copy_file(programm, omsi);
        ASSERT_TRUE(spiel.starten(omsi, {L"--ersatzfenster", L"300"}, ordner / "spiel.txt"));
        spielfenster = sichtbares_fenster(spiel.kennung(), "KranichBildErsatzOmsi", 60);
        ASSERT_NE(spielfenster, nullptr);
    }
    void bild_starten(DWORD eltern, const std::wstring& dienstangaben,
                      std::vector<std::pair<std::wstring, std::wstring>> umgebung = {}) {
        umgebung.push_back(dienst(ordner, dienstangaben));
        ASSERT_TRUE(bild.starten(programm,
                                 {L"--omsi", L"auto", L"--eltern", std::to_wstring(eltern), L"--einstellungen",
                                  einstellungen.wstring()},
                                 ausgabe, umgebung));
    }
    std::vector<std::string> zeilen() const { return zeilen_lesen(ausgabe); }
    bool hat_zeile(const std::string& z) const { return enthaelt(zeilen(), z); }
    Bericht bericht() const { return bericht_lesen(ordner / "dienst.txt"); }
};

const std::string mit_rahmen_zeile =
    "Windows zeichnet einen gelben Rahmen um OMSI - erst ab Windows 11 abschaltbar";

// Mit der Leistungsmessung (von Hand) oder bis zum Ende der Laufpruefungen (ctest: die Messung
// auf wined3d laeuft schon in selbsttest_wine). Beim Ende der Laufpruefungen ist der Ablauf
// abgebaut: der Dienst hat dann seinen Bericht geschrieben, auch wenn der Prozess danach hart endet.
void dienst_selbsttest_pruefen(bool mit_leistung) {
    const fs::path ordner = dienst_ordner("selbsttest"), bilder = ordner / "bilder";
    fs::create_directories(bilder);
    Kindprozess k;
    ASSERT_TRUE(k.starten(programm, {L"--selbsttest"}, ordner / "ausgabe.txt",
                          {{L"BILD_BILDER", bilder.wstring()}, {L"TMP", ordner.wstring()}, {L"TEMP", ordner.wstring()},
                           dienst(ordner)}));
    if (mit_leistung) {
        const int code = k.abwarten(20 * 60 * 1000);
        const std::vector<std::string> zeilen = zeilen_lesen(ordner / "ausgabe.txt");
        selbsttest_ausgabe_pruefen(code, zeilen, bilder.string());
        EXPECT_TRUE(enthaelt(zeilen, "Selbsttest: 48 von 48 bestanden"));
    } else {
        EXPECT_TRUE(selbsttest_ohne_leistung(k, ordner / "ausgabe.txt", 15 * 60));
        selbsttest_ausgabe_pruefen_ohne_leistung(zeilen_lesen(ordner / "ausgabe.txt"), bilder.string());
    }
    const Bericht b = bericht_lesen(ordner / "dienst.txt");
    alles_zurueck(b);
    EXPECT_NE(wert(b, "bilder_ausgegeben"), "-");
    EXPECT_EQ(wert(b, "gestartet"), "1");
    EXPECT_EQ(wert(b, "rahmen"), "0");
    // Der Selbsttest vergroessert, minimiert und holt das Fenster zurueck; je nach Takt sieht der
    // Dienst dabei mehr als eine neue Groesse (unter Last ein Recreate, auf einer ruhigen Maschine
    // drei). Nie aber eines je Bild.
    const int neu_angelegt = std::atoi(wert(b, "neu_angelegt").c_str());
    EXPECT_GE(neu_angelegt, 1);
    EXPECT_LE(neu_angelegt, 3);
}

}  // namespace

TEST(Dienstlauf, SelbsttestBestehtMitVierBildern) { dienst_selbsttest_pruefen(true); }
TEST(Dienstlauf, SelbsttestBestehtOhneLeistungsmessung) { dienst_selbsttest_pruefen(false); }

// Meldet das Element 0 x 0 (Windows tut das bei manchen Fenstern), beginnt der Vorrat mit 16 x 16;
// das erste Bild mit gueltiger Groesse legt ihn in dieser Groesse neu an, und das Pruefbild liegt
// wie sonst ueber dem Spiel.
TEST(Dienstlauf, ElementOhneGroesseBeginntKleinUndWaechst) {
    Lauf l("groesse_null", "[Launcher]\r\nbild_an=1\r\nbild_pruefbild=1\r\n");
    ASSERT_NO_FATAL_FAILURE(l.spiel_starten());
    ASSERT_NO_FATAL_FAILURE(l.bild_starten(GetCurrentProcessId(), L"groesse_null=1"));
    EXPECT_TRUE(abwarten(90, [&] { return probebild_treffer(l.spielfenster, true) == 9; }))
        << probebild_treffer(l.spielfenster, true) << " von 9";
    l.spiel.toeten();
    EXPECT_EQ(l.bild.abwarten(60 * 1000), 0);
    const Bericht b = l.bericht();
    alles_zurueck(b);
    EXPECT_EQ(wert(b, "vorrat_anfang"), "16x16");
    EXPECT_EQ(wert(b, "neu_angelegt"), "1");
    EXPECT_NE(wert(b, "vorrat_groesse"), "16x16");
}

// Wie der Launcher startet: das Pruefbild liegt umgekehrt ueber dem Spiel, neue Einstellungen
// wirken im Lauf, das Ende des Spiels beendet den Lauf mit 0. Die Sitzung bekam, was das Programm
// unter 24H2 verlangt: kein Mauszeiger, kein Rahmen, 1 ms Abstand, zwei Puffer B8G8R8A8.
TEST(Dienstlauf, VerbessertDasSpielEinesAnderenProzesses) {
    Lauf l("fremd", "[Launcher]\r\nbild_an=1\r\nbild_pruefbild=1\r\n");
    ASSERT_NO_FATAL_FAILURE(l.spiel_starten());
    ASSERT_NO_FATAL_FAILURE(l.bild_starten(GetCurrentProcessId(), L""));

    EXPECT_TRUE(abwarten(90, [&] {
        return sichtbares_fenster(l.bild.kennung(), "KranichBildUeberlage") &&
               probebild_treffer(l.spielfenster, true) == 9;
    })) << probebild_treffer(l.spielfenster, true) << " von 9";

    schreiben(l.einstellungen,
              "[Launcher]\r\nbild_an=1\r\nbild_pruefbild=0\r\nbild_farbe=0\r\nbild_leuchten=0\r\nbild_smaa=0\r\n"
              "bild_schaerfe=0\r\n");
    EXPECT_TRUE(abwarten(60, [&] { return probebild_treffer(l.spielfenster, false) == 9; }))
        << probebild_treffer(l.spielfenster, false) << " von 9";
    EXPECT_EQ(l.bild.abwarten(0), -1) << "der Lauf ist beim Umschalten zu Ende gegangen";
    // Eine Weile weiter: stuende die Aufnahme, weil das Programm Bilder festhaelt, fiele es dem
    // Dienst jetzt auf (das Umschalten selbst braucht kein neues Bild).
    std::this_thread::sleep_for(std::chrono::seconds(2));

    l.spiel.toeten();
    EXPECT_EQ(l.bild.abwarten(60 * 1000), 0);
    const std::vector<std::string> zeilen = l.zeilen();
    ASSERT_FALSE(zeilen.empty());
    EXPECT_EQ(zeilen.back(), "Ende: OMSI beendet.");
    EXPECT_EQ(zeilen.front(),
              zeilen.front().substr(0, zeilen.front().find(", Aufnahme")) +
                  ", Aufnahme moeglich, Mauszeiger ausblendbar, gelber Rahmen abschaltbar");
    EXPECT_TRUE(enthaelt(zeilen, "Aufnahme laeuft (ohne Rahmen, jedes Bild)."));

    const Bericht b = l.bericht();
    alles_zurueck(b);
    EXPECT_EQ(wert(b, "mauszeiger"), "0");
    EXPECT_EQ(wert(b, "rahmen"), "0");
    EXPECT_EQ(wert(b, "abstand"), "10000");
    EXPECT_EQ(wert(b, "puffer"), "2");
    EXPECT_EQ(wert(b, "format"), "87");
    EXPECT_EQ(wert(b, "gestartet"), "1");
    EXPECT_EQ(wert(b, "zugriff_erbeten"), "1");
}

// Das andere Ende eines Laufs: der Launcher endet, oder die Einstellungen schalten ab.
TEST(Dienstlauf, EndetMitDemLauncherUndBeimAbschalten) {
    struct Fall {
        const char* name;
        bool launcher_endet;
        const char* ende;
    };
    for (const Fall& f : {Fall{"ende_launcher", true, "Ende: Launcher beendet."},
                          Fall{"ende_abgeschaltet", false, "Ende: abgeschaltet."}}) {
        SCOPED_TRACE(f.name);
        Lauf l(f.name, "bild_an=1\r\n");
        ASSERT_NO_FATAL_FAILURE(l.spiel_starten());
        Kindprozess launcher;
        const fs::path launcherprogramm = l.ordner / "Launcher.exe";
        fs::copy_file(programm, launcherprogramm);
        ASSERT_TRUE(launcher.starten(launcherprogramm, {L"--ersatzfenster", L"300"}, l.ordner / "launcher.txt"));
        ASSERT_NO_FATAL_FAILURE(l.bild_starten(launcher.kennung(), L""));
        ASSERT_TRUE(abwarten(90, [&] { return l.hat_zeile("Aufnahme laeuft (ohne Rahmen, jedes Bild)."); }));

        if (f.launcher_endet)
            launcher.toeten();
        else
            schreiben(l.einstellungen, "bild_an=0\r\n");
        EXPECT_EQ(l.bild.abwarten(60 * 1000), 0);
        ASSERT_FALSE(l.zeilen().empty());
        EXPECT_EQ(l.zeilen().back(), f.ende);
        EXPECT_EQ(l.spiel.abwarten(0), -1) << "das Spiel endet nicht mit der Bildverbesserung";
        alles_zurueck(l.bericht());
    }
}

// Scheitert ein Schritt der Aufnahme beim Start, endet das Programm mit Code 4 und dem Text des
// Schritts; was bis dahin angelegt war, ist zurueckgegeben.
TEST(Dienstlauf, StartfehlerEndenMitTextUndCode4) {
    struct Fall {
        const char* name;
        const wchar_t* dienstangaben;
        const char* zeile;
    };
    const Fall faelle[] = {
        {"element", L"fehler_element=0x80070057",
         "Start fehlgeschlagen: Fenster nicht aufnehmbar: 0x80070057 Invalid parameter."},
        // Ohne eigene Beschreibung des Fehlers steht der Systemtext des Codes zweimal da: einmal
        // zum Code, einmal als Meldung der Laufzeit.
        {"vorrat", L"fehler_vorrat=0x8007000E",
         "Start fehlgeschlagen: Aufnahme laesst sich nicht starten: 0x8007000E Out of memory. Out of memory."},
        {"start", L"fehler_start=0x80070005",
         "Start fehlgeschlagen: Aufnahme laesst sich nicht starten: 0x80070005 Access denied. Access denied."},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Lauf l(std::string("start_") + f.name, "bild_an=1\r\n");
        ASSERT_NO_FATAL_FAILURE(l.spiel_starten());
        ASSERT_NO_FATAL_FAILURE(l.bild_starten(GetCurrentProcessId(), f.dienstangaben));
        EXPECT_EQ(l.bild.abwarten(120 * 1000), 4);
        const std::vector<std::string> zeilen = l.zeilen();
        ASSERT_FALSE(zeilen.empty());
        EXPECT_EQ(zeilen.back(), f.zeile);
        alles_zurueck(l.bericht());
    }
}

// Unter Wine kann der Dienst angemeldet sein und doch nicht laufen (nicht umgesetzt, Klasse nicht
// angemeldet). Dann sagt eine Zeile, dass die Aufnahme ueber GDI laeuft, und das Pruefbild liegt wie
// sonst ueber dem Spiel; was vom Dienst angelegt war, ist zurueckgegeben. Ein Dienst, der ablehnt,
// endet dagegen wie auf Windows (StartfehlerEndenMitTextUndCode4).
TEST(Dienstlauf, NichtUmgesetzterDienstWeichtAufGdiAus) {
    struct Fall {
        const char* name;
        const wchar_t* dienstangaben;
        const char* code;
    };
    const Fall faelle[] = {{"start_nicht_umgesetzt", L"fehler_start=0x80004001", "0x80004001"},
                           {"element_nicht_angemeldet", L"fehler_element=0x80040154", "0x80040154"}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Lauf l(f.name, "[Launcher]\r\nbild_an=1\r\nbild_pruefbild=1\r\n");
        ASSERT_NO_FATAL_FAILURE(l.spiel_starten());
        ASSERT_NO_FATAL_FAILURE(l.bild_starten(GetCurrentProcessId(), f.dienstangaben));
        EXPECT_TRUE(abwarten(90, [&] {
            return sichtbares_fenster(l.bild.kennung(), "KranichBildUeberlage") &&
                   probebild_treffer(l.spielfenster, true) == 9;
        })) << probebild_treffer(l.spielfenster, true) << " von 9";
        l.spiel.toeten();
        EXPECT_EQ(l.bild.abwarten(60 * 1000), 0);
        const std::vector<std::string> zeilen = l.zeilen();
        ASSERT_FALSE(zeilen.empty());
        EXPECT_EQ(zeilen.back(), "Ende: OMSI beendet.");
        const std::string anfang = std::string("Windows.Graphics.Capture laesst sich unter Wine nicht starten (") + f.code,
                          ende = ") - die Aufnahme weicht auf GDI aus.";
        int ausgewichen = 0;
        for (const std::string& z : zeilen)
            ausgewichen += z.rfind(anfang, 0) == 0 && z.size() > ende.size() &&
                           z.compare(z.size() - ende.size(), ende.size(), ende) == 0;
        EXPECT_EQ(ausgewichen, 1);
        EXPECT_TRUE(enthaelt(zeilen, "Aufnahme laeuft (ohne Rahmen, jedes Bild)."));
        alles_zurueck(l.bericht());
    }
}

// Scheitert das Holen der Bilder (gleich oder nach einigen), laeuft die Bildverbesserung weiter,
// ohne Bild, und endet mit dem Spiel wie sonst; jedes Bild ist zurueck.
TEST(Dienstlauf, ScheiterndesBilderholenBeendetDenLaufNicht) {
    struct Fall {
        const char* name;
        const wchar_t* dienstangaben;
        bool bilder_ausgegeben;
    };
    const Fall faelle[] = {{"bild_sofort", L"fehler_bild=0x887A0005", false},
                           {"bild_spaeter", L"fehler_bild=0x887A0005;fehler_bild_ab=3", true}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Lauf l(f.name, "bild_an=1\r\n");
        ASSERT_NO_FATAL_FAILURE(l.spiel_starten());
        ASSERT_NO_FATAL_FAILURE(l.bild_starten(GetCurrentProcessId(), f.dienstangaben));
        ASSERT_TRUE(abwarten(90, [&] { return l.hat_zeile("Aufnahme laeuft (ohne Rahmen, jedes Bild)."); }));
        std::this_thread::sleep_for(std::chrono::seconds(3));
        EXPECT_EQ(l.bild.abwarten(0), -1) << "der Lauf endete am Fehler beim Holen";
        l.spiel.toeten();
        EXPECT_EQ(l.bild.abwarten(60 * 1000), 0);
        ASSERT_FALSE(l.zeilen().empty());
        EXPECT_EQ(l.zeilen().back(), "Ende: OMSI beendet.");
        const Bericht b = l.bericht();
        alles_zurueck(b);
        EXPECT_EQ(wert(b, "bilder_ausgegeben") != "-", f.bilder_ausgegeben) << wert(b, "bilder_ausgegeben");
        // Bilder kamen an und blieben liegen, bis der Vorrat voll war: der Fehler hat gewirkt.
        EXPECT_NE(wert(b, "bilder_ohne_puffer"), "-");
    }
}

// Meldet die Aufnahme waehrend des Laufs, dass das Fenster fort ist (Closed), endet der Lauf mit
// "OMSI-Fenster geschlossen" und beginnt nach einer Sekunde neu; das sechste Ende beendet das
// Programm mit 7. Jeder der sechs Laeufe gibt alles zurueck.
TEST(Dienstlauf, GeschlossenesFensterStartetNeu) {
    Lauf l("geschlossen", "bild_an=1\r\n");
    ASSERT_NO_FATAL_FAILURE(l.spiel_starten());
    ASSERT_NO_FATAL_FAILURE(l.bild_starten(GetCurrentProcessId(), L"schliessen_nach=3"));
    EXPECT_EQ(l.bild.abwarten(300 * 1000), 7);
    const std::vector<std::string> zeilen = l.zeilen();
    ASSERT_FALSE(zeilen.empty());
    EXPECT_EQ(zeilen.back(), "Zu viele Neustarts - die Bildverbesserung bleibt fuer diese OMSI-Sitzung aus.");
    EXPECT_EQ(std::count(zeilen.begin(), zeilen.end(), "Aufnahme vorbei: OMSI-Fenster geschlossen"), 6);
    const Bericht b = l.bericht();
    alles_zurueck(b);
    EXPECT_EQ(wert(b, "gestartet"), "6");
    EXPECT_EQ(wert(b, "geschlossen_gemeldet"), "6");
    EXPECT_EQ(l.spiel.abwarten(0), -1);
}

// Was das Programm je nach Windows-Fassung und Antwort auf die Rahmenfrage verlangt und meldet.
// Eine verweigerte oder gescheiterte Anfrage laesst den Rahmen an, mit seiner Zeile; ohne
// IsBorderRequired wird gar nicht gefragt.
TEST(Dienstlauf, RahmenUndBildabstandJeWindowsFassung) {
    struct Fall {
        const char* name;
        const wchar_t* dienstangaben;
        bool mit_rahmen_variable;
        std::string laeuft;
        const char* rahmen;       // Wert im Bericht, "-": nie gesetzt
        const char* mauszeiger;
        const char* abstand;
        const char* erbeten;
        bool hinweis_mauszeiger;
    };
    const std::string alt_abstand = "Windows gibt den Bildabstand vor (vor 24H2)";
    const Fall faelle[] = {
        {"erlaubt", L"zugriff=erlaubt", false, "ohne Rahmen, jedes Bild", "0", "0", "10000", "1", false},
        {"verweigert", L"zugriff=verweigert", false, mit_rahmen_zeile + ", jedes Bild", "-", "0", "10000", "1", false},
        {"anfrage_scheitert", L"zugriff=fehler", false, mit_rahmen_zeile + ", jedes Bild", "-", "0", "10000", "1",
         false},
        {"mit_rahmen_gewuenscht", L"", true, mit_rahmen_zeile + ", jedes Bild", "-", "0", "10000", "-", false},
        {"windows_2004", L"version=2004", false, mit_rahmen_zeile + ", " + alt_abstand, "-", "0", "-", "-", false},
        {"windows_1903", L"version=1903", false, mit_rahmen_zeile + ", " + alt_abstand, "-", "-", "-", "-", true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Lauf l(std::string("fassung_") + f.name, "bild_an=1\r\n");
        ASSERT_NO_FATAL_FAILURE(l.spiel_starten());
        std::vector<std::pair<std::wstring, std::wstring>> umgebung;
        if (f.mit_rahmen_variable) umgebung.push_back({L"BILD_MIT_RAHMEN", L"0"});
        ASSERT_NO_FATAL_FAILURE(l.bild_starten(GetCurrentProcessId(), f.dienstangaben, umgebung));
        const std::string laeuft = "Aufnahme laeuft (" + f.laeuft + ").";
        EXPECT_TRUE(abwarten(90, [&] { return l.hat_zeile(laeuft) || l.bild.abwarten(0) != -1; }));
        EXPECT_TRUE(l.hat_zeile(laeuft));
        EXPECT_EQ(l.hat_zeile("Hinweis: Windows zu alt, der Mauszeiger wird mit aufgenommen."), f.hinweis_mauszeiger);
        l.spiel.toeten();
        EXPECT_EQ(l.bild.abwarten(60 * 1000), 0);
        const Bericht b = l.bericht();
        alles_zurueck(b);
        EXPECT_EQ(wert(b, "rahmen"), f.rahmen);
        EXPECT_EQ(wert(b, "mauszeiger"), f.mauszeiger);
        EXPECT_EQ(wert(b, "abstand"), f.abstand);
        EXPECT_EQ(wert(b, "zugriff_erbeten"), f.erbeten);
    }
}
