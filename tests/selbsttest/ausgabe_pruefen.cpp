/*
 * Checks everything a complete self-test leaves behind: exit code, check lines, summary and image
 * folder. Check lines are those starting with "  [". Each must begin "  [ OK ] ", and their count
 * must be exact, 48 for a full run and 46 for one ended before the performance measurement. Both
 * public entry points share punkte_pruefen and bilder_pruefen. The latter opens four expected BMP
 * files in the given folder, checks every header field against a 32-bit top-down image of the
 * stated size, then requires that the folder holds exactly four entries.
 */
#include "tests/selbsttest/ausgabe_pruefen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Reads four bytes at 'stelle' in host byte order, little-endian as BMP uses it. The caller must
// ensure that stelle + 4 does not exceed the size; bilder_pruefen reads at most up to offset 30
// after asserting 54 bytes.
std::int32_t zahl32(const std::string& d, std::size_t stelle) {
    std::int32_t w = 0;
    std::memcpy(&w, d.data() + stelle, 4);
    return w;
}

// Joins all lines, each with a newline, so a failure message shows the whole output.
std::string alles(const std::vector<std::string>& zeilen) {
    std::string a;
    for (const std::string& z : zeilen) a += z + "\n";
    return a;
}

// Zaehlt die Pruefpunkte; jeder gescheiterte ist ein Fehler des Tests.
int punkte_pruefen(const std::vector<std::string>& zeilen) {
    int punkte = 0;
    for (const std::string& z : zeilen) {
        // Only lines with this exact two-space prefix count as check points; headings and the
        // summary do not.
        if (z.rfind("  [", 0) != 0) continue;
        ++punkte;
        // A check such as "  [FEHL] ..." counts and also adds a non-fatal failure, so every
        // failing line is reported.
        if (z.rfind("  [ OK ] ", 0) != 0) ADD_FAILURE() << z;
    }
    return punkte;
}

void bilder_pruefen(const std::string& bilder) {
    namespace fs = std::filesystem;
    struct Bild {
        const char* name;
        int breite_mindestens, hoehe_mindestens;
    };
    // Die Effektbilder zeigen genau den Klientbereich, das erste das Fenster mit 12 Punkten Umgebung.
    const Bild erwartet[] = {{"03_fenster_mit_umgebung", 640 + 24, 360 + 24},
                             {"09_alles_aus", 800, 450},
                             {"11_smaa", 800, 450},
                             {"11_schaerfen", 800, 450}};
    for (const Bild& b : erwartet) {
        SCOPED_TRACE(b.name);
        // A missing file yields an empty string. The ASSERT below then returns from the whole
        // function, skipping the remaining images and the folder count.
        std::ifstream in(fs::path(bilder) / (std::string(b.name) + ".bmp"), std::ios::binary);
        const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(d.size(), 54u);
        // Width sits at offset 18 and height at 22. The height is stored negative for a top-down
        // image, so -450 becomes 450.
        const std::int32_t breite = zahl32(d, 18), hoehe = -zahl32(d, 22);
        EXPECT_EQ(d.substr(0, 2), "BM");
        EXPECT_EQ(static_cast<std::size_t>(zahl32(d, 2)), d.size());
        // 32-bit rows need no padding: 800 × 450 × 4 + 54 = 1440054 bytes.
        EXPECT_EQ(d.size(), static_cast<std::size_t>(breite) * static_cast<std::size_t>(hoehe) * 4 + 54);
        EXPECT_EQ(zahl32(d, 10), 54);
        EXPECT_EQ(zahl32(d, 14), 40);
        // Planes (low 16 bits, 1) and bits per pixel (high 16 bits, 32) are read as one value,
        // 2097153.
        EXPECT_EQ(zahl32(d, 26), 32 << 16 | 1);  // eine Ebene, 32 Bit
        // Compression, image size, resolution and palette counts must all be zero.
        for (std::size_t i = 30; i < 54; ++i) EXPECT_EQ(d[i], 0) << i;
        // The window image includes its surroundings and may exceed the minimum. The effect images
        // must match the client area exactly.
        if (std::strncmp(b.name, "03", 2) == 0) {
            EXPECT_GE(breite, b.breite_mindestens);
            EXPECT_GE(hoehe, b.hoehe_mindestens);
        } else {
            EXPECT_EQ(breite, b.breite_mindestens);
            EXPECT_EQ(hoehe, b.hoehe_mindestens);
        }
    }
    // Nur diese vier.
    EXPECT_EQ(std::distance(fs::directory_iterator(bilder), fs::directory_iterator{}), 4);
}

}  // namespace

void selbsttest_ausgabe_pruefen(int code, const std::vector<std::string>& zeilen, const std::string& bilder) {
    EXPECT_EQ(code, 0) << alles(zeilen);
    const int punkte = punkte_pruefen(zeilen);
    // An exact count also catches a check that runs twice.
    EXPECT_EQ(punkte, 48) << alles(zeilen);  // keiner fehlt, keiner kommt doppelt (etwa ein verdecktes Fenster)
    std::string zusammenfassung;
    for (const std::string& z : zeilen)
        if (z.rfind("Selbsttest: ", 0) == 0) zusammenfassung = z;
    EXPECT_EQ(zusammenfassung, "Selbsttest: 48 von 48 bestanden");
    // Guards the back() call below.
    ASSERT_FALSE(zeilen.empty());
    EXPECT_EQ(zeilen.back(), zusammenfassung);
    bilder_pruefen(bilder);
}

void selbsttest_ausgabe_pruefen_ohne_leistung(const std::vector<std::string>& zeilen, const std::string& bilder) {
    // Exactly 46 check points, and none may have failed.
    EXPECT_EQ(punkte_pruefen(zeilen), 46) << alles(zeilen);  // 48 ohne die zwei der Leistungsmessung
    EXPECT_NE(std::find(zeilen.begin(), zeilen.end(), "  (aufgeraeumt)"), zeilen.end()) << alles(zeilen);
    // rfind with position 0 returns 0 only for a prefix match, so any summary line fails here.
    for (const std::string& z : zeilen) EXPECT_NE(z.rfind("Selbsttest: ", 0), 0u) << z;
    bilder_pruefen(bilder);
}
