// Das ausgelieferte Programm ueber dem Testspiel (tests/testspiel: jedes Bild mit Direct3D 9, wie
// OMSI), geurteilt nach dem, was auf dem X-Schirm liegt (xwd ueber
// tests/programm_windows/mit_schirmabzug), nicht nach der Meinung des Programms.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/plattform/kindprozess.h"
#include "tests/programm_windows/lauf_hilfen.h"
#include "tests/testspiel/testbild.h"

namespace fs = std::filesystem;

using namespace lauf;

namespace {

const fs::path programm = windowsweg(KRANICH_PROGRAMM), testspiel = windowsweg(KRANICH_TESTSPIEL);

// Der ganze X-Schirm aus einer xwd-Datei (ZPixmap, 24 oder 32 Bit je Punkt).
struct Schirmabzug {
    int breite = 0, hoehe = 0;
    std::vector<testbild::Farbe> punkte;
    testbild::Farbe bei(int x, int y) const {
        return x >= 0 && y >= 0 && x < breite && y < hoehe ? punkte[static_cast<std::size_t>(y * breite + x)]
                                                           : testbild::Farbe{};
    }
};

std::uint32_t gross(const std::string& d, std::size_t stelle) {
    std::uint32_t w = 0;
    for (std::size_t i = 0; i < 4; ++i) w = w << 8 | static_cast<unsigned char>(d[stelle + i]);
    return w;
}

// Nach den Feldern des xwd-Kopfes (je 4 Bytes, grosses Ende).
bool xwd_lesen(const fs::path& datei, Schirmabzug& s) {
    std::ifstream f(datei, std::ios::binary);
    const std::string d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (d.size() < 100) return false;
    const std::uint32_t kopf = gross(d, 0), format = gross(d, 8), breite = gross(d, 16), hoehe = gross(d, 20),
                        reihenfolge = gross(d, 28), bits = gross(d, 44), zeile = gross(d, 48), rot = gross(d, 56),
                        gruen = gross(d, 60), blau = gross(d, 64), farben = gross(d, 76);
    if (format != 2 || (bits != 32 && bits != 24) || breite == 0 || hoehe == 0) return false;
    const std::size_t anfang = kopf + static_cast<std::size_t>(farben) * 12;
    if (d.size() < anfang + static_cast<std::size_t>(zeile) * hoehe) return false;
    auto verschiebung = [](std::uint32_t maske) {
        int n = 0;
        while (maske && !(maske & 1)) maske >>= 1, ++n;
        return n;
    };
    s.breite = static_cast<int>(breite);
    s.hoehe = static_cast<int>(hoehe);
    s.punkte.resize(static_cast<std::size_t>(breite) * hoehe);
    const std::size_t je_punkt = bits / 8;
    for (std::uint32_t y = 0; y < hoehe; ++y)
        for (std::uint32_t x = 0; x < breite; ++x) {
            const std::size_t p = anfang + static_cast<std::size_t>(y) * zeile + x * je_punkt;
            std::uint32_t w = 0;
            for (std::size_t i = 0; i < je_punkt; ++i) {
                const std::uint32_t b = static_cast<unsigned char>(d[p + i]);
                w |= reihenfolge == 0 ? b << (8 * i) : b << (8 * (je_punkt - 1 - i));
            }
            s.punkte[static_cast<std::size_t>(y) * breite + x] = {
                static_cast<std::uint8_t>((w & rot) >> verschiebung(rot)),
                static_cast<std::uint8_t>((w & gruen) >> verschiebung(gruen)),
                static_cast<std::uint8_t>((w & blau) >> verschiebung(blau))};
        }
    return true;
}

// Ein Abzug des X-Schirms ueber tests/programm_windows/mit_schirmabzug.
// Eine Kopie des Abzugs bleibt als 'ablage' liegen, falls angegeben: zeigt, was statt des
// erwarteten Bildes zu sehen war.
bool schirm_abziehen(Schirmabzug& s, const fs::path& ablage = {}) {
    static int nummer = 0;
    char ordner[1024] = {};
    if (!GetEnvironmentVariableA("KRANICH_SCHIRMABZUG", ordner, sizeof ordner)) {
        ADD_FAILURE() << "ohne KRANICH_SCHIRMABZUG (nur mit tests/programm_windows/mit_schirmabzug)";
        return false;
    }
    const fs::path basis = windowsweg(ordner) / std::to_string(++nummer);
    const fs::path auftrag = fs::path(basis).replace_extension(".auftrag"),
                   abzug = fs::path(basis).replace_extension(".xwd");
    schreiben(auftrag, "");
    if (!abwarten(30, [&] { return fs::exists(abzug); })) return false;
    std::error_code f;
    if (!ablage.empty()) fs::copy_file(abzug, ablage, fs::copy_options::overwrite_existing, f);
    return xwd_lesen(abzug, s);
}

int abstand(testbild::Farbe a, testbild::Farbe b) {
    const auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return std::max({d(a.rot, b.rot), d(a.gruen, b.gruen), d(a.blau, b.blau)});
}

// Wie viele der acht Messpunkte (Mitte und Ecke je Viertel) im Klientbereich des Spiels auf dem
// Schirm die Farbe 'soll(viertel)' zeigen.
template <class Soll>
int treffer(const Schirmabzug& s, HWND spiel, Soll soll) {
    RECT k{};
    POINT o{0, 0};
    if (!GetClientRect(spiel, &k) || !ClientToScreen(spiel, &o)) return 0;
    int n = 0;
    for (int i = 0; i < 4; ++i)
        for (const testbild::Punkt p : {testbild::mitte(i, k.right, k.bottom), testbild::ecke(i, k.right, k.bottom)})
            n += abstand(s.bei(o.x + p.x, o.y + p.y), soll(i)) < 12;
    return n;
}

}  // namespace

// Das Spiel zeigt 20 Sekunden lang schwarz (ein Ladebild), und das Programm startet waehrenddessen
// mit dem Pruefbild. Solange nur schwarz zu lesen ist, beweist die Probe nichts: die Ueberlagerung
// bleibt fort (mit ihr laege das umgekehrte Schwarz, weiss, ueber dem Spiel). Sobald das Spiel
// Farben zeigt, liegt sie darueber und zeigt jedes Viertel umgekehrt.
TEST(Testspiel, NachSchwarzemStartZeigtDieUeberlagerungDasBild) {
    const fs::path ordner = frischer_ordner("testspiel_schwarz");
    const fs::path omsi = ordner / "Omsi.exe", einstellungen = ordner / "launcher.ini", ausgabe = ordner / "ausgabe.txt";
    fs::copy_file(testspiel, omsi);
    schreiben(einstellungen, "[Launcher]\r\nbild_an=1\r\nbild_pruefbild=1\r\n");

    Kindprozess spiel, bild;
    ASSERT_TRUE(spiel.starten(omsi, {L"--fenster", L"800", L"450", L"--schwarz", L"20"}, ordner / "spiel.txt"));
    const auto beginn = std::chrono::steady_clock::now();
    const HWND spielfenster = sichtbares_fenster(spiel.kennung(), "KranichTestspiel", 30);
    ASSERT_NE(spielfenster, nullptr);
    ASSERT_TRUE(bild.starten(programm, {L"--omsi", L"auto", L"--einstellungen", einstellungen.wstring()}, ausgabe));

    // Mitten im schwarzen Anfang: auf dem Schirm ist das Spiel schwarz, nicht weiss.
    ASSERT_TRUE(abwarten(60, [&] { return std::chrono::steady_clock::now() - beginn > std::chrono::seconds(12); }));
    Schirmabzug s;
    ASSERT_TRUE(schirm_abziehen(s, ordner / "schirm_schwarz.xwd"));
    ASSERT_LT(std::chrono::steady_clock::now() - beginn, std::chrono::seconds(19)) << "zu spaet fuer den schwarzen Anfang";
    EXPECT_EQ(treffer(s, spielfenster, [](int) { return testbild::Farbe{}; }), 8) << "waehrend des schwarzen Anfangs";
    EXPECT_EQ(bild.abwarten(0), -1) << "das Programm endete waehrend des schwarzen Anfangs";

    // Danach: jedes Viertel umgekehrt.
    int gesehen = 0;
    EXPECT_TRUE(abwarten(90, [&] {
        Schirmabzug t;
        gesehen = schirm_abziehen(t, ordner / "schirm.xwd") ? treffer(t, spielfenster, [](int i) { return testbild::umgekehrt(testbild::viertel[i]); }) : 0;
        return gesehen == 8;
    })) << gesehen << " von 8";

    spiel.toeten();
    EXPECT_EQ(bild.abwarten(60 * 1000), 0);
    const std::vector<std::string> zeilen = zeilen_lesen(ausgabe);
    ASSERT_FALSE(zeilen.empty());
    EXPECT_EQ(zeilen.back(), "Ende: OMSI beendet.");
}
