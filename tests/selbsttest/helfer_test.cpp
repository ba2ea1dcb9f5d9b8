// Die Rechnungen des Selbsttests ohne Schirm und Grafikkarte, aus kleinen Tabellen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "selbsttest/effektrechnung.h"
#include "selbsttest/leistung.h"
#include "selbsttest/pruefpunkt.h"
#include "selbsttest/schirmbild.h"
#include "tests/grundlagen/kindlauf.h"

namespace {

// Ein Schirmbild aus einer Farbe je Punkt (0x00RRGGBB wie GDI sie liefert).
Schirmbild bild(std::int32_t b, std::int32_t h, std::uint32_t punkt) {
    Schirmbild s;
    s.bereich = {100, 50, 100 + b, 50 + h};
    s.punkte.assign(static_cast<std::size_t>(b) * static_cast<std::size_t>(h), punkt);
    return s;
}

void setzen(Schirmbild& s, std::int32_t x, std::int32_t y, std::uint32_t punkt) {
    s.punkte[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.breite()) + static_cast<std::size_t>(x)] = punkt;
}

std::string lesen(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Pruefpunkt, ZeilenUndZaehler) {
    const auto e = im_kind([] {
        pruefpunkt_melden("Bilder kommen an", true, "%d Bilder in einer Sekunde", 57);
        pruefpunkt_melden("Mauszeiger ausblendbar", false, "%s", "");
        pruefpunkt_melden("Szene lesbar", true, "%s", "");
        pruefpunkt_melden("lang", false, "%s", std::string(600, 'x').c_str());
        return pruefstand().bestanden * 10 + pruefstand().gesamt;
    });
    EXPECT_EQ(e.code, 24);
    ASSERT_EQ(e.zeilen().size(), 4u);
    EXPECT_EQ(e.zeilen()[0], "  [ OK ] Bilder kommen an - 57 Bilder in einer Sekunde");
    EXPECT_EQ(e.zeilen()[1], "  [FEHL] Mauszeiger ausblendbar");
    EXPECT_EQ(e.zeilen()[2], "  [ OK ] Szene lesbar");
    EXPECT_EQ(e.zeilen()[3], "  [FEHL] lang - " + std::string(511, 'x'));
}

TEST(Farben, AbstandHelligkeitUndStellen) {
    struct Fall {
        plattform::Farbe a, b;
        int abstand;
    };
    const Fall faelle[] = {
        {0x000000, 0x000000, 0},  {0xFF00FF, 0xFA05F7, 8},     {0x0000FF, 0x000000, 255},
        {0x102030, 0x302010, 32}, {0xAA123456, 0x00123456, 0},  // das vierte Byte zaehlt nicht
        // Ausserhalb des Bildes ist weiter weg als jede Farbe, auch von Weiss und von sich selbst.
        {farbe_ausserhalb, 0x00FFFFFF, 256}, {0x000000, farbe_ausserhalb, 256}, {farbe_ausserhalb, farbe_ausserhalb, 256},
    };
    for (const Fall& f : faelle) EXPECT_EQ(farbabstand(f.a, f.b), f.abstand) << std::hex << f.a << " " << f.b;

    EXPECT_DOUBLE_EQ(helligkeit(0x000000), 0.0);
    EXPECT_NEAR(helligkeit(0xFFFFFF), 255.0, 1e-9);
    EXPECT_NEAR(helligkeit(plattform::farbe(100, 0, 0)), 21.26, 1e-9);
    EXPECT_NEAR(helligkeit(plattform::farbe(0, 100, 0)), 71.52, 1e-9);
    EXPECT_NEAR(helligkeit(plattform::farbe(0, 0, 100)), 7.22, 1e-9);
    // Ausserhalb hat keine Helligkeit: kein Vergleich besteht, ob er "hell genug" oder "dunkel genug" fragt.
    const double keine = helligkeit(farbe_ausserhalb);
    EXPECT_FALSE(keine >= 245.0 || keine <= 255.0 || keine > 0.0 || std::abs(keine - 255.0) <= 2.0);

    // Ein GDI-Punkt (B, G, R, viertes Byte) wird 0x00BBGGRR; ausserhalb liest sich als 0xFFFFFFFF.
    Schirmbild s = bild(3, 2, 0);
    setzen(s, 2, 1, 0xAA123456u);  // Rot 0x12, Gruen 0x34, Blau 0x56
    EXPECT_EQ(s.farbe(2, 1), 0x563412u);
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) EXPECT_EQ(s.farbe(x, y), farbe_ausserhalb);
}

TEST(Bildablage, KopfGenauWieBmp) {
    const auto k = bmp_kopf(640, 360);
    // clang-format off
    const std::uint8_t erwartet[54] = {
        'B', 'M', 0x36, 0x10, 0x0E, 0x00, 0, 0, 0, 0, 54, 0, 0, 0,  // 640 * 360 * 4 + 54 = 921654
        40, 0, 0, 0,                                                 // Kopfgroesse
        0x80, 0x02, 0, 0,                                            // Breite 640
        0x98, 0xFE, 0xFF, 0xFF,                                      // Hoehe -360
        1, 0, 32, 0,                                                 // eine Ebene, 32 Bit
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // clang-format on
    EXPECT_EQ(std::vector<std::uint8_t>(k.begin(), k.end()), std::vector<std::uint8_t>(erwartet, erwartet + 54));
}

TEST(Bildablage, NurMitOrdnerUndMitAllenPunkten) {
    namespace fs = std::filesystem;
    const fs::path ordner = frischer_ordner("bildablage");
    Schirmbild s = bild(3, 2, 0x00102030u);
    setzen(s, 1, 0, 0xFF010203u);

    unsetenv("BILD_BILDER");
    bild_ablegen(s, "ohne");
    setenv("BILD_BILDER", "", 1);
    bild_ablegen(s, "leer");
    setenv("BILD_BILDER", (ordner / "fehlt").c_str(), 1);
    bild_ablegen(s, "kein_ordner");
    EXPECT_TRUE(fs::is_empty(ordner));

    setenv("BILD_BILDER", ordner.c_str(), 1);
    std::ofstream(ordner / "alt.bmp") << "ein alter, viel laengerer Inhalt, der ersetzt wird ....................";
    bild_ablegen(s, "alt");
    const std::string inhalt = lesen(ordner / "alt.bmp");
    ASSERT_EQ(inhalt.size(), 54u + 3 * 2 * 4);
    const auto kopf = bmp_kopf(3, 2);
    EXPECT_EQ(inhalt.substr(0, 54), std::string(kopf.begin(), kopf.end()));
    // Zweiter Punkt der ersten Zeile, so wie abgegriffen: B, G, R, viertes Byte.
    EXPECT_EQ(inhalt.substr(58, 4), std::string("\x03\x02\x01\xFF", 4));
    EXPECT_EQ(inhalt.substr(54, 4), std::string("\x30\x20\x10\x00", 4));

    bild_ablegen(Schirmbild{}, "leer");
    EXPECT_EQ(fs::file_size(ordner / "leer.bmp"), 54u);
    unsetenv("BILD_BILDER");
}

TEST(Effektrechnung, DurchlassJederZweitePunkt) {
    Schirmbild r = bild(5, 3, 0x00404040u);
    std::vector<std::uint32_t> szene(15, 0xFF424240u);  // Abstand 2: noch gleich
    auto v = durchlass_vergleichen(szene, 5, 3, r);
    EXPECT_EQ(v.verglichen, 6);  // x = 0, 2, 4; y = 0, 2
    EXPECT_EQ(v.abweichend, 0);
    szene[2 * 5 + 4] = 0xFF434040u;  // (4, 2): Abstand 3
    szene[1 * 5 + 1] = 0xFFFFFFFFu;  // (1, 1) liegt zwischen den Stichproben
    v = durchlass_vergleichen(szene, 5, 3, r);
    EXPECT_EQ(v.abweichend, 1);
    // Eine Szene, groesser als das Schirmbild: was dort fehlt, weicht ab.
    std::vector<std::uint32_t> gross(7 * 3, 0xFF404040u);
    EXPECT_EQ(durchlass_vergleichen(gross, 7, 3, r).abweichend, 2);  // x = 6, y = 0 und 2
}

TEST(Effektrechnung, KantenmaskeUmHelligkeitsspruenge) {
    // Ein Sprung zwischen x = 9 und x = 10 in Zeile 10 eines 30 x 30-Bilds: Kante bei (9, 10),
    // markiert von (5, 6) bis (14, 15); ein Sprung von 12 zaehlt noch nicht.
    Schirmbild r = bild(30, 30, 0);
    setzen(r, 10, 10, 0x00141414u);  // Helligkeit 20
    setzen(r, 25, 25, 0x000C0C0Cu);  // Helligkeit 12
    const auto m = kantenmaske(r, 30, 30);
    auto bei = [&](int x, int y) { return m[static_cast<std::size_t>(y * 30 + x)]; };
    // Kanten: (9, 10) nach rechts, (10, 10) nach rechts, (10, 9) nach unten.
    EXPECT_EQ(bei(5, 6), 1);
    EXPECT_EQ(bei(15, 15), 1);  // von (10, 10) aus
    EXPECT_EQ(bei(4, 10), 0);
    EXPECT_EQ(bei(16, 10), 0);
    EXPECT_EQ(bei(10, 4), 0);
    EXPECT_EQ(bei(10, 16), 0);
    EXPECT_EQ(bei(25, 25), 0);
    // Am Rand abgeschnitten, und die Maske hat immer W x H, auch wenn das Bild kleiner ist. Was
    // ausserhalb liegt, ist keine Kante, die Aenderungen entschuldigen koennte.
    Schirmbild klein = bild(4, 4, 0);
    const auto k = kantenmaske(klein, 6, 5);
    ASSERT_EQ(k.size(), 30u);
    EXPECT_EQ(std::count(k.begin(), k.end(), 1), 0);
}

TEST(Effektrechnung, NaheDerSchraegenLinie) {
    struct Fall {
        int x, y;
        bool nahe;
    };
    const Fall faelle[] = {
        {30, 130, true},  {420, 300, true},  {225, 215, true},  // Anfang, Ende, Mitte (225, 215)
        {225, 221, true}, {225, 222, false},                    // senkrecht etwa 5,5 und 6,4 entfernt
        {24, 130, true},  {23, 130, false},                     // vor dem Anfang: Abstand zum Endpunkt
        {426, 300, true}, {427, 300, false}, {0, 0, false},
    };
    for (const Fall& f : faelle) EXPECT_EQ(nahe_der_linie(f.x, f.y), f.nahe) << f.x << "," << f.y;
}

TEST(Effektrechnung, GlaettungZaehltLinieUndFlaechen) {
    Schirmbild r = bild(500, 320, 0x00202020u);
    Schirmbild g = r;
    std::vector<std::uint8_t> maske(500 * 320, 0);
    maske[static_cast<std::size_t>(215 * 500 + 225)] = 1;
    setzen(g, 225, 215, 0x00212020u);  // an der Linie, in der Maske
    setzen(g, 30, 130, 0x00202021u);   // an der Linie, abseits jeder Kante
    setzen(g, 400, 20, 0x00202120u);   // fern von allem
    const auto v = glaettung_vergleichen(r, g, maske, 500, 320);
    EXPECT_EQ(v.an_der_linie, 2);
    EXPECT_EQ(v.abseits, 2);
    // Nur das vierte Byte anders: unveraendert.
    setzen(g, 400, 20, 0xFF202020u);
    EXPECT_EQ(glaettung_vergleichen(r, g, maske, 500, 320).abseits, 1);
}

TEST(Effektrechnung, MittelUndLoecher) {
    Schirmbild r = bild(17, 9, 0x00646464u);  // Helligkeit 100
    Schirmbild g = bild(17, 9, 0x00505050u);  // 80
    setzen(g, 8, 8, 0);                       // ein Loch an einer Stichprobe
    setzen(g, 9, 8, 0);                       // zwischen den Stichproben: zaehlt nicht
    const auto m = helligkeit_mitteln(r, g, 17, 9);
    EXPECT_EQ(m.anzahl, 6);  // x = 0, 8, 16; y = 0, 8
    EXPECT_NEAR(m.vorher, 100.0, 1e-9);
    EXPECT_NEAR(m.nachher, 80.0 * 5 / 6, 1e-9);
    EXPECT_EQ(m.loecher, 1);
    EXPECT_EQ(helligkeit_mitteln(r, g, 0, 0).anzahl, 0);

    g = r;
    setzen(g, 3, 4, 0x00646468u);
    setzen(g, 3, 6, 0x0064646Fu);
    EXPECT_EQ(groesster_abstand_in_spalte(r, g, 3, 0, 5), 4);
    EXPECT_EQ(groesster_abstand_in_spalte(r, g, 3, 0, 6), 11);
}

TEST(Leistung, KuenstlichesBildUndZeit) {
    const auto p = leistungsbild(1920, 1080);
    ASSERT_EQ(p.size(), 1920u * 1080u);
    auto s_bei = [&](int x, int y) { return static_cast<int>(p[static_cast<std::size_t>(y) * 1920 + x] >> 16 & 0xFF); };
    EXPECT_EQ(s_bei(0, 0), 0);
    EXPECT_EQ(s_bei(7, 0), 90);  // naechste Kachel
    EXPECT_EQ(s_bei(0, 5), 90);
    EXPECT_EQ(s_bei(7, 5), 180);
    EXPECT_EQ(s_bei(1919, 1079), ((1919 / 7 + 1079 / 5) % 3) * 90 + (1919 * 255 / 1920) / 4);
    EXPECT_EQ(p[7], 0xFF5A2DA5u);  // Rot 90, Gruen 45, Blau 165, Alpha 255
    std::uint32_t hoechstes = 0;
    for (std::uint32_t w : p) hoechstes = std::max(hoechstes, w >> 16 & 0xFF);
    EXPECT_EQ(hoechstes, 243u);

    struct Fall {
        std::uint64_t anfang, ende, frequenz;
        bool unterbrochen;
        double ms;
    };
    const Fall faelle[] = {
        {1000, 1000 + 60'000'000, 1'000'000'000, false, 1.0},  // 60 ms ueber 60 Bilder
        {0, 3'000'000, 1'000'000, false, 50.0},
        {5, 10, 0, false, -1.0},
        {0, 1000, 1000, true, -1.0},
        {~0ull - 10, 50, 1'000'000, false, 61.0 / 60000.0},  // ueber den Ueberlauf hinweg
    };
    for (const Fall& f : faelle)
        EXPECT_NEAR(zeit_je_bild(f.anfang, f.ende, f.frequenz, f.unterbrochen, 60), f.ms, 1e-9);
}
