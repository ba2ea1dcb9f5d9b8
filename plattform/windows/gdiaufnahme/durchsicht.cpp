#include "plattform/windows/gdiaufnahme/durchsicht.h"

#include <chrono>
#include <cstdint>

namespace plattform::gdi {
namespace {

constexpr wchar_t markenklasse[] = L"KranichBildDurchsicht";
constexpr int markengroesse = 8;
constexpr int lesepunkt = 3;  // in der Marke, abseits ihres Randes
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

// Ein Punkt des Klientbereichs, gelesen wie die Aufnahme liest (GDI vom Fenster), als 0x00BBGGRR.
bool punkt_lesen(HWND fenster, int x, int y, COLORREF& farbe) {
    HDC quelle = GetDC(fenster);
    if (!quelle) return false;
    HDC ziel = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = -1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* punkte = nullptr;
    HBITMAP bild = ziel ? CreateDIBSection(ziel, &info, DIB_RGB_COLORS, &punkte, nullptr, 0) : nullptr;
    bool gelesen = false;
    if (bild && punkte) {
        const HGDIOBJ alt = SelectObject(ziel, bild);
        gelesen = BitBlt(ziel, 0, 0, 1, 1, quelle, x, y, SRCCOPY) != 0;
        GdiFlush();
        const std::uint32_t p = *static_cast<const std::uint32_t*>(punkte);
        farbe = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        SelectObject(ziel, alt);
    }
    if (bild) DeleteObject(bild);
    if (ziel) DeleteDC(ziel);
    ReleaseDC(fenster, quelle);
    return gelesen;
}

// Malt die Marke in 'farbe' und liest, bis das Fenster darunter sie zeigt oder die Zeit um ist.
bool marke_gelesen(HWND marke, HWND fenster, COLORREF farbe) {
    SetWindowLongPtrW(marke, GWLP_USERDATA, static_cast<LONG_PTR>(farbe));
    InvalidateRect(marke, nullptr, FALSE);
    UpdateWindow(marke);
    const auto ende = std::chrono::steady_clock::now() + hoechstens;
    do {
        // Wine gibt das Bild eines Fensters beim Abholen von Nachrichten an den X-Server weiter.
        MSG m;
        while (PeekMessageW(&m, marke, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        COLORREF gelesen = 0;
        if (!punkt_lesen(fenster, lesepunkt, lesepunkt, gelesen)) return false;
        if (gelesen == farbe) return true;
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
        klient.right < markengroesse || klient.bottom < markengroesse)
        return Durchsicht::unbestimmt;
    POINT ecke{0, 0};
    const HINSTANCE modul = GetModuleHandleW(nullptr);
    if (!ClientToScreen(fenster, &ecke) || !klasse_anmelden(modul)) return Durchsicht::unbestimmt;

    const HWND marke =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT, markenklasse, L"",
                        WS_POPUP, ecke.x, ecke.y, markengroesse, markengroesse, nullptr, nullptr, modul, nullptr);
    if (!marke) return Durchsicht::unbestimmt;
    SetWindowLongPtrW(marke, GWLP_USERDATA, static_cast<LONG_PTR>(markenfarben[0]));
    ShowWindow(marke, SW_SHOWNOACTIVATE);
    bool beide = true;
    for (const COLORREF farbe : markenfarben) beide = beide && marke_gelesen(marke, fenster, farbe);
    DestroyWindow(marke);
    return beide ? Durchsicht::verdeckt_gelesen : Durchsicht::gehalten;
}

}  // namespace plattform::gdi
