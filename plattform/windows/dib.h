// Der Kopf eines DIB-Abschnitts, wie jedes Bild des Windows-Baus ihn braucht: 32 Bit je Punkt,
// Zeilen von oben nach unten (negative Hoehe), Bytes B, G, R und ein unbenutztes viertes.
#pragma once

#include <windows.h>

#include <cstdint>

namespace plattform {

inline BITMAPINFO dib_kopf(std::int32_t breite, std::int32_t hoehe) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = breite;
    info.bmiHeader.biHeight = -hoehe;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace plattform
