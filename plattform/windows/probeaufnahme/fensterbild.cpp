#include "plattform/windows/probeaufnahme/fensterbild.h"

#include <dwmapi.h>

#include "plattform/windows/probeaufnahme/merkmal.h"

namespace plattform::probe {

bool sichtbare_grenzen(HWND fenster, RECT& grenzen) {
    RECT r{};
    if (SUCCEEDED(DwmGetWindowAttribute(fenster, DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof r)) && r.right > r.left &&
        r.bottom > r.top) {
        grenzen = r;
        return true;
    }
    return GetWindowRect(fenster, &grenzen) != 0;
}

namespace {

// Ein DIB-Abschnitt mit eigener Zeichenflaeche, der sich selbst aufraeumt.
class Speicher {
public:
    Speicher(HDC vorbild, std::int32_t breite, std::int32_t hoehe) {
        dc_ = CreateCompatibleDC(vorbild);
        if (!dc_) return;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = breite;
        info.bmiHeader.biHeight = -hoehe;  // von oben nach unten
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* punkte = nullptr;
        bild_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &punkte, nullptr, 0);
        if (!bild_) return;
        alt_ = SelectObject(dc_, bild_);
        punkte_ = static_cast<const std::uint32_t*>(punkte);
    }
    ~Speicher() {
        if (alt_) SelectObject(dc_, alt_);
        if (bild_) DeleteObject(bild_);
        if (dc_) DeleteDC(dc_);
    }
    Speicher(const Speicher&) = delete;
    Speicher& operator=(const Speicher&) = delete;

    HDC dc() const { return dc_; }
    const std::uint32_t* punkte() const { return punkte_; }

private:
    HDC dc_ = nullptr;
    HBITMAP bild_ = nullptr;
    HGDIOBJ alt_ = nullptr;
    const std::uint32_t* punkte_ = nullptr;
};

}  // namespace

Fensterlage fensterbild_lesen(HWND fenster, Fensterbild& bild) {
    if (!IsWindow(fenster)) return Fensterlage::fort;
    if (!IsWindowVisible(fenster) || IsIconic(fenster)) return Fensterlage::ohne_bild;
    RECT aussen{}, grenzen{};
    if (!GetWindowRect(fenster, &aussen) || !sichtbare_grenzen(fenster, grenzen))
        return IsWindow(fenster) ? Fensterlage::ohne_bild : Fensterlage::fort;
    const std::int32_t breite = grenzen.right - grenzen.left, hoehe = grenzen.bottom - grenzen.top;
    if (breite <= 0 || hoehe <= 0) return Fensterlage::ohne_bild;

    // Die Zeichenflaeche des ganzen Fensters hat ihren Ursprung in der Ecke des Aussenrechtecks;
    // die sichtbaren Grenzen liegen darin (unter Windows 10 ohne die unsichtbaren Ziehraender).
    HDC quelle = GetWindowDC(fenster);
    if (!quelle) return IsWindow(fenster) ? Fensterlage::ohne_bild : Fensterlage::fort;
    bool gelungen = false;
    {
        Speicher ziel(quelle, breite, hoehe);
        if (ziel.punkte() && BitBlt(ziel.dc(), 0, 0, breite, hoehe, quelle, grenzen.left - aussen.left,
                                    grenzen.top - aussen.top, SRCCOPY)) {
            GdiFlush();
            bild.breite = breite;
            bild.hoehe = hoehe;
            bild.punkte.assign(ziel.punkte(), ziel.punkte() + static_cast<std::size_t>(breite) * hoehe);
            for (auto& p : bild.punkte) p |= 0xFF000000u;
            gelungen = true;
        }
    }
    ReleaseDC(fenster, quelle);
    if (!IsWindow(fenster)) return Fensterlage::fort;
    return gelungen ? Fensterlage::da : Fensterlage::ohne_bild;
}

}  // namespace plattform::probe
