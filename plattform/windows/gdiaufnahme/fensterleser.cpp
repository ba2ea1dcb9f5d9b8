#include "plattform/windows/gdiaufnahme/fensterleser.h"

#include <dwmapi.h>

#include <cstddef>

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
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = breite;
    info.bmiHeader.biHeight = -hoehe;  // von oben nach unten
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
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
    return true;
}

Fensterlage Fensterleser::lesen(HWND fenster) {
    if (!IsWindow(fenster)) return Fensterlage::fort;
    if (!IsWindowVisible(fenster) || IsIconic(fenster)) return Fensterlage::ohne_bild;
    RECT aussen{}, grenzen{};
    if (!GetWindowRect(fenster, &aussen) || !sichtbare_grenzen(fenster, grenzen))
        return IsWindow(fenster) ? Fensterlage::ohne_bild : Fensterlage::fort;
    const std::int32_t breite = grenzen.right - grenzen.left, hoehe = grenzen.bottom - grenzen.top;
    if (breite <= 0 || hoehe <= 0 || !bereitstellen(breite, hoehe)) return Fensterlage::ohne_bild;

    // Die Zeichenflaeche des ganzen Fensters hat ihren Ursprung in der Ecke des Aussenrechtecks;
    // die sichtbaren Grenzen liegen darin (unter Windows 10 ohne die unsichtbaren Ziehraender).
    HDC quelle = GetWindowDC(fenster);
    if (!quelle) return IsWindow(fenster) ? Fensterlage::ohne_bild : Fensterlage::fort;
    const bool kopiert = BitBlt(dc_, 0, 0, breite, hoehe, quelle, grenzen.left - aussen.left,
                                grenzen.top - aussen.top, SRCCOPY) != 0;
    ReleaseDC(fenster, quelle);
    if (!IsWindow(fenster)) return Fensterlage::fort;
    if (!kopiert) return Fensterlage::ohne_bild;
    GdiFlush();
    // GDI laesst das vierte Byte leer; die Aufnahme liefert deckende Punkte.
    const std::size_t anzahl = static_cast<std::size_t>(breite) * static_cast<std::size_t>(hoehe);
    for (std::size_t i = 0; i < anzahl; ++i) punkte_[i] |= 0xFF000000u;
    return Fensterlage::da;
}

}  // namespace plattform::gdi
