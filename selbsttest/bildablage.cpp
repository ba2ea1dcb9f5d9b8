// Bilder des Selbsttests als BMP-Dateien, damit ein Mensch nachsehen kann, was der Test sah.
#include <cstdio>

#include "plattform/system.h"
#include "selbsttest/schirmbild.h"

namespace {

void schreiben16(std::uint8_t* ziel, std::uint16_t wert) {
    ziel[0] = static_cast<std::uint8_t>(wert);
    ziel[1] = static_cast<std::uint8_t>(wert >> 8);
}

void schreiben32(std::uint8_t* ziel, std::uint32_t wert) {
    for (int i = 0; i < 4; ++i) ziel[i] = static_cast<std::uint8_t>(wert >> (8 * i));
}

}  // namespace

std::array<std::uint8_t, 54> bmp_kopf(std::int32_t breite, std::int32_t hoehe) {
    std::array<std::uint8_t, 54> k{};
    const std::uint32_t punkte = static_cast<std::uint32_t>(breite) * static_cast<std::uint32_t>(hoehe);
    k[0] = 'B';
    k[1] = 'M';
    schreiben32(&k[2], punkte * 4 + 54);
    schreiben32(&k[10], 54);
    schreiben32(&k[14], 40);
    schreiben32(&k[18], static_cast<std::uint32_t>(breite));
    // Negative Hoehe: die Zeilen laufen von oben nach unten, wie sie abgegriffen wurden.
    schreiben32(&k[22], static_cast<std::uint32_t>(-hoehe));
    schreiben16(&k[26], 1);
    schreiben16(&k[28], 32);
    return k;  // Kompression BI_RGB (0), Groessen, Aufloesungen und Farbzahlen bleiben 0
}

void bild_ablegen(const Schirmbild& bild, const char* name) {
    char ordner[260] = {};
    const std::uint32_t n = plattform::umgebung_lesen_a("BILD_BILDER", ordner, sizeof ordner);
    if (n == 0 || n >= sizeof ordner) return;
    char pfad[324];
    const int laenge =
        std::snprintf(pfad, sizeof pfad, "%s%c%s.bmp", ordner, static_cast<char>(plattform::pfadtrenner()), name);
    if (laenge < 0 || static_cast<std::size_t>(laenge) >= sizeof pfad) return;
    std::FILE* datei = std::fopen(pfad, "wb");
    if (!datei) return;
    const std::int32_t b = bild.breite() > 0 ? bild.breite() : 0, h = bild.hoehe() > 0 ? bild.hoehe() : 0;
    const auto kopf = bmp_kopf(b, h);
    bool gut = std::fwrite(kopf.data(), 1, kopf.size(), datei) == kopf.size();
    const std::size_t anzahl = static_cast<std::size_t>(b) * static_cast<std::size_t>(h);
    // Fehlen Punkte (ein Bild, das nicht von schirm_abgreifen kommt), stehen dort Nullen, damit
    // die Datei so lang ist, wie ihr Kopf sagt.
    const std::size_t da = bild.punkte.size() < anzahl ? bild.punkte.size() : anzahl;
    if (gut && da > 0) gut = std::fwrite(bild.punkte.data(), 4, da, datei) == da;
    const std::uint32_t null = 0;
    for (std::size_t i = da; gut && i < anzahl; ++i) gut = std::fwrite(&null, 4, 1, datei) == 1;
    gut = std::fclose(datei) == 0 && gut;
    // Ein halb geschriebenes Bild taeuschte einen Blick darauf: es geht wieder weg.
    if (!gut) std::remove(pfad);
}
