#include "werkzeuge/vorschau/bilddatei.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#include "stb_image.h"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"

namespace {

std::string endung(const std::string& pfad) {
    const std::size_t punkt = pfad.find_last_of('.');
    const std::size_t trenner = pfad.find_last_of("/\\");
    if (punkt == std::string::npos || (trenner != std::string::npos && punkt < trenner)) return "";
    std::string e = pfad.substr(punkt);
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
}

}  // namespace

bool endung_bekannt(const std::string& pfad) {
    const std::string e = endung(pfad);
    return e == ".png" || e == ".bmp";
}

bool bild_lesen(const std::string& pfad, Rasterbild& bild, std::string& fehler) {
    int breite = 0, hoehe = 0, kanaele = 0;
    stbi_uc* rgba = stbi_load(pfad.c_str(), &breite, &hoehe, &kanaele, 4);
    if (!rgba) {
        const char* grund = stbi_failure_reason();
        fehler = "Bild " + pfad + " nicht lesbar" + (grund ? std::string(" (") + grund + ")" : std::string());
        return false;
    }
    bild.breite = breite;
    bild.hoehe = hoehe;
    bild.punkte.resize(static_cast<std::size_t>(breite) * static_cast<std::size_t>(hoehe));
    for (std::size_t i = 0; i < bild.punkte.size(); ++i) {
        const stbi_uc* p = rgba + 4 * i;
        bild.punkte[i] = 0xFF000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
    stbi_image_free(rgba);
    return true;
}

bool bild_schreiben(const std::string& pfad, const Rasterbild& bild, std::string& fehler) {
    std::vector<std::uint8_t> rgb(bild.punkte.size() * 3);
    for (std::size_t i = 0; i < bild.punkte.size(); ++i) {
        rgb[3 * i + 0] = static_cast<std::uint8_t>(bild.punkte[i] >> 16);
        rgb[3 * i + 1] = static_cast<std::uint8_t>(bild.punkte[i] >> 8);
        rgb[3 * i + 2] = static_cast<std::uint8_t>(bild.punkte[i]);
    }
    const std::string e = endung(pfad);
    int gelungen = 0;
    if (e == ".png")
        gelungen = stbi_write_png(pfad.c_str(), bild.breite, bild.hoehe, 3, rgb.data(), bild.breite * 3);
    else if (e == ".bmp")
        gelungen = stbi_write_bmp(pfad.c_str(), bild.breite, bild.hoehe, 3, rgb.data());
    else {
        fehler = "Ausgabe " + pfad + ": Endung muss .png oder .bmp sein";
        return false;
    }
    if (!gelungen) {
        fehler = "Bild " + pfad + " nicht schreibbar";
        return false;
    }
    return true;
}
