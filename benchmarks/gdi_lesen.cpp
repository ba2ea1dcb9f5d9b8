// Wie schnell GDI unter Wine das Fenster eines anderen Prozesses liest (Windows-Bau, unter Wine
// auszufuehren; nicht Teil der Tests). Ein zweiter Prozess dieses Programms zeigt ein Fenster mit
// einem Verlauf und malt es dauernd neu wie ein Spiel; gemessen werden je Fenstergroesse die
// Wege, die GDI bietet, jeweils mit reinem Lesen (Bilder je Sekunde, Rechenzeit dieses Prozesses
// je Bild) und ob die gelesenen Punkte stimmen, und danach die GDI-Aufnahme selbst ueber die
// Schnittstelle des Programms (grafik/aufnahme.h) mit ihrem Faden.
//
//   gdi-lesen.exe [SEKUNDEN]        (Vorgabe 3 s je Messung)
//
// Die Rechenzeit des X-Servers und des Spiels zaehlt nicht mit; sie steht im Vergleich daneben
// (etwa mit "ps" vor und nach dem Lauf).
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "grafik/aufnahme.h"
#include "grafik/geraet.h"
#include "plattform/fenster.h"
#include "plattform/gpu.h"
#include "plattform/system.h"
#include "plattform/windows/dib.h"

namespace {

constexpr wchar_t klasse[] = L"KranichGdiLesenSpiel";

// Das Muster des Spiels: Rot folgt x, Gruen folgt y, Blau fest.
std::uint32_t muster(int x, int y) {
    return static_cast<std::uint32_t>((x * 255 / 2000) & 0xFF) << 16 | static_cast<std::uint32_t>((y * 255 / 1200) & 0xFF) << 8 |
           0x40u;
}

LRESULT CALLBACK spielfunktion(HWND f, UINT n, WPARAM w, LPARAM l) {
    if (n == WM_ERASEBKGND) return 1;
    if (n == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(f, &ps);
        RECT r;
        GetClientRect(f, &r);
        BITMAPINFO info = plattform::dib_kopf(r.right, r.bottom);
        static std::vector<std::uint32_t> punkte;
        punkte.resize(static_cast<std::size_t>(r.right) * static_cast<std::size_t>(r.bottom));
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x) punkte[static_cast<std::size_t>(y) * r.right + x] = muster(x, y);
        SetDIBitsToDevice(dc, 0, 0, r.right, r.bottom, 0, 0, 0, r.bottom, punkte.data(), &info, DIB_RGB_COLORS);
        EndPaint(f, &ps);
        return 0;
    }
    if (n == WM_TIMER) {
        InvalidateRect(f, nullptr, FALSE);
        return 0;
    }
    if (n == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(f, n, w, l);
}

int spiel_zeigen(int breite, int hoehe) {
    WNDCLASSEXW k{};
    k.cbSize = sizeof k;
    k.lpfnWndProc = spielfunktion;
    k.hInstance = GetModuleHandleW(nullptr);
    k.lpszClassName = klasse;
    RegisterClassExW(&k);
    HWND f = CreateWindowExW(0, klasse, L"Spiel", WS_OVERLAPPEDWINDOW, 0, 0, breite, hoehe, nullptr, nullptr,
                             k.hInstance, nullptr);
    ShowWindow(f, SW_SHOWNOACTIVATE);
    SetTimer(f, 1, 16, nullptr);  // wie ein Spiel: jedes Bild neu
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    return 0;
}

double rechenzeit() {
    FILETIME a, b, k, u;
    GetProcessTimes(GetCurrentProcess(), &a, &b, &k, &u);
    auto s = [](FILETIME t) { return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7; };
    return s(k) + s(u);
}

struct Dib {
    HDC dc = nullptr;
    HBITMAP bild = nullptr;
    std::uint32_t* punkte = nullptr;
    Dib(int b, int h) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info = plattform::dib_kopf(b, h);
        void* p = nullptr;
        bild = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        punkte = static_cast<std::uint32_t*>(p);
        SelectObject(dc, bild);
    }
    ~Dib() {
        DeleteDC(dc);
        DeleteObject(bild);
    }
};

struct Messung {
    double je_sekunde = 0, cpu_ms = 0;
    bool richtig = false;
};

// Liest 'sekunden' lang immer wieder; 'lesen' gibt den Punkt bei Klient (100, 100) zurueck.
template <class F>
Messung messen(double sekunden, F lesen) {
    Messung m;
    const double cpu0 = rechenzeit();
    const auto beginn = std::chrono::steady_clock::now();
    int n = 0;
    std::uint32_t punkt = 0;
    do {
        punkt = lesen();
        ++n;
    } while (std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count() < sekunden);
    const double wand = std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
    m.je_sekunde = n / wand;
    m.cpu_ms = (rechenzeit() - cpu0) * 1000 / n;
    m.richtig = (punkt & 0xFFFFFF) == muster(100, 100);
    return m;
}

void zeile(const char* weg, int b, int h, const Messung& m) {
    std::printf("  %-34s %4dx%-4d %7.1f /s  %6.2f ms CPU je Bild  %s\n", weg, b, h, m.je_sekunde, m.cpu_ms,
                m.richtig ? "Punkte stimmen" : "FALSCHE Punkte");
}

void wege_messen(HWND spiel, double sekunden) {
    RECT aussen, klient;
    GetWindowRect(spiel, &aussen);
    GetClientRect(spiel, &klient);
    POINT ursprung{0, 0};
    ClientToScreen(spiel, &ursprung);
    const int ab = aussen.right - aussen.left, ah = aussen.bottom - aussen.top;
    const int kx = ursprung.x - aussen.left, ky = ursprung.y - aussen.top;
    const int kb = klient.right, kh = klient.bottom;

    {
        Dib d(ab, ah);
        zeile("GetWindowDC + BitBlt (ganz)", ab, ah, messen(sekunden, [&] {
                  HDC q = GetWindowDC(spiel);
                  BitBlt(d.dc, 0, 0, ab, ah, q, 0, 0, SRCCOPY);
                  ReleaseDC(spiel, q);
                  GdiFlush();
                  return d.punkte[(ky + 100) * ab + kx + 100];
              }));
    }
    {
        Dib d(kb, kh);
        zeile("GetDC + BitBlt (Klientbereich)", kb, kh, messen(sekunden, [&] {
                  HDC q = GetDC(spiel);
                  BitBlt(d.dc, 0, 0, kb, kh, q, 0, 0, SRCCOPY);
                  ReleaseDC(spiel, q);
                  GdiFlush();
                  return d.punkte[100 * kb + 100];
              }));
    }
    {
        Dib d(ab, ah);
        zeile("PrintWindow", ab, ah, messen(sekunden, [&] {
                  std::memset(d.punkte, 0, static_cast<std::size_t>(ab) * ah * 4);
                  PrintWindow(spiel, d.dc, 0);
                  GdiFlush();
                  return d.punkte[(ky + 100) * ab + kx + 100];
              }));
    }
    {
        HDC schirm = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(schirm);
        HBITMAP ddb = CreateCompatibleBitmap(schirm, kb, kh);
        SelectObject(mem, ddb);
        ReleaseDC(nullptr, schirm);
        std::vector<std::uint32_t> puffer(static_cast<std::size_t>(kb) * kh);
        BITMAPINFO info = plattform::dib_kopf(kb, kh);
        zeile("BitBlt in Bitmap + GetDIBits", kb, kh, messen(sekunden, [&] {
                  HDC q = GetDC(spiel);
                  BitBlt(mem, 0, 0, kb, kh, q, 0, 0, SRCCOPY);
                  ReleaseDC(spiel, q);
                  GetDIBits(mem, ddb, 0, static_cast<UINT>(kh), puffer.data(), &info, DIB_RGB_COLORS);
                  return puffer[100 * kb + 100];
              }));
        DeleteDC(mem);
        DeleteObject(ddb);
    }
}

// Die GDI-Aufnahme des Programms: Bilder je Sekunde und Rechenzeit dieses Prozesses je Bild
// (Faden der Aufnahme, Hochladen in die Textur, Abholen), ohne Kette.
void aufnahme_messen(HWND spiel, double sekunden) {
    using namespace plattform;
    Geraet g;
    std::string text;
    if (!g.anlegen(monitor_zum_fenster(reinterpret_cast<Fenstergriff>(spiel), monitor_sonst_naechster), text)) {
        std::printf("  Aufnahme: %s\n", text.c_str());
        return;
    }
    Aufnahme a;
    if (!a.starten(g.geraet.get(), reinterpret_cast<Fenstergriff>(spiel), text)) {
        std::printf("  Aufnahme: %s\n", text.c_str());
        return;
    }
    Ref<Textur> t;
    std::int32_t b = 0, h = 0;
    std::int64_t zeit = 0;
    // Erst einschwingen: der Vorrat bekommt die Groesse des ersten Bildes.
    for (int i = 0; i < 50; ++i) {
        if (a.ereignis) a.ereignis->warten(50);
        if (a.naechstes_bild(t, b, h, zeit)) a.bild_freigeben();
    }
    const double cpu0 = rechenzeit();
    const auto beginn = std::chrono::steady_clock::now();
    int n = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count() < sekunden) {
        if (a.ereignis) a.ereignis->warten(50);
        if (a.naechstes_bild(t, b, h, zeit)) {
            ++n;
            a.bild_freigeben();
        }
    }
    const double wand = std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
    std::printf("  %-34s %4dx%-4d %7.1f /s  %6.2f ms CPU je Bild\n", "GDI-Aufnahme (Faden, Textur)", b, h, n / wand,
                n ? (rechenzeit() - cpu0) * 1000 / n : 0.0);
    a.beenden();
}

HWND fenster_von(DWORD prozess) {
    struct Suche {
        DWORD prozess;
        HWND gefunden;
    } s{prozess, nullptr};
    for (int i = 0; i < 100 && !s.gefunden; ++i) {
        EnumWindows(
            [](HWND f, LPARAM l) -> BOOL {
                auto* s = reinterpret_cast<Suche*>(l);
                DWORD p = 0;
                GetWindowThreadProcessId(f, &p);
                if (p == s->prozess && IsWindowVisible(f)) {
                    s->gefunden = f;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&s));
        if (!s.gefunden) Sleep(100);
    }
    return s.gefunden;
}

}  // namespace

int wmain(int anzahl, wchar_t** argumente) {
    if (anzahl == 4 && std::wcscmp(argumente[1], L"--fenster") == 0)
        return spiel_zeigen(_wtoi(argumente[2]), _wtoi(argumente[3]));
    const double sekunden = anzahl > 1 ? _wtof(argumente[1]) : 3.0;
    plattform::com_starten();
    wchar_t selbst[MAX_PATH];
    GetModuleFileNameW(nullptr, selbst, MAX_PATH);
    for (const auto& [breite, hoehe] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
        std::wstring befehl = L"\"" + std::wstring(selbst) + L"\" --fenster " + std::to_wstring(breite) + L" " +
                              std::to_wstring(hoehe);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, befehl.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1;
        const HWND spiel = fenster_von(pi.dwProcessId);
        Sleep(1000);
        std::printf("Fenster eines anderen Prozesses, aussen %dx%d:\n", breite, hoehe);
        if (spiel) {
            wege_messen(spiel, sekunden);
            aufnahme_messen(spiel, sekunden);
        }
        TerminateProcess(pi.hProcess, 0);
        WaitForSingleObject(pi.hProcess, 5000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    return 0;
}
