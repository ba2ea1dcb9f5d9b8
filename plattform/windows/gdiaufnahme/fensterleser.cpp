#include "plattform/windows/gdiaufnahme/fensterleser.h"

#include <dwmapi.h>

#include <algorithm>
#include <cstddef>

#include "plattform/windows/dib.h"
#include "plattform/windows/gdiaufnahme/abdruck.h"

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

bool geometrie_lesen(HWND fenster, Fenstergeometrie& g) {
    // Die sichtbaren Grenzen kommen von DWM, Fenster- und Klientrechteck aus einem Aufruf davor
    // und einem danach: sind beide gleich, hat sich das Fenster dazwischen nicht bewegt, und
    // Lage und Groesse gehoeren zu einem Augenblick.
    WINDOWINFO vorher{}, nachher{};
    vorher.cbSize = nachher.cbSize = sizeof(WINDOWINFO);
    if (!GetWindowInfo(fenster, &vorher) || !sichtbare_grenzen(fenster, g.grenzen) || !GetWindowInfo(fenster, &nachher))
        return false;
    if (!EqualRect(&vorher.rcWindow, &nachher.rcWindow) || !EqualRect(&vorher.rcClient, &nachher.rcClient)) return false;
    g.klient = nachher.rcClient;
    return true;
}

Fensterlage Fensterleser::lesen(HWND fenster) {
    if (!IsWindow(fenster)) return Fensterlage::fort;
    if (!IsWindowVisible(fenster) || IsIconic(fenster)) return Fensterlage::ohne_bild;
    Fenstergeometrie g;
    if (!geometrie_lesen(fenster, g)) return IsWindow(fenster) ? Fensterlage::ohne_bild : Fensterlage::fort;
    const std::int32_t breite = g.grenzen.right - g.grenzen.left, hoehe = g.grenzen.bottom - g.grenzen.top;
    const std::int32_t klientbreite = g.klient.right - g.klient.left, klienthoehe = g.klient.bottom - g.klient.top;
    // Ohne Klientbereich gibt es nichts, was die Kette nehmen koennte: kein Bild.
    if (breite <= 0 || hoehe <= 0 || klientbreite <= 0 || klienthoehe <= 0) return Fensterlage::ohne_bild;
    if (!bereitstellen(breite, hoehe)) return Fensterlage::ohne_bild;

    // Nur der Klientbereich, soweit er in den sichtbaren Grenzen liegt: nur ihn braucht die
    // Kette, und jeder Punkt weniger ist ein Punkt, den der X-Server nicht schicken muss. Er
    // liegt an seiner Stelle im Bild des ganzen Fensters, wie Windows.Graphics.Capture ihn liefert.
    const std::int32_t versatz_x = g.klient.left - g.grenzen.left, versatz_y = g.klient.top - g.grenzen.top;
    const std::int32_t x = std::max<std::int32_t>(0, versatz_x), y = std::max<std::int32_t>(0, versatz_y);
    const std::int32_t b = std::min<std::int32_t>(klientbreite - (x - versatz_x), breite - x),
                       h = std::min<std::int32_t>(klienthoehe - (y - versatz_y), hoehe - y);
    if (b <= 0 || h <= 0) return Fensterlage::ohne_bild;
    HDC quelle = GetDC(fenster);
    if (!quelle) return IsWindow(fenster) ? Fensterlage::ohne_bild : Fensterlage::fort;
    const bool kopiert = BitBlt(dc_, x, y, b, h, quelle, x - versatz_x, y - versatz_y, SRCCOPY) != 0;
    ReleaseDC(fenster, quelle);
    if (!IsWindow(fenster)) return Fensterlage::fort;
    if (!kopiert) return Fensterlage::ohne_bild;
    GdiFlush();
    std::uint64_t lage = 0;
    for (const std::int32_t z : {breite, hoehe, x, y, b, h})
        lage = (lage ^ static_cast<std::uint32_t>(z)) * 0x100000001B3u + abdruck_faktor;
    abdruck_ = deckend_mit_abdruck(punkte_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(breite) + x, b, h,
                                   static_cast<std::size_t>(breite), lage);
    return Fensterlage::da;
}

}  // namespace plattform::gdi
