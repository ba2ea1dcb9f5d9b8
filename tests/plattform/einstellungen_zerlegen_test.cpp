// Das Zerlegen der Einstellungsdatei auf beiden Plattformen: die Zahlen liest die
// C-Bibliothek der jeweiligen Plattform (glibc hier, die von mingw-w64 unter Windows),
// und beide muessen dieselben Formen verstehen (Komma, Grenzen, inf, hexadezimal, nan).
#include <gtest/gtest.h>

#include <cmath>

#include "einstellungen/einstellungen.h"

namespace {

struct Fall {
    const char* inhalt;
    // Erwartete Felder; die uebrigen bleiben auf den Vorgaben.
    std::uint8_t an, farbe, leuchten, smaa, pruefbild;
    float schaerfe;
    std::int32_t verfahren;
    float kontrast, saettigung, leuchtstaerke;
};

constexpr std::uint8_t A = 0, E = 1;  // aus, ein

const Fall faelle[] = {
    // keine "bild_"-Schluessel: Vorgaben
    {"[Launcher]\nsprache=de\n", A, E, E, E, A, 0.35f, 3, 1.02f, 1.0f, 0.14f},
    // CR LF, fremde Schluessel davor und danach, Grossbuchstabe und Leerzeichen um "="
    {"fenster=1\r\nBild_Schaerfe = 60\r\nbild_an=1\r\nandere=7\r\n", E, E, E, E, A, 0.60f, 3, 1.02f, 1.0f, 0.14f},
    // nur "1" schaltet ein, nur "0" schaltet aus
    {"bild_an=true\nbild_farbe=false\nbild_pruefbild=yes\n", A, E, E, E, A, 0.35f, 3, 1.02f, 1.0f, 0.14f},
    {"bild_an=1\nbild_farbe=0\nbild_leuchten=0\nbild_smaa=0\nbild_pruefbild=1\n", E, A, A, A, E, 0.35f, 3, 1.02f, 1.0f,
     0.14f},
    {"bild_an= 1 \t\nbild_smaa=00\n", E, E, E, E, A, 0.35f, 3, 1.02f, 1.0f, 0.14f},
    // Zahlen: Komma als Punkt, Grenzen, unlesbar, Rest nach der Zahl
    {"bild_schaerfe=0,5\n", A, E, E, E, A, 0.005f, 3, 1.02f, 1.0f, 0.14f},
    {"bild_schaerfe=150\n", A, E, E, E, A, 1.0f, 3, 1.02f, 1.0f, 0.14f},
    {"bild_schaerfe=abc\n", A, E, E, E, A, 0.35f, 3, 1.02f, 1.0f, 0.14f},
    {"bild_schaerfe=-3\n", A, E, E, E, A, 0.0f, 3, 1.02f, 1.0f, 0.14f},
    {"bild_schaerfe=12.5 %\n", A, E, E, E, A, 0.125f, 3, 1.02f, 1.0f, 0.14f},
    {"bild_verfahren=2.9\n", A, E, E, E, A, 0.35f, 2, 1.02f, 1.0f, 0.14f},
    {"bild_verfahren=-1\n", A, E, E, E, A, 0.35f, 0, 1.02f, 1.0f, 0.14f},
    {"bild_verfahren=7\n", A, E, E, E, A, 0.35f, 3, 1.02f, 1.0f, 0.14f},
    {"bild_verfahren=0x1\n", A, E, E, E, A, 0.35f, 1, 1.02f, 1.0f, 0.14f},
    {"bild_kontrast=0.1\nbild_saettigung=inf\nbild_leuchtstaerke=1e-3\n", A, E, E, E, A, 0.35f, 3, 0.5f, 2.0f, 0.001f},
    // jenseits des f32-Bereichs; eine negative Null wird zur Untergrenze 0
    {"bild_kontrast=1e300\nbild_saettigung=-1e300\nbild_leuchtstaerke=1e39\n", A, E, E, E, A, 0.35f, 3, 2.0f, 0.0f,
     1.0f},
    {"bild_schaerfe=-0\nbild_saettigung=-0.0\nbild_leuchtstaerke=-1e-50\n", A, E, E, E, A, 0.0f, 3, 1.02f, 0.0f, 0.0f},
    // "nan" liest sich als Zahl, faellt aber auf die Vorgabe zurueck
    {"bild_kontrast=nan\nbild_schaerfe=NAN\nbild_verfahren=nan(1)\n", A, E, E, E, A, 0.35f, 3, 1.02f, 1.0f, 0.14f},
    // der spaetere Schluessel gewinnt; Zeilen ohne "=" oder mit "=" vorn zaehlen nicht
    {"bild_an=1\nbild_an=0\n=bild_an=1\nbild_an\n", A, E, E, E, A, 0.35f, 3, 1.02f, 1.0f, 0.14f},
    // Kommentar und unbekannter bild_-Schluessel
    {";bild_an=1\nbild_unbekannt=1\n", A, E, E, E, A, 0.35f, 3, 1.02f, 1.0f, 0.14f},
    // Byte-Order-Mark vor dem ersten Schluessel: nicht erkannt
    {"\xEF\xBB\xBF" "bild_an=1\n", A, E, E, E, A, 0.35f, 3, 1.02f, 1.0f, 0.14f},
};

}  // namespace

TEST(Einstellungen, ZerlegenNachTabelle) {
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.inhalt);
        const Einstellungen e = einstellungen_zerlegen(f.inhalt);
        EXPECT_EQ(e.an, f.an);
        EXPECT_EQ(e.farbe, f.farbe);
        EXPECT_EQ(e.leuchten, f.leuchten);
        EXPECT_EQ(e.smaa, f.smaa);
        EXPECT_EQ(e.pruefbild, f.pruefbild);
        EXPECT_FLOAT_EQ(e.schaerfe, f.schaerfe);
        EXPECT_EQ(e.verfahren, f.verfahren);
        EXPECT_FLOAT_EQ(e.kontrast, f.kontrast);
        EXPECT_FLOAT_EQ(e.saettigung, f.saettigung);
        EXPECT_FLOAT_EQ(e.leuchtstaerke, f.leuchtstaerke);
        EXPECT_FALSE(std::signbit(e.schaerfe) || std::signbit(e.saettigung) || std::signbit(e.leuchtstaerke));
        // Feste Werte bleiben fest, was immer die Datei sagt.
        EXPECT_FLOAT_EQ(e.weisspunkt, 4.0f);
        EXPECT_FLOAT_EQ(e.rauschen, 0.3f);
    }
}
