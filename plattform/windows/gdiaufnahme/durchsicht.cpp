#include "plattform/windows/gdiaufnahme/durchsicht.h"

#include <chrono>
#include <cstdint>

#include "plattform/windows/dib.h"

namespace plattform::gdi {
namespace {

constexpr wchar_t markenklasse[] = L"KranichBildDurchsicht";
constexpr int feldgroesse = 16;  // in diesem Feld oben links sucht die Probe ihren Punkt
constexpr int markenrand = 4;    // so weit reicht die Marke um den Punkt
// Zwei Farben, die ein Spiel kaum genau dort zeigt; zeigt es eine, verraet die andere den Schirm.
constexpr COLORREF markenfarben[] = {RGB(255, 0, 254), RGB(1, 254, 2)};
// So lange darf Wine brauchen, bis die Marke beim X-Server ankommt. Mit Compositor kommt sie nie
// im gelesenen Bild an: so lange dauert die Probe dann einmal je Start.
constexpr auto hoechstens = std::chrono::milliseconds(400);

LRESULT CALLBACK markenfunktion(HWND fenster, UINT nachricht, WPARAM w, LPARAM l) {
    if (nachricht == WM_ERASEBKGND) return 1;
    if (nachricht == WM_PAINT) {
        PAINTSTRUCT ps;
        if (HDC dc = BeginPaint(fenster, &ps)) {
            const HBRUSH pinsel = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(fenster, GWLP_USERDATA)));
            RECT r{};
            GetClientRect(fenster, &r);
            if (pinsel) {
                FillRect(dc, &r, pinsel);
                DeleteObject(pinsel);
            }
            EndPaint(fenster, &ps);
        }
        return 0;
    }
    return DefWindowProcW(fenster, nachricht, w, l);
}

bool klasse_anmelden(HINSTANCE modul) {
    WNDCLASSEXW k{};
    k.cbSize = sizeof k;
    k.lpfnWndProc = markenfunktion;
    k.hInstance = modul;
    k.lpszClassName = markenklasse;
    return RegisterClassExW(&k) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Ein Feld des Klientbereichs ab (x, y), gelesen wie die Aufnahme liest (GDI vom Fenster), als
// 0x00RRGGBB je Punkt, Zeilen von oben.
bool feld_lesen(HWND fenster, int x, int y, std::uint32_t (&feld)[feldgroesse * feldgroesse]) {
    HDC quelle = GetDC(fenster);
    if (!quelle) return false;
    HDC ziel = CreateCompatibleDC(nullptr);
    BITMAPINFO info = plattform::dib_kopf(feldgroesse, feldgroesse);
    void* punkte = nullptr;
    HBITMAP bild = ziel ? CreateDIBSection(ziel, &info, DIB_RGB_COLORS, &punkte, nullptr, 0) : nullptr;
    bool gelesen = false;
    if (bild && punkte) {
        const HGDIOBJ alt = SelectObject(ziel, bild);
        gelesen = BitBlt(ziel, 0, 0, feldgroesse, feldgroesse, quelle, x, y, SRCCOPY) != 0;
        GdiFlush();
        for (int i = 0; i < feldgroesse * feldgroesse; ++i) feld[i] = static_cast<const std::uint32_t*>(punkte)[i] & 0xFFFFFFu;
        SelectObject(ziel, alt);
    }
    if (bild) DeleteObject(bild);
    if (ziel) DeleteDC(ziel);
    ReleaseDC(fenster, quelle);
    return gelesen;
}

std::uint32_t rgb(COLORREF c) { return static_cast<std::uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c); }

// Malt die Marke in 'farbe' und liest den Punkt darunter, bis er die Marke zeigt oder schwarz
// wird (ohne Compositor liefert der X-Server fuer verdeckte Teile, was darueber liegt, oder
// nichts), hoechstens so lange, wie Wine fuer die Marke brauchen darf.
bool verdeckt_gelesen(HWND marke, HWND fenster, POINT punkt, COLORREF farbe) {
    SetWindowLongPtrW(marke, GWLP_USERDATA, static_cast<LONG_PTR>(farbe));
    InvalidateRect(marke, nullptr, FALSE);
    UpdateWindow(marke);
    const auto ende = std::chrono::steady_clock::now() + hoechstens;
    do {
        // Wine gibt das Bild eines Fensters beim Abholen von Nachrichten an den X-Server weiter.
        MSG m;
        while (PeekMessageW(&m, marke, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        std::uint32_t feld[feldgroesse * feldgroesse];
        if (!feld_lesen(fenster, punkt.x, punkt.y, feld)) return false;
        if (feld[0] == rgb(farbe) || feld[0] == 0) return true;
        Sleep(10);
    } while (std::chrono::steady_clock::now() < ende);
    return false;
}

}  // namespace

Durchsicht durchsicht_pruefen(HWND fenster) {
    DWORD prozess = 0;
    if (!GetWindowThreadProcessId(fenster, &prozess)) return Durchsicht::unbestimmt;
    if (prozess == GetCurrentProcessId()) return Durchsicht::gehalten;
    RECT klient{};
    if (!IsWindowVisible(fenster) || IsIconic(fenster) || !GetClientRect(fenster, &klient) ||
        klient.right < feldgroesse || klient.bottom < feldgroesse)
        return Durchsicht::unbestimmt;
    // Ein Punkt, an dem das Spiel weder schwarz noch eine der Markenfarben zeigt.
    std::uint32_t feld[feldgroesse * feldgroesse];
    if (!feld_lesen(fenster, 0, 0, feld)) return Durchsicht::unbestimmt;
    int wahl = -1;
    for (int i = 0; i < feldgroesse * feldgroesse && wahl < 0; ++i)
        if (feld[i] != 0 && feld[i] != rgb(markenfarben[0]) && feld[i] != rgb(markenfarben[1])) wahl = i;
    if (wahl < 0) return Durchsicht::unbestimmt;
    POINT punkt{wahl % feldgroesse, wahl / feldgroesse}, ecke = punkt;
    const HINSTANCE modul = GetModuleHandleW(nullptr);
    if (!ClientToScreen(fenster, &ecke) || !klasse_anmelden(modul)) return Durchsicht::unbestimmt;

    const HWND marke = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT,
                                       markenklasse, L"", WS_POPUP, ecke.x - markenrand, ecke.y - markenrand,
                                       2 * markenrand + 1, 2 * markenrand + 1, nullptr, nullptr, modul, nullptr);
    if (!marke) return Durchsicht::unbestimmt;
    SetWindowLongPtrW(marke, GWLP_USERDATA, static_cast<LONG_PTR>(markenfarben[0]));
    ShowWindow(marke, SW_SHOWNOACTIVATE);
    bool beide = true;
    for (const COLORREF farbe : markenfarben) beide = beide && verdeckt_gelesen(marke, fenster, punkt, farbe);
    DestroyWindow(marke);
    return beide ? Durchsicht::verdeckt_gelesen : Durchsicht::gehalten;
}

}  // namespace plattform::gdi
