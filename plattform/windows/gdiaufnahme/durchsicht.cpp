#include "plattform/windows/gdiaufnahme/durchsicht.h"

#include <chrono>
#include <cstdint>
#include <vector>

#include "plattform/windows/dib.h"

namespace plattform::gdi {
namespace {

constexpr wchar_t markenklasse[] = L"KranichBildDurchsicht";
constexpr int feldgroesse = 16;  // in einem solchen Feld sucht die Probe ihren Punkt
// So weit reicht die Marke um den Punkt. Klein, weil die Probe auch im Lauf ueber dem Bild der
// Ueberlagerung erscheint; Wine legt Fenster ohne Fenstermanager auf den Punkt genau.
constexpr int markenrand = 1;
// So lange darf Wine brauchen, bis die Marke beim X-Server ankommt.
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

COLORREF farbwert(std::uint32_t rgb) { return RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF); }

// Ein Rechteck ab (x, y) von 'quelle' (GDI, wie die Aufnahme liest), als 0x00RRGGBB je Punkt,
// Zeilen von oben.
bool lesen(HDC quelle, int x, int y, int breite, int hoehe, std::uint32_t* ziel_punkte) {
    HDC ziel = CreateCompatibleDC(nullptr);
    BITMAPINFO info = plattform::dib_kopf(breite, hoehe);
    void* punkte = nullptr;
    HBITMAP bild = ziel ? CreateDIBSection(ziel, &info, DIB_RGB_COLORS, &punkte, nullptr, 0) : nullptr;
    bool gelesen = false;
    if (bild && punkte) {
        const HGDIOBJ alt = SelectObject(ziel, bild);
        gelesen = BitBlt(ziel, 0, 0, breite, hoehe, quelle, x, y, SRCCOPY) != 0;
        GdiFlush();
        for (int i = 0; i < breite * hoehe; ++i) ziel_punkte[i] = static_cast<const std::uint32_t*>(punkte)[i] & 0xFFFFFFu;
        SelectObject(ziel, alt);
    }
    if (bild) DeleteObject(bild);
    if (ziel) DeleteDC(ziel);
    return gelesen;
}

bool fenster_lesen(HWND fenster, int x, int y, int breite, int hoehe, std::uint32_t* punkte) {
    HDC quelle = GetDC(fenster);
    if (!quelle) return false;
    const bool gelesen = lesen(quelle, x, y, breite, hoehe, punkte);
    ReleaseDC(fenster, quelle);
    return gelesen;
}

bool schirm_lesen(POINT p, std::uint32_t& wert) {
    HDC quelle = GetDC(nullptr);
    if (!quelle) return false;
    const bool gelesen = lesen(quelle, p.x, p.y, 1, 1, &wert);
    ReleaseDC(nullptr, quelle);
    return gelesen;
}

// Die linke obere Ecke des Feldes fuer einen Versuch: oben links, Mitte, unten rechts, oben
// rechts, unten links, dann von vorn.
POINT feldecke(int versuch, const RECT& klient) {
    const int b = klient.right - feldgroesse, h = klient.bottom - feldgroesse;
    switch (versuch % 5) {
    case 1: return {b / 2, h / 2};
    case 2: return {b, h};
    case 3: return {b, 0};
    case 4: return {0, h};
    default: return {0, 0};
    }
}

// Ein Blick auf den Punkt: der Schirm, das Fenster, wie die Aufnahme es liest, und noch einmal der
// Schirm. Erscheint die Marke erst zwischen den Lesungen, saehe der Schirm sie und das Fenster noch
// das Spiel darunter - ohne Compositor ein falsches "gehalten"; zeigt der Schirm vorher und nachher
// nicht dasselbe, gilt er darum als nicht gelesen.
Markenlesung blick(HWND fenster, POINT punkt, POINT auf_schirm, int farbe) {
    Markenlesung l;
    l.farbe = farbe;
    std::uint32_t vorher = 0;
    const bool vorher_gelesen = schirm_lesen(auf_schirm, vorher);
    l.fenster_gelesen = fenster_lesen(fenster, punkt.x, punkt.y, 1, 1, &l.fenster);
    l.schirm_gelesen = schirm_lesen(auf_schirm, l.schirm) && vorher_gelesen && vorher == l.schirm;
    return l;
}

// Der Ablauf der Probe: ein Blick ohne Marke, dann die Marke in der ersten Farbe, bis das Fenster
// sich wie verdeckt liest; dann ohne sie, bis wieder das Spiel kommt; dann in der zweiten Farbe.
// Jeder Abschnitt wartet hoechstens so lange, wie Wine fuer die Marke brauchen darf, und die Probe
// endet, sobald das Urteil feststeht (mit Compositor meist nach dem ersten Bild der Marke).
std::vector<Markenlesung> marke_lesen(HWND marke, HWND fenster, POINT punkt, POINT auf_schirm,
                                      const std::atomic<bool>* abbruch) {
    std::vector<Markenlesung> lesungen;
    lesungen.push_back(blick(fenster, punkt, auf_schirm, ohne_marke));
    const int abschnitte[] = {0, ohne_marke, 1};
    for (const int farbe : abschnitte) {
        if (farbe == ohne_marke) {
            ShowWindow(marke, SW_HIDE);
        } else {
            SetWindowLongPtrW(marke, GWLP_USERDATA, static_cast<LONG_PTR>(farbwert(markenfarben[farbe])));
            InvalidateRect(marke, nullptr, FALSE);
            ShowWindow(marke, SW_SHOWNOACTIVATE);
            UpdateWindow(marke);
        }
        bool erreicht = false;
        const auto ende = std::chrono::steady_clock::now() + hoechstens;
        do {
            // Wine gibt das Bild eines Fensters beim Abholen von Nachrichten an den X-Server weiter.
            MSG n;
            while (PeekMessageW(&n, marke, 0, 0, PM_REMOVE)) DispatchMessageW(&n);
            const Markenlesung l = blick(fenster, punkt, auf_schirm, farbe);
            lesungen.push_back(l);
            if (durchsicht_urteilen(lesungen) != Durchsicht::unbestimmt) return lesungen;
            erreicht = farbe == ohne_marke ? zeigt_spiel(l) : marke_wirkt(l);
            if (abbruch && abbruch->load()) return {};
            if (!erreicht) Sleep(10);
        } while (!erreicht && std::chrono::steady_clock::now() < ende);
        if (!erreicht) break;  // ohne diesen Schritt beweist der naechste nichts mehr
    }
    return lesungen;
}

}  // namespace

Durchsicht durchsicht_pruefen(HWND fenster, int versuch, const std::atomic<bool>* abbruch) {
    DWORD prozess = 0;
    if (!GetWindowThreadProcessId(fenster, &prozess)) return Durchsicht::unbestimmt;
    if (prozess == GetCurrentProcessId()) return Durchsicht::gehalten;
    RECT klient{};
    if (!IsWindowVisible(fenster) || IsIconic(fenster) || !GetClientRect(fenster, &klient) ||
        klient.right < feldgroesse || klient.bottom < feldgroesse)
        return Durchsicht::unbestimmt;
    // Ein Punkt des Feldes, an dem das Spiel weder schwarz noch eine der Markenfarben zeigt; gibt
    // es keinen, einer ohne Markenfarbe: dort kann die Marke immer noch mit ihrer Farbe den Schirm
    // verraten.
    const POINT feld = feldecke(versuch, klient);
    std::uint32_t punkte[feldgroesse * feldgroesse];
    if (!fenster_lesen(fenster, feld.x, feld.y, feldgroesse, feldgroesse, punkte)) return Durchsicht::unbestimmt;
    int wahl = -1, notwahl = -1;
    for (int i = 0; i < feldgroesse * feldgroesse && wahl < 0; ++i) {
        if (ist_markenfarbe(punkte[i])) continue;
        if (punkte[i] != 0) wahl = i;
        if (notwahl < 0) notwahl = i;
    }
    if (wahl < 0) wahl = notwahl;
    if (wahl < 0) return Durchsicht::unbestimmt;
    POINT punkt{feld.x + wahl % feldgroesse, feld.y + wahl / feldgroesse}, ecke = punkt;
    const HINSTANCE modul = GetModuleHandleW(nullptr);
    if (!ClientToScreen(fenster, &ecke) || !klasse_anmelden(modul)) return Durchsicht::unbestimmt;

    const HWND marke = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT,
                                       markenklasse, L"", WS_POPUP, ecke.x - markenrand, ecke.y - markenrand,
                                       2 * markenrand + 1, 2 * markenrand + 1, nullptr, nullptr, modul, nullptr);
    if (!marke) return Durchsicht::unbestimmt;
    const std::vector<Markenlesung> lesungen = marke_lesen(marke, fenster, punkt, ecke, abbruch);
    DestroyWindow(marke);
    return durchsicht_urteilen(lesungen);
}

Durchsicht durchsicht_entscheiden(HWND fenster, int erster, int anzahl) {
    for (int i = 0; i < anzahl; ++i)
        if (const Durchsicht d = durchsicht_pruefen(fenster, erster + i); d != Durchsicht::unbestimmt) return d;
    return Durchsicht::unbestimmt;
}

}  // namespace plattform::gdi
