// Prueft die SMAA-Tabellen so, wie der Shader sie adressiert.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effekte/tabellen/smaa_tabellen.h"

namespace {

using effekte::tabellen::flaeche_breite;
using effekte::tabellen::flaechentabelle_berechnen;
using effekte::tabellen::suche_breite;
using effekte::tabellen::suche_hoehe;
using effekte::tabellen::suchtabelle_berechnen;
using Bytes = std::vector<std::uint8_t>;

Bytes datei_lesen(const std::string& name) {
    std::ifstream datei(std::string(SHADER_ORDNER) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(datei), std::istreambuf_iterator<char>());
}

// Die Tabellen werden einmal berechnet; jede Pruefung liest nur.
const Bytes& flaeche() {
    static const Bytes tabelle = flaechentabelle_berechnen();
    return tabelle;
}

const Bytes& suche() {
    static const Bytes tabelle = suchtabelle_berechnen();
    return tabelle;
}

// Orthogonaler Wert wie im Shader: Feld 16 * round(4 * Kreuzung), darin sqrt(Abstand).
int ortho(int streifen, int code_links, int code_rechts, int i, int j, int kanal) {
    const int x = 16 * code_links + i;
    const int y = 80 * streifen + 16 * code_rechts + j;
    return flaeche()[static_cast<std::size_t>((y * flaeche_breite + x) * 2 + kanal)];
}

TEST(SmaaTabellen, StimmenMitDenEingechecktenDateienUeberein) {
    // Das Produkt bettet die eingecheckten Bytes ein; sie duerfen nicht vom
    // Erzeuger abweichen.
    EXPECT_EQ(datei_lesen("smaa_flaeche.bin"), flaeche());
    EXPECT_EQ(datei_lesen("smaa_suche.bin"), suche());
}

TEST(SmaaTabellen, OrthogonalOhneUmformbareKanteBleibtUngefiltert) {
    // Ohne Kreuzung, mit Kreuzung nach beiden Seiten an beiden Enden oder an
    // einem Ende ohne Gegenstueck gibt es keine Stufe: kein Texel darf mischen.
    const int faelle[][2] = {{0, 0}, {4, 4}, {0, 4}, {4, 0}};
    for (const auto& fall : faelle) {
        for (int streifen = 0; streifen < 7; ++streifen) {
            for (int i = 0; i < 16; ++i) {
                for (int j = 0; j < 16; ++j) {
                    for (int kanal = 0; kanal < 2; ++kanal) {
                        ASSERT_EQ(ortho(streifen, fall[0], fall[1], i, j, kanal), 0)
                            << "Kreuzungen " << fall[0] << "/" << fall[1] << " Streifen "
                            << streifen << " Texel " << i << "," << j;
                    }
                }
            }
        }
    }
}

TEST(SmaaTabellen, OrthogonalSpiegelbild) {
    // Links und rechts vertauscht (Kreuzungen und Abstaende) ergibt dieselbe
    // Flaeche; das faengt vertauschte Achsen und falsche Feldzuordnung. Eine
    // Stufe Abweichung kommt aus dem Abschneiden auf 8 Bit.
    const int codes[] = {0, 1, 3, 4};
    for (int streifen = 0; streifen < 7; ++streifen) {
        for (int cl : codes) {
            for (int cr : codes) {
                for (int i = 0; i < 16; ++i) {
                    for (int j = 0; j < 16; ++j) {
                        for (int kanal = 0; kanal < 2; ++kanal) {
                            ASSERT_LE(std::abs(ortho(streifen, cl, cr, i, j, kanal) -
                                               ortho(streifen, cr, cl, j, i, kanal)),
                                      1)
                                << "Streifen " << streifen << " Kreuzungen " << cl << "/" << cr
                                << " Texel " << i << "," << j << " Kanal " << kanal;
                        }
                    }
                }
            }
        }
    }
}

TEST(SmaaTabellen, OrthogonalBekannteFlaechen) {
    struct Fall {
        int code_links, code_rechts, i, j, rot, gruen;
    };
    // Handgerechnet, ohne Subpixel-Versatz:
    // - L-Form (Kreuzung oben links), Abstand 0/0: Dreieck 1/8 -> 31 in Gruen.
    // - dieselbe L-Form unten: 31 in Rot.
    // - Z-Form, linkes Endpixel einer 226 Pixel langen Linie: Trapez mit
    //   Hoehen 1/2 und 1/2 - 1/226 -> 0.4978 -> 126.
    // - L-Form, deren Knick weiter weg liegt als das Pixel vom anderen Ende:
    //   dort gehoert das Pixel zur geraden Kante und bleibt 0.
    const Fall faelle[] = {
        {1, 0, 0, 0, 0, 31},
        {3, 0, 0, 0, 31, 0},
        {1, 3, 0, 15, 0, 126},
        {1, 0, 2, 1, 0, 0},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(ortho(0, f.code_links, f.code_rechts, f.i, f.j, 0), f.rot)
            << f.code_links << "/" << f.code_rechts << " " << f.i << "," << f.j;
        EXPECT_EQ(ortho(0, f.code_links, f.code_rechts, f.i, f.j, 1), f.gruen)
            << f.code_links << "/" << f.code_rechts << " " << f.i << "," << f.j;
    }
}

TEST(SmaaTabellen, DiagonaleStreifenNachDemLetztenVersatzSindLeer) {
    // Nur 5 diagonale Versaetze: die rechte Haelfte der Streifen 5 und 6 liest
    // der Shader nie, sie muss null sein (sonst waere der Versatz verrutscht).
    for (int y = 400; y < 560; ++y) {
        for (int x = 80; x < 160; ++x) {
            ASSERT_EQ(flaeche()[static_cast<std::size_t>((y * flaeche_breite + x) * 2)], 0);
            ASSERT_EQ(flaeche()[static_cast<std::size_t>((y * flaeche_breite + x) * 2 + 1)], 0);
        }
    }
}

// Bilinearer Abgriff bei (-0.25, -0.125) ueber vier Kanten (0 1 / 2 3), wie
// ihn die Grafikkarte bei der Suche liefert.
double abgriff(int e0, int e1, int e2, int e3) {
    const double oben = e0 + (e1 - e0) * 0.75;
    const double unten = e2 + (e3 - e2) * 0.75;
    return oben + (unten - oben) * 0.875;
}

// Texel der gepackten Suchtabelle, wie der Shader sie mit Skalierung (0.5, -2)
// und Verschiebung (0.0078125 bzw. 0.5234375, 2.03125) adressiert.
int suchwert(double kreuzend, double laengs, bool nach_rechts) {
    const double u = 0.5 * kreuzend + (nach_rechts ? 0.5234375 : 0.0078125);
    const double v = -2.0 * laengs + 2.03125;
    const int x = static_cast<int>(std::floor(u * suche_breite));
    const int y = static_cast<int>(std::floor(v * suche_hoehe));
    EXPECT_GE(x, 0);
    EXPECT_LT(x, suche_breite);
    EXPECT_GE(y, 0);
    EXPECT_LT(y, suche_hoehe);
    return suche()[static_cast<std::size_t>(y * suche_breite + x)];
}

TEST(SmaaTabellen, SucheEntschluesseltDieKanten) {
    // Nur Abgriffe mit Laengskante am aktuellen Pixel liegen in der gepackten
    // Tabelle; ohne sie ist das Ergebnis ohnehin 0 (weggeschnittener Rand).
    struct Fall {
        const char* name;
        int kreuzend[4];
        int laengs[4];
        bool nach_rechts;
        int schritte;
    };
    const Fall faelle[] = {
        {"links: Kante laeuft weiter", {0, 0, 0, 0}, {0, 0, 1, 1}, false, 2},
        {"links: Kante endet im Pixel", {0, 0, 0, 0}, {0, 0, 0, 1}, false, 1},
        {"links: Kreuzung stoppt nach einem", {0, 0, 0, 1}, {0, 0, 1, 1}, false, 1},
        {"links: Kreuzung davor zaehlt nicht", {1, 0, 1, 0}, {0, 0, 1, 1}, false, 2},
        {"rechts: Kante laeuft weiter", {0, 0, 0, 0}, {1, 1, 1, 1}, true, 2},
        {"rechts: Kreuzung am Pixel stoppt", {0, 1, 0, 0}, {0, 0, 1, 1}, true, 0},
        {"rechts: Kreuzung dahinter stoppt nach einem", {0, 0, 1, 0}, {0, 0, 1, 1}, true, 1},
        {"rechts: Kante endet im Pixel", {0, 0, 0, 0}, {0, 0, 0, 1}, true, 1},
    };
    for (const Fall& f : faelle) {
        const double kreuzend = abgriff(f.kreuzend[0], f.kreuzend[1], f.kreuzend[2], f.kreuzend[3]);
        const double laengs = abgriff(f.laengs[0], f.laengs[1], f.laengs[2], f.laengs[3]);
        EXPECT_EQ(suchwert(kreuzend, laengs, f.nach_rechts), 127 * f.schritte) << f.name;
    }
}

}  // namespace
