// Ein Spiel fuer die Tests unter Wine, das malt wie OMSI: jedes Bild mit Direct3D 9, im Fenster
// oder randlos in Schirmgroesse, mit bekannten Farbflaechen und etwas, das sich bewegt (siehe
// testbild.h). Es holt seine Nachrichten ab wie ein Spiel, schreibt auf Wunsch mit, welche Klicks
// und Tasten bei ihm ankommen, und kann auf Zuruf haengen. Nie ausgeliefert.
//
//   testspiel.exe [--fenster B H] [--lage X Y] [--randlos] [--schwarz S] [--still]
//                 [--eingaben DATEI] [--haengen DATEI] [--dauer S]
//
//   --fenster B H    Klientbereich B x H im Fenster mit Rahmen (Vorgabe 800 x 450)
//   --lage X Y       obere linke Ecke des Fensters (Vorgabe 120, 90)
//   --randlos        ein Fenster ohne Rahmen in Groesse und Lage des Schirms (WS_POPUP)
//   --schwarz S      die ersten S Sekunden nur schwarz (ein Ladebild)
//   --still          der Block steht; gemalt und gezeigt wird trotzdem jedes Bild
//   --eingaben DATEI je Klick "klick X Y", je Taste "taste N" (virtueller Code), sofort geschrieben
//   --haengen DATEI  solange DATEI besteht, holt das Spiel keine Nachricht ab und malt nicht
//   --dauer S        endet nach S Sekunden (Vorgabe: erst beim Schliessen)
//
// Exit-Code 0 nach dem Schliessen oder der Dauer, 1 bei falschen Angaben, 3 ohne Direct3D 9.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/testspiel/testbild.h"
#include "tests/testspiel/zeichner.h"

namespace {

struct Angaben {
    int breite = 800, hoehe = 450, x = 120, y = 90;
    bool randlos = false, still = false;
    double schwarz = 0, dauer = 0;
    std::string eingaben, haengen;
};

bool zahl(const char* text, double& wert) {
    char* ende = nullptr;
    wert = std::strtod(text, &ende);
    return ende != text && *ende == 0 && wert >= 0;
}

bool lesen(int argc, char** argv, Angaben& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string n = argv[i];
        auto werte = [&](int anzahl) { return i + anzahl < argc; };
        double p = 0, q = 0;
        if (n == "--fenster" && werte(2) && zahl(argv[i + 1], p) && zahl(argv[i + 2], q) && p >= 1 && q >= 1) {
            a.breite = static_cast<int>(p);
            a.hoehe = static_cast<int>(q);
            i += 2;
        } else if (n == "--lage" && werte(2) && zahl(argv[i + 1], p) && zahl(argv[i + 2], q)) {
            a.x = static_cast<int>(p);
            a.y = static_cast<int>(q);
            i += 2;
        } else if (n == "--randlos") {
            a.randlos = true;
        } else if (n == "--still") {
            a.still = true;
        } else if (n == "--schwarz" && werte(1) && zahl(argv[i + 1], a.schwarz)) {
            ++i;
        } else if (n == "--dauer" && werte(1) && zahl(argv[i + 1], a.dauer)) {
            ++i;
        } else if (n == "--eingaben" && werte(1)) {
            a.eingaben = argv[++i];
        } else if (n == "--haengen" && werte(1)) {
            a.haengen = argv[++i];
        } else {
            std::printf("Testspiel: unbekannte oder unvollstaendige Angabe: %s\n", argv[i]);
            return false;
        }
    }
    return true;
}

FILE* eingabeprotokoll = nullptr;

// Sofort auf die Platte: der Test liest mit, waehrend das Spiel laeuft.
void mitschreiben(const char* was, long x, long y = -1) {
    if (!eingabeprotokoll) return;
    if (y < 0) std::fprintf(eingabeprotokoll, "%s %ld\n", was, x);
    else std::fprintf(eingabeprotokoll, "%s %ld %ld\n", was, x, y);
    std::fflush(eingabeprotokoll);
}

LRESULT CALLBACK spielfunktion(HWND f, UINT n, WPARAM w, LPARAM l) {
    switch (n) {
        case WM_ERASEBKGND: return 1;  // Direct3D malt alles
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(f, &ps);
            EndPaint(f, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
            mitschreiben("klick", static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
            return 0;
        case WM_KEYDOWN:
            mitschreiben("taste", static_cast<long>(w));
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcW(f, n, w, l);
    }
}

HWND fenster_anlegen(const Angaben& a) {
    WNDCLASSEXW k{};
    k.cbSize = sizeof k;
    k.lpfnWndProc = spielfunktion;
    k.hInstance = GetModuleHandleW(nullptr);
    k.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    k.lpszClassName = L"KranichTestspiel";
    RegisterClassExW(&k);
    if (a.randlos) {
        return CreateWindowExW(0, k.lpszClassName, L"KranichTestspiel", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                               GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, k.hInstance, nullptr);
    }
    RECT r{0, 0, a.breite, a.hoehe};
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
    return CreateWindowExW(0, k.lpszClassName, L"KranichTestspiel", WS_OVERLAPPEDWINDOW, a.x, a.y, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, k.hInstance, nullptr);
}

double jetzt() {
    static LARGE_INTEGER takt{}, beginn{};
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    if (!takt.QuadPart) {
        QueryPerformanceFrequency(&takt);
        beginn = t;
    }
    return static_cast<double>(t.QuadPart - beginn.QuadPart) / static_cast<double>(takt.QuadPart);
}

bool besteht(const std::string& datei) {
    return !datei.empty() && GetFileAttributesA(datei.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main(int argc, char** argv) {
    Angaben a;
    if (!lesen(argc, argv, a)) return 1;
    if (!a.eingaben.empty() && !(eingabeprotokoll = std::fopen(a.eingaben.c_str(), "w"))) {
        std::printf("Testspiel: %s nicht beschreibbar\n", a.eingaben.c_str());
        return 1;
    }
    const double beginn = jetzt();
    const HWND fenster = fenster_anlegen(a);
    if (!fenster) {
        std::printf("Testspiel: Fenster nicht anlegbar (%lu)\n", GetLastError());
        return 3;
    }
    ShowWindow(fenster, SW_SHOW);
    SetForegroundWindow(fenster);
    Zeichner zeichner;
    std::string fehler;
    if (!zeichner.anlegen(fenster, fehler)) {
        std::printf("Testspiel: Direct3D 9 fehlt (%s)\n", fehler.c_str());
        return 3;
    }
    std::printf("Testspiel: Fenster 0x%llx, %dx%d, %s\n",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(fenster)), zeichner.breite(),
                zeichner.hoehe(), a.randlos ? "randlos" : "im Fenster");
    std::fflush(stdout);

    // Etwa 60 Bilder je Sekunde, wie ein Spiel mit Bildbegrenzung.
    constexpr double bildabstand = 1.0 / 60;
    double naechstes = jetzt();
    bool bild_gemeldet = false;
    for (;;) {
        if (besteht(a.haengen)) {
            std::printf("Testspiel: haengt\n");
            std::fflush(stdout);
            while (besteht(a.haengen)) Sleep(20);  // keine Nachricht, kein Bild
            std::printf("Testspiel: antwortet wieder\n");
            std::fflush(stdout);
            naechstes = jetzt();
        }
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) return 0;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        const double t = jetzt() - beginn;
        if (a.dauer > 0 && t >= a.dauer) {
            DestroyWindow(fenster);
            continue;  // WM_QUIT folgt
        }
        const bool schwarz = t < a.schwarz;
        if (!schwarz && !bild_gemeldet) {
            std::printf("Testspiel: Bild nach %.1f s\n", t);
            std::fflush(stdout);
            bild_gemeldet = true;
        }
        const int block = a.still ? (zeichner.breite() - testbild::blockseite) / 2
                                  : testbild::blockstelle(t - a.schwarz, zeichner.breite());
        if (!zeichner.malen(schwarz, block, fehler)) {
            std::printf("Testspiel: %s\n", fehler.c_str());
            std::fflush(stdout);
            Sleep(100);
        }
        naechstes += bildabstand;
        const double warten = naechstes - jetzt();
        if (warten > 0) Sleep(static_cast<DWORD>(warten * 1000));
        else naechstes = jetzt();
    }
}
