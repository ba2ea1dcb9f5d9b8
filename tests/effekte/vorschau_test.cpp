// kranich-vorschau als Ganzes: Rueckgabewerte und ein Bild, das mit allem aus
// unveraendert durch die Kette geht.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 24-bit-BMP, Zeilen von unten, auf 4 Bytes aufgefuellt; Punkte als 0x00RRGGBB.
void bmp_schreiben(const fs::path& pfad, int w, int h, const std::vector<std::uint32_t>& p) {
    const int zeile = (w * 3 + 3) & ~3;
    std::vector<std::uint8_t> d(54 + static_cast<std::size_t>(zeile) * h, 0);
    auto u32 = [&](std::size_t o, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) d[o + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    d[0] = 'B';
    d[1] = 'M';
    u32(2, static_cast<std::uint32_t>(d.size()));
    u32(10, 54);
    u32(14, 40);
    u32(18, static_cast<std::uint32_t>(w));
    u32(22, static_cast<std::uint32_t>(h));
    d[26] = 1;
    d[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t o = 54 + static_cast<std::size_t>(h - 1 - y) * zeile + x * 3;
            const std::uint32_t v = p[static_cast<std::size_t>(y) * w + x];
            d[o] = static_cast<std::uint8_t>(v);
            d[o + 1] = static_cast<std::uint8_t>(v >> 8);
            d[o + 2] = static_cast<std::uint8_t>(v >> 16);
        }
    std::ofstream(pfad, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
}

std::vector<std::uint32_t> bmp_lesen(const fs::path& pfad, int w, int h) {
    std::ifstream datei(pfad, std::ios::binary);
    std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(datei)), std::istreambuf_iterator<char>());
    std::vector<std::uint32_t> p;
    if (d.size() < 54) return p;
    const std::uint32_t anfang = d[10] | d[11] << 8 | d[12] << 16 | static_cast<std::uint32_t>(d[13]) << 24;
    const int zeile = (w * 3 + 3) & ~3;
    if (d.size() < anfang + static_cast<std::size_t>(zeile) * h) return p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t o = anfang + static_cast<std::size_t>(h - 1 - y) * zeile + x * 3;
            p.push_back(static_cast<std::uint32_t>(d[o + 2]) << 16 | d[o + 1] << 8 | d[o]);
        }
    return p;
}

int ausfuehren(const std::string& argumente) {
    const std::string befehl = std::string(KRANICH_VORSCHAU) + " " + argumente + " >/dev/null 2>&1";
    const int status = std::system(befehl.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Vorschau : public ::testing::Test {
protected:
    void SetUp() override {
        ordner = fs::temp_directory_path() / ("kranich-vorschau-" + std::to_string(::getpid()));
        fs::create_directories(ordner);
    }
    void TearDown() override { fs::remove_all(ordner); }
    std::string pfad(const char* name) const { return (ordner / name).string(); }
    fs::path ordner;
};

TEST_F(Vorschau, AllesAusGibtDasBildUnveraendertZurueck) {
    const int w = 24, h = 10;
    std::vector<std::uint32_t> ein(w * h);
    for (int i = 0; i < w * h; ++i) ein[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    bmp_schreiben(pfad("ein.bmp"), w, h, ein);
    std::ofstream(pfad("aus.ini")) << "[Kranich]\nbild_an=1\nbild_farbe=0\nbild_leuchten=0\nbild_smaa=0\nbild_schaerfe=0\n";

    ASSERT_EQ(0, ausfuehren(pfad("ein.bmp") + " " + pfad("aus.BMP") + " --einstellungen " + pfad("aus.ini") +
                            " --bilder 3"));
    EXPECT_EQ(ein, bmp_lesen(pfad("aus.BMP"), w, h));

    // Mit den Vorgaben aendert sich das Bild, und PNG geht auch.
    ASSERT_EQ(0, ausfuehren(pfad("ein.bmp") + " " + pfad("vorgaben.png")));
    EXPECT_TRUE(fs::file_size(pfad("vorgaben.png")) > 0);
}

TEST_F(Vorschau, RueckgabewerteBeiFehlern) {
    bmp_schreiben(pfad("ein.bmp"), 4, 4, std::vector<std::uint32_t>(16, 0x808080u));
    std::ofstream(pfad("kaputt.png")) << "kein Bild";
    const struct {
        std::string argumente;
        int code;
    } faelle[] = {
        {"", 1},
        {pfad("ein.bmp"), 1},
        {pfad("ein.bmp") + " " + pfad("aus.jpg"), 1},
        {pfad("ein.bmp") + " " + pfad("aus.png") + " --bilder 0", 1},
        {pfad("ein.bmp") + " " + pfad("aus.png") + " --bilder", 1},
        {pfad("ein.bmp") + " " + pfad("aus.png") + " --farbe", 1},
        {pfad("fehlt.bmp") + " " + pfad("aus.png"), 2},
        {pfad("kaputt.png") + " " + pfad("aus.png"), 2},
        {pfad("ein.bmp") + " " + pfad("aus.png") + " --einstellungen " + pfad("fehlt.ini"), 2},
        {pfad("ein.bmp") + " " + (ordner / "kein-ordner" / "aus.png").string(), 4},
    };
    for (const auto& f : faelle) EXPECT_EQ(f.code, ausfuehren(f.argumente)) << f.argumente;
}

}  // namespace
