// Das ausgelieferte Programm ueber einem Spiel, das wie OMSI mit Direct3D 9 malt (tests/testspiel),
// auf einem Desktop wie dem eines Spielers (werkzeuge/mit-fenstermanager): im Fenster und im
// randlosen Vollbild. Geurteilt wird nach dem X-Schirm, mit xwd zurueckgelesen: mit dem Pruefbild
// muss jedes Farbviertel des Spiels umgekehrt zu sehen sein, in seiner Mitte und an seiner
// aeusseren Ecke. Echte Klicks und Tasten erreichen das Spiel, und ein Spiel, das haengt, haelt
// das Programm nicht auf. Liegt doch etwas mit dem Bild des Spiels ueber der Ueberlagerung, sagt
// das Programm es, statt "sichtbar" zu berichten.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/plattform/grab.h"
#include "tests/plattform/kindprozess.h"
#include "tests/programm_windows/lauf_hilfen.h"
#include "tests/programm_windows/xschirm.h"
#include "tests/testspiel/testbild.h"

namespace fs = std::filesystem;
using namespace lauf;

namespace {

const fs::path programm = windowsweg(KRANICH_PROGRAMM);
const fs::path testspiel = windowsweg(KRANICH_TESTSPIEL);

std::uint32_t rgb(testbild::Farbe f) { return static_cast<std::uint32_t>(f.rot) << 16 | f.gruen << 8 | f.blau; }

bool nahe(std::uint32_t a, std::uint32_t b) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 8) return false;
    return true;
}

// Zeigt der X-Schirm im Klientbereich 'k' jedes Viertel des Spiels in 'soll' (umgekehrt oder wie
// das Spiel selbst)? Sonst steht in 'warum' der erste abweichende Punkt.
bool schirm_zeigt(const xschirm::Bild& schirm, RECT k, bool umgekehrt, std::string& warum) {
    const int w = k.right - k.left, h = k.bottom - k.top;
    for (int i = 0; i < 4; ++i) {
        const testbild::Farbe f = umgekehrt ? testbild::umgekehrt(testbild::viertel[i]) : testbild::viertel[i];
        for (const testbild::Punkt p : {testbild::mitte(i, w, h), testbild::ecke(i, w, h)}) {
            const std::uint32_t ist = schirm.farbe(k.left + p.x, k.top + p.y);
            if (!nahe(ist, rgb(f))) {
                char t[160];
                std::snprintf(t, sizeof t, "%s bei %d,%d: %06X statt %06X", testbild::viertelname[i], p.x, p.y, ist,
                              rgb(f));
                warum = t;
                return false;
            }
        }
    }
    warum.clear();
    return true;
}

bool schirm_zeigt_pruefbild(HWND spiel, std::string& warum) {
    xschirm::Bild schirm;
    if (!xschirm::lesen(schirm, warum)) return false;
    return schirm_zeigt(schirm, klient_auf_schirm(spiel), true, warum);
}

void xdotool(const std::string& angaben) {
    int code = 0;
    const std::string aus = xschirm::auftrag(angaben, code);
    EXPECT_EQ(code, 0) << "xdotool " << angaben << ": " << aus;
}

// Unter werkzeuge/mit-wayland: kein Bild des X-Schirms, die Schirmprobe sagt "ungeprueft".
bool unter_wayland() {
    char wert[16] = {};
    return GetEnvironmentVariableA("KRANICH_WAYLAND", wert, sizeof wert) > 0;
}

bool enthaelt(const fs::path& datei, const std::string& zeile) {
    for (const std::string& z : zeilen_lesen(datei))
        if (z == zeile) return true;
    return false;
}

// Was ein Lauf anlegt und startet: ein frischer Ordner mit dem Testspiel als Omsi.exe und
// Einstellungen mit dem Pruefbild, das Spiel, sein Fenster und das Programm.
struct Runde {
    fs::path ordner, omsi, einstellungen, ausgabe, spielausgabe;
    Kindprozess spiel, bild;
    HWND fenster = nullptr;
};

void runde_anlegen(Runde& r, const std::string& name) {
    r.ordner = frischer_ordner(name);
    r.omsi = r.ordner / "Omsi.exe";
    r.einstellungen = r.ordner / "launcher.ini";
    r.ausgabe = r.ordner / "ausgabe.txt";
    r.spielausgabe = r.ordner / "spiel.txt";
    fs::copy_file(testspiel, r.omsi);
    schreiben(r.einstellungen, "bild_an=1\r\nbild_pruefbild=1\r\n");
}

// Das Spiel mit 'spielangaben', bis sein Fenster zu sehen ist (mit ASSERT_NO_FATAL_FAILURE rufen).
void spiel_starten(Runde& r, const std::vector<std::wstring>& spielangaben) {
    ASSERT_TRUE(r.spiel.starten(r.omsi, spielangaben, r.spielausgabe));
    r.fenster = sichtbares_fenster(r.spiel.kennung(), "KranichTestspiel", 30);
    ASSERT_NE(r.fenster, nullptr) << "das Testspiel zeigt kein Fenster";
}

// Das Programm, wie der Launcher es startet.
void programm_starten(Runde& r) {
    ASSERT_TRUE(r.bild.starten(programm, {L"--omsi", L"auto", L"--einstellungen", r.einstellungen.wstring()},
                               r.ausgabe));
}

// Ein Lauf: das Testspiel als Omsi.exe mit 'spielangaben', dann das Programm mit dem Pruefbild
// (waehrend eines schwarzen Anfangs, wenn das Spiel einen hat; sonst erst, wenn das Spiel selbst auf
// dem Schirm ist). Prueft den Schirm, Klick und Taste, ein haengendes Spiel und das Ende; schreibt
// die Messwerte.
void spiel_verbessern(const std::string& name, const std::vector<std::wstring>& spielangaben,
                      bool schwarzer_anfang = false) {
    Runde runde;
    runde_anlegen(runde, name);
    const fs::path eingaben = runde.ordner / "eingaben.txt", haengen = runde.ordner / "haengen";
    std::vector<std::wstring> angaben = spielangaben;
    for (const std::wstring& a : {std::wstring(L"--eingaben"), eingaben.wstring(), std::wstring(L"--haengen"),
                                  haengen.wstring()})
        angaben.push_back(a);
    ASSERT_NO_FATAL_FAILURE(spiel_starten(runde, angaben));
    Kindprozess &spiel = runde.spiel, &bild = runde.bild;
    const HWND fenster = runde.fenster;
    const fs::path &einstellungen = runde.einstellungen, &ausgabe = runde.ausgabe, &spielausgabe = runde.spielausgabe;
    ASSERT_TRUE(schwarzer_anfang || abwarten(30, [&] {
        std::string warum;
        xschirm::Bild schirm;
        return xschirm::lesen(schirm, warum) && schirm_zeigt(schirm, klient_auf_schirm(fenster), false, warum);
    })) << "das Spiel selbst ist nicht auf dem Schirm";

    if (schwarzer_anfang) {
        for (const std::string& z : zeilen_lesen(spielausgabe))
            ASSERT_NE(z.rfind("Testspiel: Bild nach", 0), 0u) << "der schwarze Anfang ist schon vorbei";
    }
    const auto beginn = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(programm_starten(runde));
    std::string warum;
    if (schwarzer_anfang) {
        // Mitten im schwarzen Anfang beweist die Probe nichts: die Ueberlagerung bleibt fort (mit ihr
        // laege das umgekehrte Schwarz, weiss, ueber dem Spiel), und das Programm laeuft weiter.
        abwarten(8, [] { return false; });
        xschirm::Bild schirm;
        ASSERT_TRUE(xschirm::lesen(schirm, warum)) << warum;
        for (const std::string& z : zeilen_lesen(spielausgabe))
            ASSERT_NE(z.rfind("Testspiel: Bild nach", 0), 0u) << "zu spaet fuer den schwarzen Anfang";
        const RECT k = klient_auf_schirm(fenster);
        for (int i = 0; i < 4; ++i)
            for (const testbild::Punkt p : {testbild::mitte(i, k.right - k.left, k.bottom - k.top),
                                            testbild::ecke(i, k.right - k.left, k.bottom - k.top)})
                EXPECT_TRUE(nahe(schirm.farbe(k.left + p.x, k.top + p.y), 0))
                    << "waehrend des schwarzen Anfangs bei " << p.x << "," << p.y;
        EXPECT_EQ(bild.abwarten(0), -1) << "das Programm endete waehrend des schwarzen Anfangs";
    }
    const bool gesehen = abwarten(150, [&] { return schirm_zeigt_pruefbild(fenster, warum); });
    const double erstes = std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
    ASSERT_TRUE(gesehen) << "nach 150 s noch nicht auf dem Schirm: " << warum;


    // Ein echter Klick in die Mitte des ersten Viertels und eine Taste: beide beim Spiel, und das
    // Bild bleibt oben, auch wenn der Fenstermanager das angeklickte Spiel hebt.
    const RECT k = klient_auf_schirm(fenster);
    const testbild::Punkt m = testbild::mitte(0, k.right - k.left, k.bottom - k.top);
    xdotool("mousemove --sync " + std::to_string(k.left + m.x) + " " + std::to_string(k.top + m.y) + " click 1");
    xdotool("key k");
    const std::string klick = "klick " + std::to_string(m.x) + " " + std::to_string(m.y);
    EXPECT_TRUE(abwarten(15, [&] { return enthaelt(eingaben, klick); })) << "kein " << klick << " beim Spiel";
    EXPECT_TRUE(abwarten(15, [&] { return enthaelt(eingaben, "taste 75"); })) << "keine Taste K beim Spiel";
    abwarten(2, [] { return false; });  // der Fenstermanager hat Zeit, das Spiel zu heben
    EXPECT_TRUE(abwarten(20, [&] { return schirm_zeigt_pruefbild(fenster, warum); })) << "nach dem Klick: " << warum;

    // Die Bilder je Sekunde aus dem ersten Bericht (10 s nach dem Start).
    std::string leistung;
    abwarten(60, [&] {
        for (const std::string& z : ohne_zeit(zeilen_lesen(ausgabe)))
            if (z.rfind("Leistung:", 0) == 0) leistung = z;
        return !leistung.empty();
    });
    std::printf("Messung %s: erstes richtiges Bild auf dem Schirm nach %.1f s; %s\n", name.c_str(), erstes,
                leistung.c_str());
    // Die Probe des Programms sieht dasselbe wie xwd: kein "verdeckt" bei einem sichtbaren Bild;
    // unter Wayland kann sie den Schirm nicht lesen und sagt das. Mit schwarzem Anfang faellt der
    // erste Bericht (10 s nach dem Start) noch in ihn: zurueckgehalten, weil ungeklaert, und eine
    // Zeile davor sagt es, eine danach das Ende.
    const std::string lage = schwarzer_anfang ? ", zurueckgehalten (ungeklaert)"
                             : unter_wayland() ? ", ungeprueft"
                                               : ", sichtbar";
    EXPECT_TRUE(leistung.size() > lage.size() && leistung.substr(leistung.size() - lage.size()) == lage) << leistung;
    int zurueckgehalten = 0, wieder_da = 0;
    for (const std::string& z : ohne_zeit(zeilen_lesen(ausgabe))) {
        EXPECT_EQ(z.rfind("Lage: auf dem Schirm", 0), std::string::npos) << z;
        if (z.rfind("Bild: seit ", 0) == 0) ++zurueckgehalten;
        if (z.rfind("Bild: das verbesserte Bild ist jetzt zu sehen", 0) == 0) ++wieder_da;
    }
    EXPECT_EQ(zurueckgehalten, schwarzer_anfang ? 1 : 0);
    EXPECT_EQ(wieder_da, schwarzer_anfang ? 1 : 0);

    // Das Spiel haengt (holt keine Nachricht mehr ab); das Programm folgt weiter den Einstellungen
    // und endet mit dem Abschalten.
    schreiben(haengen, "");
    ASSERT_TRUE(abwarten(15, [&] { return enthaelt(spielausgabe, "Testspiel: haengt"); }));
    DWORD_PTR r = 0;
    EXPECT_FALSE(SendMessageTimeoutW(fenster, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &r))
        << "das Spiel antwortet noch";
    schreiben(einstellungen, "bild_an=0\r\n");
    EXPECT_EQ(bild.abwarten(30 * 1000), 0) << "das Programm endet nicht, solange das Spiel haengt";
    EXPECT_TRUE(enthaelt(spielausgabe, "Testspiel: haengt") && !enthaelt(spielausgabe, "Testspiel: antwortet wieder"))
        << "das Spiel hing nicht die ganze Zeit";
    const std::vector<std::string> zeilen = ohne_zeit(zeilen_lesen(ausgabe));
    ASSERT_FALSE(zeilen.empty());
    EXPECT_EQ(zeilen.back(), "Ende: abgeschaltet.");
    for (const std::string& z : zeilen) EXPECT_EQ(z.find("nie ein verbessertes Bild"), std::string::npos) << z;
    fs::remove(haengen);
    EXPECT_TRUE(abwarten(15, [&] { return enthaelt(spielausgabe, "Testspiel: antwortet wieder"); }));
    PostMessageW(fenster, WM_CLOSE, 0, 0);
    EXPECT_EQ(spiel.abwarten(15 * 1000), 0);
}

}  // namespace

// Erst ist das Bild zu sehen; dann legt das Spiel ein Fenster mit seinem Bild immer oben ueber seinen
// Klientbereich: auf dem X-Schirm ist das Spiel zu sehen, nicht die Ueberlagerung. Das Programm sagt
// das in einer Zeile und berichtet "verdeckt".
TEST(Spielbild, SpielUeberDemBildWirdGemeldet) {
    Runde runde;
    runde_anlegen(runde, "spielbild_verdeckt");
    const fs::path deckel = runde.ordner / "deckel";
    ASSERT_NO_FATAL_FAILURE(
        spiel_starten(runde, {L"--fenster", L"800", L"450", L"--lage", L"200", L"150", L"--deckfenster", deckel.wstring()}));
    ASSERT_NO_FATAL_FAILURE(programm_starten(runde));
    const HWND fenster = runde.fenster;
    std::string warum;
    ASSERT_TRUE(abwarten(120, [&] { return schirm_zeigt_pruefbild(fenster, warum); })) << warum;
    schreiben(deckel, "");

    const std::string zeile = "Lage: auf dem Schirm liegt OMSI ueber dem Bild - der Fenstermanager haelt es darueber, "
                              "das verbesserte Bild ist nicht zu sehen.";
    std::string leistung;
    EXPECT_TRUE(abwarten(90, [&] {
        const std::vector<std::string> z = ohne_zeit(zeilen_lesen(runde.ausgabe));
        bool gemeldet = false;
        for (const std::string& s : z) {
            gemeldet = gemeldet || s == zeile;
            if (gemeldet && s.rfind("Leistung:", 0) == 0) leistung = s;
        }
        return !leistung.empty();
    })) << "keine Zeile oder kein Bericht danach";
    EXPECT_TRUE(leistung.size() > 10 && leistung.substr(leistung.size() - 10) == ", verdeckt") << leistung;
    xschirm::Bild schirm;
    ASSERT_TRUE(xschirm::lesen(schirm, warum)) << warum;
    EXPECT_TRUE(schirm_zeigt(schirm, klient_auf_schirm(fenster), false, warum))
        << "der Schirm zeigt nicht das Spiel: " << warum;

    schreiben(runde.einstellungen, "bild_an=0\r\n");
    EXPECT_EQ(runde.bild.abwarten(30 * 1000), 0);
    PostMessageW(fenster, WM_CLOSE, 0, 0);
    EXPECT_EQ(runde.spiel.abwarten(15 * 1000), 0);
}

// Ein stehendes Spiel (jedes Bild gleich, die Aufnahme liest nach einer Sekunde nur noch im
// ruhigen Takt): nach einer neuen Groesse und nach Minimieren und Wiederherstellen zeigt der
// X-Schirm das Pruefbild ueber dem ganzen Klientbereich, ohne dass sich das Bild des Spiels je
// bewegt. Die Zeiten bis dahin sind Messwerte.
TEST(Spielbild, StehendesSpielNachGroesseUndMinimieren) {
    Runde runde;
    runde_anlegen(runde, "spielbild_stehend");
    ASSERT_NO_FATAL_FAILURE(spiel_starten(runde, {L"--fenster", L"640", L"360", L"--lage", L"200", L"150", L"--still"}));
    ASSERT_NO_FATAL_FAILURE(programm_starten(runde));
    const HWND fenster = runde.fenster;
    std::string warum;
    ASSERT_TRUE(abwarten(120, [&] { return schirm_zeigt_pruefbild(fenster, warum); })) << warum;
    // Wie lange, bis der Schirm nach einem Zug das Pruefbild ueber dem ganzen Klientbereich zeigt.
    const auto bis_gezeigt = [&](const char* was) {
        const auto beginn = std::chrono::steady_clock::now();
        const bool gezeigt = abwarten(30, [&] { return schirm_zeigt_pruefbild(fenster, warum); });
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
        EXPECT_TRUE(gezeigt) << was << ": " << warum;
        std::printf("Messung stehendes Spiel: nach %s das Pruefbild auf dem Schirm nach %.2f s\n", was, s);
    };
    abwarten(3, [] { return false; });  // das Spiel steht: die Aufnahme liest im ruhigen Takt

    // Groesser: bis die Kette mitgewachsen ist, verwirft der Ablauf Bilder der alten Groesse.
    RECT r{};
    GetWindowRect(fenster, &r);
    SetWindowPos(fenster, nullptr, 0, 0, r.right - r.left + 160, r.bottom - r.top + 90,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    ASSERT_TRUE(abwarten(20, [&] {
        const RECT k = klient_auf_schirm(fenster);
        return k.right - k.left == 800 && k.bottom - k.top == 450;
    })) << "das Spiel hat seine neue Groesse nicht";
    bis_gezeigt("neuer Groesse");

    abwarten(3, [] { return false; });
    ShowWindowAsync(fenster, SW_MINIMIZE);
    ASSERT_TRUE(abwarten(20, [&] { return IsIconic(fenster) != 0; })) << "das Spiel ist nicht minimiert";
    abwarten(2, [] { return false; });  // minimiert verwirft der Ablauf, was kommt
    ShowWindowAsync(fenster, SW_RESTORE);
    ASSERT_TRUE(abwarten(20, [&] { return IsIconic(fenster) == 0; })) << "das Spiel ist nicht wiederhergestellt";
    bis_gezeigt("dem Wiederherstellen");

    schreiben(runde.einstellungen, "bild_an=0\r\n");
    EXPECT_EQ(runde.bild.abwarten(30 * 1000), 0);
    PostMessageW(fenster, WM_CLOSE, 0, 0);
    EXPECT_EQ(runde.spiel.abwarten(15 * 1000), 0);
}

TEST(Spielbild, ImFenster) { spiel_verbessern("spielbild_fenster", {L"--fenster", L"800", L"450", L"--lage", L"200", L"150"}); }

// Ein Ladebild: die ersten 20 s schwarz; das Programm startet waehrend dessen und zeigt danach das
// Bild des Spiels.
TEST(Spielbild, NachSchwarzemAnfang) {
    spiel_verbessern("spielbild_schwarz",
                     {L"--fenster", L"800", L"450", L"--lage", L"200", L"150", L"--schwarz", L"20"}, true);
}

TEST(Spielbild, RandlosesVollbild) { spiel_verbessern("spielbild_randlos", {L"--randlos"}); }

// Unter picom mit unredir-if-possible haelt kein Compositor das Bild eines Spiels, das den ganzen
// Schirm deckt: picom leitet es am Compositor vorbei. Das Programm merkt das - schon beim Start (Code
// 4 mit seiner Zeile), oder im Lauf: dann versteckt es die Ueberlagerung und sagt es in einer Zeile.
// Der Spieler sieht das Spiel selbst, nie eine weisse (das umgekehrte Schwarz, das GDI dann liest)
// oder schwarze Flaeche; nur die Proben der Wache zeigen das Bild fuer einen Augenblick.
TEST(Spielbild, RandlosOhneFensterbilderSiehtDerSpielerDasSpiel) {
    Runde runde;
    runde_anlegen(runde, "spielbild_ohne_fensterbilder");
    ASSERT_NO_FATAL_FAILURE(spiel_starten(runde, {L"--randlos"}));
    ASSERT_NO_FATAL_FAILURE(programm_starten(runde));
    const HWND fenster = runde.fenster;
    const auto zeile = [&](const std::string& anfang) {
        for (const std::string& z : ohne_zeit(zeilen_lesen(runde.ausgabe)))
            if (z.rfind(anfang, 0) == 0) return true;
        return false;
    };
    int code = -1;
    ASSERT_TRUE(abwarten(60, [&] { return (code = runde.bild.abwarten(0)) != -1 || zeile("Compositor fort: "); }))
        << "keine Zeile";
    if (code != -1) {
        EXPECT_EQ(code, 4);
        EXPECT_TRUE(zeile("Start fehlgeschlagen: Aufnahme laesst sich nicht starten: 0xA0040001 "));
    }
    int selbst = 0;
    for (int i = 0; i < 8; ++i) {
        xschirm::Bild schirm;
        std::string warum, umgekehrt;
        ASSERT_TRUE(xschirm::lesen(schirm, warum)) << warum;
        const RECT k = klient_auf_schirm(fenster);
        if (schirm_zeigt(schirm, k, false, warum)) ++selbst;
        else EXPECT_TRUE(schirm_zeigt(schirm, k, true, umgekehrt)) << "weder das Spiel noch sein Bild: " << warum;
    }
    EXPECT_GE(selbst, 6) << "meist das Spiel selbst";
    if (code == -1) {
        schreiben(runde.einstellungen, "bild_an=0\r\n");
        EXPECT_EQ(runde.bild.abwarten(30 * 1000), 0);
    }
    PostMessageW(fenster, WM_CLOSE, 0, 0);
    EXPECT_EQ(runde.spiel.abwarten(15 * 1000), 0);
}
