/*
 * Copies a window's visible frame through GDI into a 32-bit top-down DIB section that Fensterbild
 * keeps and reuses between reads. lesen checks the window, measures its frame, has anlegen rebuild
 * the bitmap only when the size changes, blits from the window DC, and then makes every pixel
 * opaque. The Lesung result tells callers whether pixels are ready, missing for now, or whether
 * the window is gone.
 */
#include "tests/aufnahmedienst/fensterbild.h"

#include <dwmapi.h>

namespace dienst {

bool fenstergrenzen(HWND fenster, RECT& grenzen) {
    RECT r{};
    const bool dwm = SUCCEEDED(DwmGetWindowAttribute(fenster, DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof r));
    // The DWM bounds are used only when the call succeeds and the rectangle is non-empty.
    // Otherwise the plain window rectangle is used.
    if (dwm && r.right > r.left && r.bottom > r.top) {
        grenzen = r;
        return true;
    }
    return GetWindowRect(fenster, &grenzen) != FALSE;
}

Fensterbild::~Fensterbild() { leeren(); }

void Fensterbild::leeren() {
    // The original bitmap is selected back first, because GDI will not delete a bitmap that is
    // still selected into a DC.
    if (dc_ && vorher_) SelectObject(dc_, vorher_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    vorher_ = nullptr;
    punkte_ = nullptr;
    breite_ = hoehe_ = 0;
}

bool Fensterbild::anlegen(std::int32_t breite, std::int32_t hoehe) {
    // Reading an 800x600 window twice allocates only once. Any change in size frees and rebuilds
    // the bitmap.
    if (punkte_ && breite_ == breite && hoehe_ == hoehe) return true;
    leeren();
    dc_ = CreateCompatibleDC(nullptr);
    if (!dc_) return false;
    BITMAPINFO b{};
    b.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    b.bmiHeader.biWidth = breite;
    // A negative height makes the DIB top-down, so row 0 is the top of the window.
    b.bmiHeader.biHeight = -hoehe;
    b.bmiHeader.biPlanes = 1;
    b.bmiHeader.biBitCount = 32;
    b.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    bitmap_ = CreateDIBSection(dc_, &b, DIB_RGB_COLORS, &p, nullptr, 0);
    if (!bitmap_ || !p) {
        leeren();
        return false;
    }
    vorher_ = SelectObject(dc_, bitmap_);
    punkte_ = static_cast<std::uint32_t*>(p);
    breite_ = breite;
    hoehe_ = hoehe;
    return true;
}

Lesung Fensterbild::lesen(HWND fenster) {
    if (!IsWindow(fenster)) return Lesung::fort;
    if (!IsWindowVisible(fenster) || IsIconic(fenster)) return Lesung::ohne_bild;
    RECT aussen{}, sichtbar{};
    if (!GetWindowRect(fenster, &aussen) || !fenstergrenzen(fenster, sichtbar))
        return IsWindow(fenster) ? Lesung::ohne_bild : Lesung::fort;
    const std::int32_t b = sichtbar.right - sichtbar.left, h = sichtbar.bottom - sichtbar.top;
    if (b <= 0 || h <= 0 || !anlegen(b, h)) return Lesung::ohne_bild;
    // GetWindowDC beginnt an der Ecke des Aussenrechtecks; der sichtbare Teil liegt darin.
    HDC quelle = GetWindowDC(fenster);
    if (!quelle) return IsWindow(fenster) ? Lesung::ohne_bild : Lesung::fort;
    // With aussen.left 100 and sichtbar.left 107, copying starts at source x 7 and skips the
    // invisible border.
    const BOOL gut = BitBlt(dc_, 0, 0, b, h, quelle, sichtbar.left - aussen.left, sichtbar.top - aussen.top, SRCCOPY);
    ReleaseDC(fenster, quelle);
    if (!IsWindow(fenster)) return Lesung::fort;
    if (!gut) return Lesung::ohne_bild;
    // Pending GDI drawing must reach the DIB bits before the CPU reads and changes them.
    GdiFlush();
    // GDI schreibt kein Alpha; die Aufnahme liefert deckende Punkte.
    std::uint32_t* p = punkte_;
    for (std::int64_t i = 0, n = static_cast<std::int64_t>(b) * h; i < n; ++i) p[i] |= 0xFF000000u;
    return Lesung::da;
}

}  // namespace dienst
