// Ein langer Lauf der Bildverbesserung ueber einem fremden Spiel unter Wine (werkzeuge/dauerlauf):
// startet eine Kopie des Programms als "Omsi.exe --ersatzfenster" und das Programm selbst, wie der
// Launcher es startet, schaltet alle paar Sekunden die Einstellungen um, verschiebt das Spielfenster
// und aendert seine Groesse, und schreibt jede Minute, was die Bildverbesserung haelt: privaten
// Speicher, Griffe, GDI- und USER-Objekte, dazu die lebenden Gegenstaende des nachgebildeten
// Aufnahmedienstes aus seinem Bericht. Am Ende die Steigung je Stunde jeder Groesse; ein Leck zeigt
// sich dort, nicht in einem einzelnen Wert.
//   dauerlauf.exe PROGRAMM MINUTEN ORDNER [BERICHT]
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/dauerlauf/steigung.h"
#include "tests/plattform/grab.h"
#include "tests/plattform/kindprozess.h"

namespace fs = std::filesystem;

namespace {

struct Messung {
    double minute;
    double privat_kib;
    double griffe;
    double gdi;
    double user;
};

// Ein Eintrag von SystemExtendedHandleInformation (64) und die Liste davor.
struct Griffeintrag {
    void* objekt;
    ULONG_PTR prozess;
    ULONG_PTR griff;
    ULONG zugriff;
    USHORT rueckverfolgung;
    USHORT art;
    ULONG merkmale;
    ULONG reserviert;
};
struct Griffliste {
    ULONG_PTR anzahl;
    ULONG_PTR reserviert;
    Griffeintrag eintraege[1];
};

// Die Griffe eines Prozesses aus der Liste aller Griffe des Systems: Wine 10 kennt
// GetProcessHandleCount nur als Attrappe (immer 0), diese Liste aber.
DWORD griffe_aus_systemliste(DWORD kennung) {
    std::vector<unsigned char> puffer(1 << 20);
    NTSTATUS s;
    ULONG noetig = 0;
    while ((s = NtQuerySystemInformation(static_cast<SYSTEM_INFORMATION_CLASS>(64), puffer.data(),
                                         static_cast<ULONG>(puffer.size()), &noetig)) ==
               static_cast<NTSTATUS>(0xC0000004L) &&
           puffer.size() < (256u << 20))
        puffer.resize(puffer.size() * 2);
    if (s != 0) return 0;
    const auto* liste = reinterpret_cast<const Griffliste*>(puffer.data());
    DWORD n = 0;
    for (ULONG_PTR i = 0; i < liste->anzahl; ++i) n += liste->eintraege[i].prozess == kennung;
    return n;
}

bool messen(HANDLE prozess, double minute, Messung& m) {
    PROCESS_MEMORY_COUNTERS_EX speicher{};
    speicher.cb = sizeof speicher;
    DWORD griffe = 0;
    if (!GetProcessMemoryInfo(prozess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&speicher), sizeof speicher) ||
        !GetProcessHandleCount(prozess, &griffe))
        return false;
    if (griffe == 0) griffe = griffe_aus_systemliste(GetProcessId(prozess));
    // Unter Windows sind PrivateUsage und PagefileUsage derselbe Wert (private Bytes); Wine 10
    // fuellt nur den zweiten.
    const SIZE_T privat = speicher.PrivateUsage ? speicher.PrivateUsage : speicher.PagefileUsage;
    m = {minute, static_cast<double>(privat) / 1024.0, static_cast<double>(griffe),
         static_cast<double>(GetGuiResources(prozess, GR_GDIOBJECTS)),
         static_cast<double>(GetGuiResources(prozess, GR_USEROBJECTS))};
    return true;
}

// Die Zeilen "lebend_...=N" und "anmeldungen=N" des Berichts, durch Leerzeichen getrennt.
std::string dienst_lesen(const fs::path& bericht) {
    if (bericht.empty()) return {};
    std::string ergebnis;
    for (const std::string& z : zeilen_lesen(bericht))
        if (z.rfind("lebend_", 0) == 0 || z.rfind("anmeldungen=", 0) == 0) ergebnis += (ergebnis.empty() ? "" : " ") + z;
    return ergebnis.empty() ? "(kein Bericht)" : ergebnis;
}

void schreiben(const fs::path& datei, const std::string& text) {
    std::ofstream(datei, std::ios::binary | std::ios::trunc) << text;
}

// Reihum, was ein Spieler im Launcher umschaltet: jede Stufe der Kette einmal an und aus.
const char* const einstellungen[] = {
    "bild_an=1\r\nbild_farbe=1\r\nbild_leuchten=1\r\nbild_smaa=1\r\nbild_schaerfe=60\r\n",
    "bild_an=1\r\nbild_farbe=0\r\nbild_leuchten=1\r\nbild_smaa=0\r\nbild_schaerfe=0\r\n",
    "bild_an=1\r\nbild_farbe=1\r\nbild_leuchten=0\r\nbild_smaa=1\r\nbild_schaerfe=35\r\n",
    "bild_an=1\r\nbild_pruefbild=1\r\n",
    "bild_an=1\r\nbild_farbe=0\r\nbild_leuchten=0\r\nbild_smaa=0\r\nbild_schaerfe=0\r\n",
};

// Lage und Groesse des Spielfensters reihum, auch kleiner als zu Beginn: jede neue Groesse legt
// den Bildvorrat neu an.
const RECT lagen[] = {{40, 30, 1064, 798}, {200, 120, 1000, 720}, {0, 0, 1280, 720}, {300, 200, 940, 680}};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "Aufruf: dauerlauf.exe PROGRAMM MINUTEN ORDNER [BERICHT]\n");
        return 2;
    }
    const fs::path programm = argv[1], ordner = argv[3];
    const int minuten = _wtoi(argv[2]);
    const fs::path bericht = argc > 4 ? fs::path(argv[4]) : fs::path();
    if (minuten < 1) {
        std::fprintf(stderr, "MINUTEN muss mindestens 1 sein\n");
        return 2;
    }
    std::error_code f;
    fs::remove_all(ordner, f);
    fs::create_directories(ordner);
    const fs::path omsi = ordner / "Omsi.exe", ini = ordner / "launcher.ini";
    fs::copy_file(programm, omsi);
    schreiben(ini, einstellungen[0]);

    Kindprozess spiel, bild;
    if (!spiel.starten(omsi, {L"--ersatzfenster", std::to_wstring(minuten * 60 + 300)}, ordner / "spiel.txt")) {
        std::fprintf(stderr, "Das Spiel startet nicht\n");
        return 1;
    }
    const HWND spielfenster =
        reinterpret_cast<HWND>(hilfe::fenster_des_prozesses(spiel.kennung(), "KranichBildErsatzOmsi", 60));
    if (!spielfenster) {
        std::fprintf(stderr, "Das Spielfenster erscheint nicht\n");
        return 1;
    }
    if (!bild.starten(programm,
                      {L"--omsi", L"auto", L"--eltern", std::to_wstring(GetCurrentProcessId()), L"--einstellungen",
                       ini.wstring(), L"--protokoll", (ordner / "protokoll.txt").wstring()},
                      ordner / "ausgabe.txt")) {
        std::fprintf(stderr, "Die Bildverbesserung startet nicht\n");
        return 1;
    }
    std::printf("Minute  privat KiB  Griffe  GDI  USER  Dienst\n");
    std::fflush(stdout);

    using Uhr = std::chrono::steady_clock;
    const auto beginn = Uhr::now();
    auto minuten_seit = [&] { return std::chrono::duration<double>(Uhr::now() - beginn).count() / 60.0; };
    std::vector<Messung> messungen;
    int schritt = 0, naechste_minute = 1;
    bool lief_durch = true;
    while (minuten_seit() < minuten) {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        if (bild.abwarten(0) != -1) {
            lief_durch = false;
            break;
        }
        ++schritt;
        schreiben(ini, einstellungen[schritt % std::size(einstellungen)]);
        if (schritt % 2 == 0) {
            const RECT& r = lagen[(schritt / 2) % std::size(lagen)];
            SetWindowPos(spielfenster, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (minuten_seit() >= naechste_minute) {
            Messung m{};
            if (!messen(bild.griff(), minuten_seit(), m)) {
                std::fprintf(stderr, "Messen scheitert: %lu\n", GetLastError());
                lief_durch = false;
                break;
            }
            messungen.push_back(m);
            std::printf("%6.1f  %10.0f  %6.0f  %3.0f  %4.0f  %s\n", m.minute, m.privat_kib, m.griffe, m.gdi, m.user,
                        dienst_lesen(bericht).c_str());
            std::fflush(stdout);
            ++naechste_minute;
        }
    }

    // Ende wie im Launcher: abschalten, die Bildverbesserung endet mit 0.
    schreiben(ini, "bild_an=0\r\n");
    const int code = lief_durch ? bild.abwarten(120 * 1000) : bild.abwarten(0);
    spiel.toeten();
    std::printf("Ende: Bildverbesserung %s (Code %d) nach %.1f Minuten, %d Umschaltungen\n",
                lief_durch ? "abgeschaltet" : "vorzeitig beendet", code, minuten_seit(), schritt);
    // Die erste Minute fuellt Zwischenspeicher und Vorrat: die Steigung ab der zweiten.
    std::vector<double> t, privat, griffe, gdi, user;
    for (const Messung& m : messungen) {
        if (m.minute < 1.5 && messungen.size() > 2) continue;
        t.push_back(m.minute / 60.0);
        privat.push_back(m.privat_kib);
        griffe.push_back(m.griffe);
        gdi.push_back(m.gdi);
        user.push_back(m.user);
    }
    if (t.size() >= 2) {
        std::printf("Steigung je Stunde: privat %+.0f KiB, Griffe %+.1f, GDI %+.1f, USER %+.1f\n",
                    steigung(t, privat), steigung(t, griffe), steigung(t, gdi), steigung(t, user));
    }
    std::printf("Dienst am Ende: %s\n", dienst_lesen(bericht).c_str());
    return lief_durch && code == 0 ? 0 : 1;
}
