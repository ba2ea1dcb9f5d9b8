#include "plattform/windows/gdiaufnahme/fensterleser.h"

#include <dwmapi.h>

#include <algorithm>
#include <cstddef>

#include "plattform/windows/dib.h"

namespace plattform::gdi {

bool sichtbare_grenzen(HWND fenster, RECT& grenzen) {
    RECT r{};
    if (SUCCEEDED(DwmGetWindowAttribute(fenster, DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof r)) && r.right > r.left &&
        r.bottom > r.top) {
        grenzen = r;
        return true;
    }
    return GetWindowRect(fenster, &grenzen) != 0;
}

void Fensterleser::freigeben() {
    if (alt_) SelectObject(dc_, alt_);
    if (bild_) DeleteObject(bild_);
    if (dc_) DeleteDC(dc_);
    dc_ = nullptr;
    bild_ = nullptr;
    alt_ = nullptr;
    punkte_ = nullptr;
    breite_ = hoehe_ = 0;
}

bool Fensterleser::bereitstellen(std::int32_t breite, std::int32_t hoehe) {
    if (punkte_ && breite == breite_ && hoehe == hoehe_) return true;
    freigeben();
    dc_ = CreateCompatibleDC(nullptr);
    if (!dc_) return false;
    BITMAPINFO info = plattform::dib_kopf(breite, hoehe);
    void* punkte = nullptr;
    bild_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &punkte, nullptr, 0);
    if (!bild_ || !punkte) {
        freigeben();
        return false;
    }
    alt_ = SelectObject(dc_, bild_);
    punkte_ = static_cast<std::uint32_t*>(punkte);
    breite_ = breite;
    hoehe_ = hoehe;
    // Rahmen und Titelleiste liest der Leser nie: sie bleiben deckend schwarz.
    std::fill_n(punkte_, static_cast<std::size_t>(breite) * static_cast<std::size_t>(hoehe), 0xFF000000u);
    return true;
}

Fensterlage Fensterleser::lesen(HWND fenster) {
    if (!IsWindow(fenster)) return Fensterlage::fort;
    if (!IsWindowVisible(fenster) || IsIconic(fenster)) return Fensterlage::ohne_bild;
    RECT grenzen{}, klient{};
    POINT ursprung{0, 0};
    if (!sichtbare_grenzen(fenster, grenzen) || !GetClientRect(fenster, &klient) || !ClientToScreen(fenster, &ursprung))
        return IsWindow(fenster) ? Fensterlage::ohne_bild : Fensterlage::fort;
    const std::int32_t breite = grenzen.right - grenzen.left, hoehe = grenzen.bottom - grenzen.top;
    if (breite <= 0 || hoehe <= 0 || !bereitstellen(breite, hoehe)) return Fensterlage::ohne_bild;

    // Nur der Klientbereich, soweit er in den sichtbaren Grenzen liegt: nur ihn braucht die
    // Kette, und jeder Punkt weniger ist ein Punkt, den der X-Server nicht schicken muss. Er
    // liegt an seiner Stelle im Bild des ganzen Fensters, wie Windows.Graphics.Capture ihn liefert.
    const std::int32_t x = std::max<std::int32_t>(0, ursprung.x - grenzen.left),
                       y = std::max<std::int32_t>(0, ursprung.y - grenzen.top);
    const std::int32_t b = std::min<std::int32_t>(klient.right, breite - x),
                       h = std::min<std::int32_t>(klient.bottom, hoehe - y);
    if (b <= 0 || h <= 0) return Fensterlage::da;  // nur Rahmen: das schwarze Bild
    HDC quelle = GetDC(fenster);
    if (!quelle) return IsWindow(fenster) ? Fensterlage::ohne_bild : Fensterlage::fort;
    const bool kopiert = BitBlt(dc_, x, y, b, h, quelle, x - (ursprung.x - grenzen.left), y - (ursprung.y - grenzen.top),
                                SRCCOPY) != 0;
    ReleaseDC(fenster, quelle);
    if (!IsWindow(fenster)) return Fensterlage::fort;
    if (!kopiert) return Fensterlage::ohne_bild;
    GdiFlush();
    // GDI laesst das vierte Byte leer; die Aufnahme liefert deckende Punkte.
    for (std::int32_t zeile = y; zeile < y + h; ++zeile) {
        std::uint32_t* p = punkte_ + static_cast<std::size_t>(zeile) * static_cast<std::size_t>(breite) + x;
        for (std::int32_t i = 0; i < b; ++i) p[i] |= 0xFF000000u;
    }
    return Fensterlage::da;
}

}  // namespace plattform::gdi
