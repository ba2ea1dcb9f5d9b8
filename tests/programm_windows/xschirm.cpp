#include "tests/programm_windows/xschirm.h"

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/plattform/kindprozess.h"

namespace xschirm {

namespace fs = std::filesystem;

namespace {

// Wie auftrag(); 'basis' ist der Pfad des Auftrags ohne Endung (dort legt xwd seine Datei ab).
std::string ausfuehren(const std::string& angaben, int& code, void (*warten)(), fs::path& basis) {
    static int nummer = 0;
    code = -1;
    char ordner[1024] = {};
    if (!GetEnvironmentVariableA("KRANICH_XAUFTRAG", ordner, sizeof ordner)) return "ohne KRANICH_XAUFTRAG";
    basis = windowsweg(ordner) / std::to_string(++nummer);
    const fs::path auftrag = fs::path(basis).replace_extension(".auftrag"),
                   erledigt = fs::path(basis).replace_extension(".erledigt");
    // binaer: ein Wagenruecklauf hinge sonst an der letzten Angabe
    std::ofstream(fs::path(basis).replace_extension(".schreiben"), std::ios::binary) << angaben << "\n";
    fs::rename(fs::path(basis).replace_extension(".schreiben"), auftrag);
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(erledigt)) {
        if (std::chrono::steady_clock::now() > ende) return "keine Antwort auf: " + angaben;
        if (warten) warten();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream e(erledigt);
    std::string zeile, aus;
    std::getline(e, zeile);
    code = std::atoi(zeile.c_str());
    while (std::getline(e, zeile)) aus += zeile + "\n";
    return aus;
}

std::uint32_t gross(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Der Anteil von 'maske' als 8 Bit.
std::uint32_t kanal(std::uint32_t wert, std::uint32_t maske) {
    if (!maske) return 0;
    int schub = 0;
    while (!((maske >> schub) & 1)) ++schub;
    const std::uint32_t breite = maske >> schub;
    return ((wert & maske) >> schub) * 255 / breite;
}

}  // namespace

std::string auftrag(const std::string& angaben, int& code, void (*warten)()) {
    fs::path basis;
    return ausfuehren(angaben, code, warten, basis);
}

bool xwd_lesen(const std::vector<unsigned char>& d, Bild& bild, std::string& warum) {
    bild = {};
    if (d.size() < 100) {
        warum = "xwd-Datei kuerzer als ihr Kopf";
        return false;
    }
    std::uint32_t k[25];
    for (int i = 0; i < 25; ++i) k[i] = gross(&d[static_cast<std::size_t>(i) * 4]);
    const std::uint32_t kopf = k[0], fassung = k[1], art = k[2], breite = k[4], hoehe = k[5], reihenfolge = k[7],
                        bits = k[11], zeile = k[12], rot = k[14], gruen = k[15], blau = k[16], farben = k[19];
    if (fassung != 7 || art != 2 || (bits != 24 && bits != 32) || !breite || !hoehe || zeile < breite * bits / 8) {
        warum = "xwd-Datei in unerwarteter Form (Fassung " + std::to_string(fassung) + ", Art " + std::to_string(art) +
                ", " + std::to_string(bits) + " Bit)";
        return false;
    }
    const std::size_t anfang = kopf + static_cast<std::size_t>(farben) * 12;
    if (d.size() < anfang + static_cast<std::size_t>(zeile) * hoehe) {
        warum = "xwd-Datei abgeschnitten";
        return false;
    }
    bild.breite = static_cast<int>(breite);
    bild.hoehe = static_cast<int>(hoehe);
    bild.punkte.resize(static_cast<std::size_t>(breite) * hoehe);
    const std::uint32_t bytes = bits / 8;
    for (std::uint32_t y = 0; y < hoehe; ++y)
        for (std::uint32_t x = 0; x < breite; ++x) {
            const unsigned char* p = &d[anfang + static_cast<std::size_t>(y) * zeile + x * bytes];
            std::uint32_t wert = 0;
            for (std::uint32_t b = 0; b < bytes; ++b)
                wert |= static_cast<std::uint32_t>(p[reihenfolge == 0 ? b : bytes - 1 - b]) << (8 * b);
            bild.punkte[static_cast<std::size_t>(y) * breite + x] =
                kanal(wert, rot) << 16 | kanal(wert, gruen) << 8 | kanal(wert, blau);
        }
    return true;
}

bool lesen(Bild& bild, std::string& warum) {
    int code = 0;
    fs::path basis;
    // xwd fragt auch nach den Fenstern auf dem Schirm; verschwindet eines dabei (BadWindow), ist
    // der naechste Versuch gut.
    std::string aus;
    for (int versuch = 0; versuch < 3; ++versuch) {
        aus = ausfuehren("xwd", code, nullptr, basis);
        if (code == 0) break;
    }
    if (code != 0) {
        warum = "xwd: " + aus;
        return false;
    }
    const fs::path datei = basis.replace_extension(".xwd");
    std::vector<unsigned char> d;
    {
        std::ifstream f(datei, std::ios::binary);
        d.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::error_code f;
    fs::remove(datei, f);
    return xwd_lesen(d, bild, warum);
}

}  // namespace xschirm
