// Das ausgelieferte Programm auf einem Desktop wie dem eines Spielers unter Linux: openbox
// verwaltet die Fenster (Wines Vorgabe Managed=Y), xcompmgr haelt ihre Bilder (siehe
// werkzeuge/mit-fenstermanager). Das Spiel ist ein Fenster dieses Tests in seinem eigenen Prozess:
// es schreibt mit, was bei ihm ankommt. Der Fenstermanager verschiebt es, aendert seine Groesse,
// minimiert es und holt es zurueck (xdotool); die Ueberlagerung liegt jedes Mal genau ueber dem
// Klientbereich und zeigt das Bild des Spiels. Echte X11-Klicks und -Tasten (XTest) ueber der
// Ueberlagerung landen beim Spiel, und ein Spiel, das keine Nachrichten mehr abholt, haelt das
// Programm nicht auf.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "selbsttest/pruefpunkt.h"
#include "selbsttest/schirmbild.h"
#include "selbsttest/schirmpruefung.h"
#include "tests/plattform/grab.h"
#include "tests/plattform/kindprozess.h"
#include "tests/programm_windows/lauf_hilfen.h"
#include "tests/programm_windows/xschirm.h"

namespace fs = std::filesystem;

namespace {

const fs::path programm = windowsweg(KRANICH_PROGRAMM);
constexpr COLORREF spielfarbe = RGB(200, 120, 40);
// Mit dem Pruefbild zeigt die Ueberlagerung das Bild umgekehrt.
constexpr std::uint32_t umgekehrt = 0x00D78737u;  // 0x00BBGGRR von (55, 135, 215)

// Was beim Spiel ankommt; geschrieben von seiner Fensterfunktion auf dem Faden des Tests.
struct Eingang {
    std::vector<POINT> klicks;
    std::vector<WPARAM> tasten;
} eingang;

LRESULT CALLBACK spielfunktion(HWND f, UINT n, WPARAM w, LPARAM l) {
    switch (n) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(f, &ps);
        RECT r;
        GetClientRect(f, &r);
        HBRUSH b = CreateSolidBrush(spielfarbe);
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(f, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        eingang.klicks.push_back({static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))});
        return 0;
    case WM_KEYDOWN:
        eingang.tasten.push_back(w);
        return 0;
    default:
        return DefWindowProcW(f, n, w, l);
    }
}

void pumpen() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// Wartet (und holt dabei die Nachrichten des Spiels ab), bis 'bedingung' gilt, hoechstens
// 'sekunden': nur ein Ende, falls nie etwas geschieht.
template <class F>
bool abwarten(double sekunden, F bedingung) {
    const auto ende = std::chrono::steady_clock::now() + std::chrono::duration<double>(sekunden);
    for (;;) {
        pumpen();
        if (bedingung()) return true;
        if (std::chrono::steady_clock::now() > ende) return false;
        Sleep(50);
    }
}

// Ein Aufruf von xdotool ueber werkzeuge/mit-fenstermanager, waehrend das Spiel seine Nachrichten
// abholt; die Ausgabe ohne den Exit-Code, der 0 sein muss, ausser 'darf_scheitern'.
std::string xdotool(const std::string& angaben, bool darf_scheitern = false) {
    int code = 0;
    const std::string aus = xschirm::auftrag(angaben, code, pumpen);
    if (!darf_scheitern) {
        EXPECT_EQ(code, 0) << "xdotool " << angaben << ": " << aus;
    }
    return code == 0 ? aus : std::string();
}

HWND ueberlagerung_von(DWORD prozess) {
    return reinterpret_cast<HWND>(hilfe::fenster_des_prozesses(prozess, "KranichBildUeberlage", 0));
}

// Die Ueberlagerung liegt sichtbar genau auf dem Klientbereich und zeigt in seiner Mitte und nahe
// den Ecken das umgekehrte Bild des Spiels.
bool liegt_richtig(HWND spiel, DWORD prozess, std::string* warum = nullptr) {
    const HWND u = ueberlagerung_von(prozess);
    RECT ur{};
    const RECT k = lauf::klient_auf_schirm(spiel);
    std::ostringstream s;
    if (!u || !IsWindowVisible(u) || !GetWindowRect(u, &ur)) {
        s << "keine sichtbare Ueberlagerung";
    } else if (!EqualRect(&ur, &k)) {
        s << "Ueberlagerung " << ur.left << "," << ur.top << "-" << ur.right << "," << ur.bottom << ", Klient "
          << k.left << "," << k.top << "-" << k.right << "," << k.bottom;
    } else {
        Schirmbild g;
        if (!klient_abgreifen(reinterpret_cast<plattform::Fenstergriff>(spiel), g)) {
            s << "Schirm nicht lesbar";
        } else {
            const std::int32_t w = g.breite(), h = g.hoehe();
            for (const POINT p : {POINT{w / 2, h / 2}, POINT{3, 3}, POINT{w - 4, h - 4}})
                if (farbabstand(g.farbe(p.x, p.y), umgekehrt) >= 9) {
                    s << "bei " << p.x << "," << p.y << " " << std::hex << g.farbe(p.x, p.y);
                    break;
                }
        }
    }
    if (warum) *warum = s.str();
    return s.str().empty();
}

std::string x_fenster(const char* titel) {
    std::string id;
    abwarten(20, [&] {
        id = xdotool(std::string("search --onlyvisible --name ^") + titel + "$", true);
        return !id.empty();
    });
    return id.substr(0, id.find('\n'));
}

}  // namespace

TEST(Fenstermanager, UeberlagerungFolgtDemSpielUndEingabenErreichenEs) {
    const fs::path ordner = lauf::frischer_ordner("fenstermanager");
    const fs::path einstellungen = ordner / "launcher.ini", ausgabe = ordner / "ausgabe.txt";
    lauf::schreiben(einstellungen, "bild_an=1\r\nbild_pruefbild=1\r\n");

    WNDCLASSEXW k{};
    k.cbSize = sizeof k;
    k.lpfnWndProc = spielfunktion;
    k.hInstance = GetModuleHandleW(nullptr);
    k.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    k.lpszClassName = L"KranichFmSpiel";
    RegisterClassExW(&k);
    const char* titel = "KranichFmSpiel";  // ein Wort: xdotool bekommt seine Angaben als Woerter
    RECT aussen{0, 0, 800, 450};
    AdjustWindowRectEx(&aussen, WS_OVERLAPPEDWINDOW, FALSE, 0);
    const HWND spiel = CreateWindowExW(0, k.lpszClassName, L"KranichFmSpiel", WS_OVERLAPPEDWINDOW, 200, 150,
                                       aussen.right - aussen.left, aussen.bottom - aussen.top, nullptr, nullptr,
                                       k.hInstance, nullptr);
    ASSERT_NE(spiel, nullptr);
    ShowWindow(spiel, SW_SHOW);
    UpdateWindow(spiel);
    abwarten(0.5, [] { return false; });

    Kindprozess bild;
    ASSERT_TRUE(bild.starten(programm,
                             {L"--omsi", std::to_wstring(GetCurrentProcessId()), L"--einstellungen",
                              einstellungen.wstring()},
                             ausgabe));
    std::string warum;
    EXPECT_TRUE(abwarten(60, [&] { return liegt_richtig(spiel, bild.kennung(), &warum); })) << "Start: " << warum;

    const std::string x = x_fenster(titel);
    ASSERT_FALSE(x.empty());
    struct Schritt {
        const char* name;
        std::string angaben;
    };
    const Schritt schritte[] = {
        {"verschoben", "windowmove " + x + " 420 260"},
        {"groesser", "windowsize " + x + " 1000 560"},
        {"kleiner", "windowsize " + x + " 640 360"},
    };
    for (const Schritt& s : schritte) {
        SCOPED_TRACE(s.name);
        const RECT vorher = lauf::klient_auf_schirm(spiel);
        xdotool(s.angaben);
        EXPECT_TRUE(abwarten(30, [&] {
            const RECT jetzt = lauf::klient_auf_schirm(spiel);
            return !EqualRect(&jetzt, &vorher) && liegt_richtig(spiel, bild.kennung(), &warum);
        })) << warum;
    }

    xdotool("windowminimize --sync " + x);
    EXPECT_TRUE(abwarten(30, [&] {
        const HWND u = ueberlagerung_von(bild.kennung());
        return IsIconic(spiel) && (!u || !IsWindowVisible(u));
    })) << "minimiert";
    xdotool("windowactivate --sync " + x);
    EXPECT_TRUE(abwarten(30, [&] { return !IsIconic(spiel) && liegt_richtig(spiel, bild.kennung(), &warum); }))
        << "zurueck: " << warum;

    // Echte Eingaben ueber der Ueberlagerung: der Klick in der Mitte kommt dort beim Spiel an, die
    // Taste beim Spiel mit dem Fokus.
    const RECT kr = lauf::klient_auf_schirm(spiel);
    const POINT mitte{(kr.left + kr.right) / 2, (kr.top + kr.bottom) / 2};
    eingang = {};
    xdotool("mousemove --sync " + std::to_string(mitte.x) + " " + std::to_string(mitte.y) + " click 1");
    EXPECT_TRUE(abwarten(10, [] { return !eingang.klicks.empty(); })) << "kein Klick beim Spiel";
    if (!eingang.klicks.empty()) {
        EXPECT_NEAR(eingang.klicks[0].x, (kr.right - kr.left) / 2, 1);
        EXPECT_NEAR(eingang.klicks[0].y, (kr.bottom - kr.top) / 2, 1);
    }
    xdotool("windowactivate --sync " + x);
    EXPECT_TRUE(abwarten(10, [&] { return GetForegroundWindow() == spiel; })) << "Spiel ohne Fokus";
    xdotool("key k");
    EXPECT_TRUE(abwarten(10, [] {
        for (WPARAM t : eingang.tasten)
            if (t == 'K') return true;
        return false;
    })) << "keine Taste beim Spiel";

    // Ein Spiel, das keine Nachrichten mehr abholt (haengt, laedt), haelt das Programm nicht auf:
    // es folgt weiter den Einstellungen und endet mit dem Abschalten.
    lauf::schreiben(einstellungen, "bild_an=0\r\n");
    const int code = bild.abwarten(30 * 1000);  // der Faden des Spiels holt derweil nichts ab
    EXPECT_EQ(code, 0);
    const std::vector<std::string> zeilen = zeilen_lesen(ausgabe);
    ASSERT_FALSE(zeilen.empty());
    EXPECT_EQ(zeilen.back(), "Ende: abgeschaltet.");
    DestroyWindow(spiel);
}

// Ein Fenster genau in der Groesse des Schirms (OMSI im randlosen Vollbild) antwortet unter
// Wine 10 mit Fenstermanager weiter auf Nachrichten, und das Programm wartet auf ihm nie: es
// startet darauf und endet mit dem Abschalten.
TEST(Fenstermanager, SchirmgrossesSpielAntwortetUndHaeltNichtsAuf) {
    const fs::path ordner = lauf::frischer_ordner("fenstermanager_schirm");
    const fs::path einstellungen = ordner / "launcher.ini", ausgabe = ordner / "ausgabe.txt";
    lauf::schreiben(einstellungen, "bild_an=1\r\n");

    WNDCLASSEXW k{};
    k.cbSize = sizeof k;
    k.lpfnWndProc = spielfunktion;
    k.hInstance = GetModuleHandleW(nullptr);
    k.lpszClassName = L"KranichFmSchirmSpiel";
    RegisterClassExW(&k);
    const HWND spiel = CreateWindowExW(0, k.lpszClassName, L"KranichFmVollbild", WS_POPUP, 0, 0,
                                       GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                       k.hInstance, nullptr);
    ASSERT_NE(spiel, nullptr);
    ShowWindow(spiel, SW_SHOW);
    UpdateWindow(spiel);
    abwarten(1.0, [] { return false; });

    // Ein anderer Faden fragt, waehrend dieser Nachrichten abholt.
    bool antwortet = false;
    std::thread frager([&] {
        DWORD_PTR r = 0;
        antwortet = SendMessageTimeoutW(spiel, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &r) != 0;
    });
    abwarten(6, [&] { return antwortet; });
    frager.join();
    EXPECT_TRUE(antwortet);

    Kindprozess bild;
    ASSERT_TRUE(bild.starten(programm,
                             {L"--omsi", std::to_wstring(GetCurrentProcessId()), L"--einstellungen",
                              einstellungen.wstring()},
                             ausgabe));
    EXPECT_TRUE(abwarten(60, [&] {
        for (const std::string& z : zeilen_lesen(ausgabe))
            if (z.rfind("Aufnahme laeuft", 0) == 0) return true;
        return false;
    }));
    lauf::schreiben(einstellungen, "bild_an=0\r\n");
    EXPECT_TRUE(abwarten(30, [&] { return bild.abwarten(0) == 0; }));
    const std::vector<std::string> zeilen = zeilen_lesen(ausgabe);
    ASSERT_FALSE(zeilen.empty());
    EXPECT_EQ(zeilen.back(), "Ende: abgeschaltet.");
    DestroyWindow(spiel);
}
