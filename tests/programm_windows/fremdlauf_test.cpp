// Das ausgelieferte Programm des Windows-Baus unter Wine 10 (dort nimmt es ueber GDI auf, weil
// Windows.Graphics.Capture fehlt), als eigene Prozesse: der ganze Selbsttest, und die
// Bildverbesserung so, wie der Launcher sie startet, ueber einem Spiel in einem anderen Prozess -
// mit einem Compositor, und ohne ihn das Ende mit Code 4.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kranich_version.h"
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

// Legt den Klientbereich des Spiels auf dem Schirm als BMP in den Ordner des Tests: zeigt, was
// statt des erwarteten Bildes zu sehen war.
void schirm_ablegen(HWND spiel, const fs::path& ordner, const char* name) {
    Schirmbild g;
    if (!klient_abgreifen(reinterpret_cast<plattform::Fenstergriff>(spiel), g)) return;
    SetEnvironmentVariableW(L"BILD_BILDER", ordner.wstring().c_str());
    bild_ablegen(g, name);
    SetEnvironmentVariableW(L"BILD_BILDER", nullptr);
}

// Das Ende ohne Compositor: die letzte Zeile sagt, was fehlt; das Spiel laeuft weiter.
void ohne_compositor_geendet(const fs::path& ausgabe, Kindprozess& spiel) {
    const std::vector<std::string> zeilen = zeilen_lesen(ausgabe);
    ASSERT_FALSE(zeilen.empty());
    EXPECT_EQ(zeilen.back().rfind("Start fehlgeschlagen: Aufnahme laesst sich nicht starten: 0xA0040001 Wine liest "
                                  "das Spiel unter der Ueberlagerung nicht (kein Compositor haelt die Fensterbilder)",
                                  0),
              0u)
        << zeilen.back();
    EXPECT_EQ(spiel.abwarten(0), -1) << "das Spiel endet nicht mit der Bildverbesserung";
}

// Der Selbsttest als eigener Prozess; mit der Leistungsmessung einmal je Grafikschicht (ctest:
// selbsttest_wine mit wined3d, selbsttest_dxvk mit DXVK), auf weiteren Desktops ohne sie.
void selbsttest_pruefen(bool mit_leistung) {
    const fs::path ordner = frischer_ordner("selbsttest"), bilder = ordner / "bilder";
    fs::create_directories(bilder);
    Kindprozess k;
    ASSERT_TRUE(k.starten(programm, {L"--selbsttest"}, ordner / "ausgabe.txt",
                          {{L"BILD_BILDER", bilder.wstring()}, {L"TMP", ordner.wstring()}, {L"TEMP", ordner.wstring()}}));
    if (mit_leistung) {
        const int code = k.abwarten(20 * 60 * 1000);
        selbsttest_ausgabe_pruefen(code, zeilen_lesen(ordner / "ausgabe.txt"), bilder.string());
    } else {
        EXPECT_TRUE(selbsttest_ohne_leistung(k, ordner / "ausgabe.txt", 15 * 60));
        selbsttest_ausgabe_pruefen_ohne_leistung(zeilen_lesen(ordner / "ausgabe.txt"), bilder.string());
    }
    const std::vector<std::string> zeilen = zeilen_lesen(ordner / "ausgabe.txt");
    EXPECT_FALSE(fs::exists(ordner / "kranich-bild-probe.ini"));
    // Der Pruefpunkt der Aufnahme nennt unter Wine den Weg.
    int weg_genannt = 0;
    for (const std::string& z : zeilen)
        weg_genannt += z.rfind("  [ OK ] Windows kann Fenster aufnehmen - ueber ", 0) == 0;
    EXPECT_EQ(weg_genannt, 1);
}

}  // namespace

TEST(Selbsttest, BestehtMitVierBildern) { selbsttest_pruefen(true); }
TEST(Selbsttest, BestehtOhneLeistungsmessung) { selbsttest_pruefen(false); }

TEST(FremderProzess, VerbessertDasSpielWieVomLauncherGestartet) {
    const fs::path ordner = frischer_ordner("fremd");
    const fs::path omsi = ordner / "Omsi.exe", einstellungen = ordner / "launcher.ini",
                   protokoll = ordner / "protokoll.txt", ausgabe = ordner / "ausgabe.txt";
    fs::copy_file(programm, omsi);
    schreiben(einstellungen, "[Launcher]\r\nbild_an=1\r\nbild_pruefbild=1\r\n");

    Kindprozess spiel;
    ASSERT_TRUE(spiel.starten(omsi, {L"--ersatzfenster", L"120"}, ordner / "spiel.txt"));
    const HWND spielfenster = sichtbares_fenster(spiel.kennung(), "KranichBildErsatzOmsi", 30);
    ASSERT_NE(spielfenster, nullptr);

    Kindprozess bild;
    ASSERT_TRUE(bild.starten(programm,
                             {L"--omsi", L"auto", L"--eltern", std::to_wstring(GetCurrentProcessId()),
                              L"--einstellungen", einstellungen.wstring(), L"--protokoll", protokoll.wstring()},
                             ausgabe));

    // Die Ueberlagerung liegt direkt ueber dem Spiel und zeigt dessen Bild umgekehrt, Punkt fuer
    // Punkt deckungsgleich.
    HWND ueberlagerung = nullptr;
    EXPECT_TRUE(abwarten(60, [&] {
        ueberlagerung = sichtbares_fenster(bild.kennung(), "KranichBildUeberlage");
        return ueberlagerung && probebild_treffer(spielfenster, true) == 9;
    })) << probebild_treffer(spielfenster, true) << " von 9";
    if (HasFailure()) schirm_ablegen(spielfenster, ordner, "pruefbild");
    EXPECT_NE(ueberlagerung, nullptr);
    EXPECT_EQ(GetWindow(spielfenster, GW_HWNDPREV), ueberlagerung);

    // Neue Einstellungen wirken im Lauf: alles aus zeigt das Spiel unveraendert.
    schreiben(einstellungen,
              "[Launcher]\r\nbild_an=1\r\nbild_pruefbild=0\r\nbild_farbe=0\r\nbild_leuchten=0\r\nbild_smaa=0\r\n"
              "bild_schaerfe=0\r\n");
    EXPECT_TRUE(abwarten(30, [&] { return probebild_treffer(spielfenster, false) == 9; }))
        << probebild_treffer(spielfenster, false) << " von 9";
    if (HasFailure()) schirm_ablegen(spielfenster, ordner, "alles_aus");
    EXPECT_EQ(bild.abwarten(0), -1) << "der Lauf ist beim Umschalten zu Ende gegangen";

    // Das Spiel endet: der Lauf auch, mit 0.
    spiel.toeten();
    const int code = bild.abwarten(60 * 1000);
    EXPECT_EQ(code, 0);
    const std::vector<std::string> zeilen = zeilen_lesen(ausgabe);
    ASSERT_FALSE(zeilen.empty());
    EXPECT_EQ(zeilen.back(), "Ende: OMSI beendet.");
    EXPECT_EQ(zeilen.front().rfind("Kranich-Bild " KRANICH_VERSION ", ", 0), 0u) << zeilen.front();
    bool umgeschaltet = false;
    for (const std::string& z : zeilen)
        umgeschaltet |= z == "Einstellungen: Farbe und Belichtung aus, Ueberstrahlen aus, Kantenglaettung aus, "
                             "Schaerfen 0 %";
    EXPECT_TRUE(umgeschaltet);
    // Das Protokoll haelt dieselben Zeilen, jede mit der Uhrzeit davor.
    EXPECT_EQ(ohne_zeit(zeilen_lesen(protokoll)), zeilen);
}

// Das andere Ende eines Laufs ueber dem Spiel: der Launcher endet, oder seine Einstellungen
// schalten die Bildverbesserung ab. Jedes Mal endet der Lauf mit 0 und seiner Zeile; das Spiel
// laeuft weiter.
TEST(FremderProzess, EndetMitDemLauncherUndBeimAbschalten) {
    struct Fall {
        const char* name;
        bool launcher_endet;
        const char* ende;
    };
    const Fall faelle[] = {{"ende_launcher", true, "Ende: Launcher beendet."},
                           {"ende_abgeschaltet", false, "Ende: abgeschaltet."}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const fs::path ordner = frischer_ordner(f.name);
        const fs::path omsi = ordner / "Omsi.exe", launcherprogramm = ordner / "Launcher.exe",
                       einstellungen = ordner / "launcher.ini", ausgabe = ordner / "ausgabe.txt";
        fs::copy_file(programm, omsi);
        fs::copy_file(programm, launcherprogramm);
        schreiben(einstellungen, "bild_an=1\r\n");

        Kindprozess spiel, launcher, bild;
        ASSERT_TRUE(spiel.starten(omsi, {L"--ersatzfenster", L"120"}, ordner / "spiel.txt"));
        ASSERT_TRUE(launcher.starten(launcherprogramm, {L"--ersatzfenster", L"120"}, ordner / "launcher.txt"));
        ASSERT_NE(sichtbares_fenster(spiel.kennung(), "KranichBildErsatzOmsi", 30), nullptr);
        ASSERT_TRUE(bild.starten(programm,
                                 {L"--omsi", L"auto", L"--eltern", std::to_wstring(launcher.kennung()),
                                  L"--einstellungen", einstellungen.wstring()},
                                 ausgabe));
        ASSERT_TRUE(abwarten(60, [&] { return sichtbares_fenster(bild.kennung(), "KranichBildUeberlage"); }));

        if (f.launcher_endet) {
            launcher.toeten();
        } else {
            schreiben(einstellungen, "bild_an=0\r\n");
        }
        EXPECT_EQ(bild.abwarten(60 * 1000), 0);
        const std::vector<std::string> zeilen = zeilen_lesen(ausgabe);
        ASSERT_FALSE(zeilen.empty());
        EXPECT_EQ(zeilen.back(), f.ende);
        EXPECT_EQ(spiel.abwarten(0), -1) << "das Spiel endet nicht mit der Bildverbesserung";
    }
}

// Ein Launcher, der seine Datei an Ort und Stelle neu schreibt: leeren und den Abschnitt
// schreiben, 40 ms spaeter den Rest, zwanzigmal hintereinander. Mittendrin fehlt bild_an=1; der
// Lauf darf dort nicht abschalten, und der fertige Stand gilt, sobald die Datei ruht.
TEST(FremderProzess, LauncherSchreibtDieDateiInZuegen) {
    const fs::path ordner = frischer_ordner("zuege");
    const fs::path omsi = ordner / "Omsi.exe", einstellungen = ordner / "launcher.ini",
                   ausgabe = ordner / "ausgabe.txt";
    fs::copy_file(programm, omsi);
    schreiben(einstellungen, "[Launcher]\r\nbild_an=1\r\n");

    Kindprozess spiel, bild;
    ASSERT_TRUE(spiel.starten(omsi, {L"--ersatzfenster", L"120"}, ordner / "spiel.txt"));
    ASSERT_NE(sichtbares_fenster(spiel.kennung(), "KranichBildErsatzOmsi", 30), nullptr);
    ASSERT_TRUE(bild.starten(programm, {L"--omsi", L"auto", L"--einstellungen", einstellungen.wstring()},
                             ausgabe));
    ASSERT_TRUE(abwarten(60, [&] { return sichtbares_fenster(bild.kennung(), "KranichBildUeberlage"); }));

    for (int zug = 0; zug < 20; ++zug) {
        schreiben(einstellungen, "[Launcher]\r\nsprache=de\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        std::ofstream(einstellungen, std::ios::binary | std::ios::app) << "bild_an=1\r\nbild_schaerfe=60\r\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    const auto schaerfe_60 = [&] {
        for (const std::string& z : zeilen_lesen(ausgabe))
            if (z == "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 60 %")
                return true;
        return false;
    };
    EXPECT_TRUE(abwarten(10, schaerfe_60));
    EXPECT_EQ(bild.abwarten(0), -1) << "der Lauf ist beim Schreiben der Datei zu Ende gegangen";

    spiel.toeten();
    EXPECT_EQ(bild.abwarten(60 * 1000), 0);
    const std::vector<std::string> zeilen = zeilen_lesen(ausgabe);
    ASSERT_FALSE(zeilen.empty());
    EXPECT_EQ(zeilen.back(), "Ende: OMSI beendet.");
}

// Der Launcher haelt seine Datei beim Start ohne Freigabe offen (er schreibt noch). Gibt er sie
// bald frei, gilt sie; haelt er sie fest, endet der Start mit Code 10 und einer Zeile mit Datei
// und Grund, nie mit 0 wie "aus". Als Spiel dient dieser Test selbst: er hat kein Fenster, die
// Ueberwachung wartet, bis die Datei abschaltet.
TEST(FremderProzess, GesperrteEinstellungenBeimStart) {
    struct Fall {
        const char* name;
        bool gibt_frei;
    };
    for (const Fall f : {Fall{"gibt_frei", true}, Fall{"haelt_fest", false}}) {
        SCOPED_TRACE(f.name);
        const fs::path ordner = frischer_ordner(std::string("gesperrt_") + f.name);
        const fs::path einstellungen = ordner / "launcher.ini", ausgabe = ordner / "ausgabe.txt";
        schreiben(einstellungen, "[Launcher]\r\nbild_an=1\r\nbild_schaerfe=60\r\n");
        HANDLE sperre = CreateFileW(einstellungen.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(sperre, INVALID_HANDLE_VALUE);
        Kindprozess bild;
        ASSERT_TRUE(bild.starten(programm,
                                 {L"--omsi", std::to_wstring(GetCurrentProcessId()), L"--einstellungen",
                                  einstellungen.wstring()},
                                 ausgabe));
        // Die Startzeilen sind da: gleich liest das Programm die Datei.
        EXPECT_TRUE(abwarten(60, [&] { return zeilen_lesen(ausgabe).size() >= 2; }));
        if (f.gibt_frei) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            CloseHandle(sperre);
            const std::string sechzig =
                "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 60 %";
            EXPECT_TRUE(abwarten(30, [&] {
                for (const std::string& z : zeilen_lesen(ausgabe))
                    if (z == sechzig) return true;
                return false;
            }));
            schreiben(einstellungen, "[Launcher]\r\nbild_an=0\r\n");
            EXPECT_EQ(bild.abwarten(60 * 1000), 0);
            const std::vector<std::string> zeilen = zeilen_lesen(ausgabe);
            ASSERT_FALSE(zeilen.empty());
            EXPECT_EQ(zeilen.back(), "Ende: abgeschaltet.");
        } else {
            const int code = bild.abwarten(60 * 1000);
            CloseHandle(sperre);
            EXPECT_EQ(code, 10);
            const std::vector<std::string> zeilen = zeilen_lesen(ausgabe);
            ASSERT_FALSE(zeilen.empty());
            const std::string anfang = "Einstellungsdatei nicht lesbar: " + einstellungen.string() + " (0x80070020 ";
            EXPECT_EQ(zeilen.back().rfind(anfang, 0), 0u) << zeilen.back();
        }
    }
}

// Ohne Compositor laese GDI unter der Ueberlagerung deren eigenes Bild. Das Programm endet beim
// Start mit einer Zeile, die sagt, was fehlt, und Code 4; eine Ueberlagerung zeigt es nie, und das
// Spiel laeuft weiter.
TEST(OhneCompositor, EndetMitHinweisUndCode4) {
    const fs::path ordner = frischer_ordner("ohne_compositor");
    const fs::path omsi = ordner / "Omsi.exe", einstellungen = ordner / "launcher.ini", ausgabe = ordner / "ausgabe.txt";
    fs::copy_file(programm, omsi);
    schreiben(einstellungen, "bild_an=1\r\n");

    Kindprozess spiel, bild;
    ASSERT_TRUE(spiel.starten(omsi, {L"--ersatzfenster", L"120"}, ordner / "spiel.txt"));
    ASSERT_NE(sichtbares_fenster(spiel.kennung(), "KranichBildErsatzOmsi", 30), nullptr);
    ASSERT_TRUE(bild.starten(programm, {L"--omsi", L"auto", L"--einstellungen", einstellungen.wstring()}, ausgabe));
    bool ueberlagerung_gesehen = false;
    int code = -1;
    abwarten(60, [&] {
        ueberlagerung_gesehen |= sichtbares_fenster(bild.kennung(), "KranichBildUeberlage") != nullptr;
        code = bild.abwarten(0);
        return code != -1;
    });
    EXPECT_EQ(code, 4);
    EXPECT_FALSE(ueberlagerung_gesehen);
    ohne_compositor_geendet(ausgabe, spiel);
}

// Wie oft der Schirm im Klientbereich des Spiels eine Farbe der Marke zeigte, die die Probe der
// Aufnahme fuer einen Augenblick ueber das Spiel legt (magenta oder gruen, 3 x 3 Punkte). Gelesen
// wird der ganze Klientbereich, so oft es geht, 'sekunden' lang: die Wache legte sie frueher alle
// zwei Sekunden fuer etwa ein Bild hin.
int marken_auf_schirm(HWND spiel, double sekunden) {
    int gesehen = 0;
    const auto ende = std::chrono::steady_clock::now() + std::chrono::duration<double>(sekunden);
    while (std::chrono::steady_clock::now() < ende) {
        Schirmbild g;
        if (!klient_abgreifen(reinterpret_cast<plattform::Fenstergriff>(spiel), g)) continue;
        for (const std::uint32_t p : g.punkte) {
            const std::uint32_t rgb = p & 0x00FFFFFFu;
            if (rgb == 0xFF00FEu || rgb == 0x01FE02u) {
                ++gesehen;
                break;
            }
        }
    }
    return gesehen;
}

// Endet der Compositor mitten im Lauf, liest GDI unter der Ueberlagerung schwarz (Xvfb) oder deren
// eigenes Bild (Xorg), und der Spieler saehe eine weisse (Pruefbild) oder schwarze Flaeche. Binnen
// Sekunden versteckt der Lauf sie, sagt es in einer Zeile, und auf dem Schirm ist das Spiel selbst;
// kommt der Compositor zurueck, geht es ohne Neustart weiter; endet er wieder und kommt in der Frist
// nicht zurueck, endet der Lauf mit Code 4 ohne Neustart. Das Spiel laeuft weiter. (Nur unter
// tests/programm_windows/mit_endendem_compositor, das den Compositor auf Verlangen beendet und
// startet.)
TEST(CompositorEndet, VerstecktKommtZurueckUndEndetMitCode4) {
    char ende[1024] = {};
    ASSERT_TRUE(GetEnvironmentVariableA("KRANICH_COMPOSITOR_ENDE", ende, sizeof ende))
        << "nur mit tests/programm_windows/mit_endendem_compositor";
    const fs::path anstoss_ende = windowsweg(ende), anstoss_start = anstoss_ende.parent_path() / "start";
    const auto verlangen = [](const fs::path& anstoss) {
        const fs::path erledigt = fs::path(anstoss).concat(".erledigt");
        fs::remove(erledigt);
        schreiben(anstoss, "");
        return abwarten(30, [&] { return fs::exists(erledigt) && !fs::exists(anstoss); });
    };
    const fs::path ordner = frischer_ordner("compositor_endet");
    const fs::path omsi = ordner / "Omsi.exe", einstellungen = ordner / "launcher.ini", ausgabe = ordner / "ausgabe.txt";
    fs::copy_file(programm, omsi);
    schreiben(einstellungen, "bild_an=1\r\nbild_pruefbild=1\r\n");
    const auto zeilen_mit = [&](const std::string& anfang) {
        int n = 0;
        for (const std::string& z : zeilen_lesen(ausgabe)) n += z.rfind(anfang, 0) == 0 ? 1 : 0;
        return n;
    };
    const std::string fort = "Compositor fort: ", wieder = "Compositor wieder da: ";

    Kindprozess spiel, bild;
    ASSERT_TRUE(spiel.starten(omsi, {L"--ersatzfenster", L"180"}, ordner / "spiel.txt"));
    const HWND spielfenster = sichtbares_fenster(spiel.kennung(), "KranichBildErsatzOmsi", 30);
    ASSERT_NE(spielfenster, nullptr);
    ASSERT_TRUE(bild.starten(programm, {L"--omsi", L"auto", L"--einstellungen", einstellungen.wstring()}, ausgabe));
    ASSERT_TRUE(abwarten(60, [&] {
        return sichtbares_fenster(bild.kennung(), "KranichBildUeberlage") && probebild_treffer(spielfenster, true) == 9;
    })) << probebild_treffer(spielfenster, true) << " von 9";
    // Im Lauf malt nichts auf das Spiel: in der Zeit, in der die Wache frueher dreimal ihre Marke
    // zeigte, ist keine zu sehen.
    EXPECT_EQ(marken_auf_schirm(spielfenster, 6.5), 0);

    ASSERT_TRUE(verlangen(anstoss_ende)) << "xcompmgr endet nicht";
    EXPECT_TRUE(abwarten(20, [&] { return zeilen_mit(fort) == 1; }));
    // Auf dem Schirm das Spiel selbst, nicht weiss, nicht schwarz. Die Proben zeigen das Bild der
    // Ueberlagerung alle paar Sekunden fuer einen Augenblick: darum "bis".
    EXPECT_TRUE(abwarten(10, [&] { return probebild_treffer(spielfenster, false) == 9; }))
        << probebild_treffer(spielfenster, false) << " von 9";

    ASSERT_TRUE(verlangen(anstoss_start)) << "xcompmgr startet nicht";
    EXPECT_TRUE(abwarten(20, [&] { return zeilen_mit(wieder) == 1; }));
    EXPECT_TRUE(abwarten(10, [&] { return probebild_treffer(spielfenster, true) == 9; }))
        << probebild_treffer(spielfenster, true) << " von 9";

    ASSERT_TRUE(verlangen(anstoss_ende)) << "xcompmgr endet nicht";
    int code = -1;
    abwarten(90, [&] { return (code = bild.abwarten(0)) != -1; });
    EXPECT_EQ(code, 4);
    const std::vector<std::string> zeilen = zeilen_lesen(ausgabe);
    ASSERT_FALSE(zeilen.empty());
    EXPECT_EQ(zeilen.back(), "Ende: kein Compositor haelt die Fensterbilder mehr, seit 30 s.");
    EXPECT_EQ(zeilen_mit(fort), 2);
    EXPECT_EQ(zeilen_mit("Aufnahme vorbei"), 0) << "kein Neustart";
    EXPECT_EQ(spiel.abwarten(0), -1) << "das Spiel endet nicht mit der Bildverbesserung";
}
