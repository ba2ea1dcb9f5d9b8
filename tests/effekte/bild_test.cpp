// Der Konstantenpuffer Bild Byte fuer Byte, die Schalter und die Raten.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "effekte/bild.h"

namespace {

// Erwartetes Register als vier Gleitkommazahlen, in Bytes verglichen.
struct Register {
    int nummer;
    float x, y, z, w;
};

void pruefen(const Bild& b, const std::vector<Register>& erwartet, const char* fall) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&b);
    for (const Register& r : erwartet) {
        const float werte[4] = {r.x, r.y, r.z, r.w};
        EXPECT_EQ(0, std::memcmp(bytes + 16 * r.nummer, werte, 16)) << fall << ", Register " << r.nummer;
    }
}

Einstellungen vorgaben_an() {
    Einstellungen e;
    e.an = 1;
    return e;
}

TEST(Bild, RegisterFuerEinigeEinstellungen) {
    const Einstellungen vorgabe = vorgaben_an();

    Einstellungen alles_aus = vorgabe;
    alles_aus.farbe = 0;
    alles_aus.leuchten = 0;
    alles_aus.smaa = 0;
    alles_aus.schaerfe = 0.0f;

    Einstellungen pruefbild = vorgabe;
    pruefbild.pruefbild = 1;

    Einstellungen eigen = vorgabe;
    eigen.verfahren = 1;
    eigen.kontrast = 1.5f;
    eigen.saettigung = 0.25f;
    eigen.leuchtstaerke = 0.5f;
    eigen.schaerfe = 1.0f;

    const struct {
        const char* fall;
        Einstellungen e;
        int w, h;
        double zeit;
        std::vector<Register> register_;
    } faelle[] = {
        {"Vorgaben",
         vorgabe,
         1920,
         1080,
         12.5,
         {{0, 0.92f, 0.2f, 0.14f, 1.15f},
          {1, 0.14f, 0.85f, 1.15f, 1.0f},
          {2, 1.0f, 4.0f, 1.02f, 1.0f},
          {3, 0.0f, 0.0f, 0.0f, 0.3f},
          {4, 0.0f, 0.0f, 0.0f, 3.0f},
          {5, 1.0f, 1.0f, 1.0f, 12.5f},
          {6, 1.0f, 1.0f, 1.0f, 0.0f},
          {7, 1.0f / 1920.0f, 1.0f / 1080.0f, 1920.0f, 1080.0f},
          {8, 0.35f, 0.12f, 1.0f, 0.0f},
          {9, 1920.0f / 1080.0f, 0.0f, 0.0f, 0.0f}}},
        {"Alles aus",
         alles_aus,
         64,
         32,
         1234.25,
         {{1, 0.14f, 0.85f, 1.15f, 0.0f},
          {2, 1.0f, 4.0f, 1.0f, 1.0f},
          {3, 0.0f, 0.0f, 0.0f, 0.3f},
          {4, 0.0f, 0.0f, 0.0f, -1.0f},
          {5, 1.0f, 1.0f, 1.0f, 234.25f},
          {8, 0.0f, 0.12f, 0.0f, 0.0f},
          {9, 2.0f, 0.0f, 0.0f, 0.0f}}},
        {"Pruefbild schaltet alles ab",
         pruefbild,
         8,
         8,
         0.0,
         {{1, 0.14f, 0.85f, 1.15f, 0.0f},
          {2, 1.0f, 4.0f, 1.0f, 1.0f},
          {4, 0.0f, 0.0f, 0.0f, -1.0f},
          {8, 0.35f, 0.12f, 0.0f, 1.0f}}},
        {"Eigene Werte",
         eigen,
         800,
         450,
         2.0,
         {{0, 0.92f, 0.2f, 0.5f, 1.15f},
          {2, 1.0f, 4.0f, 1.5f, 0.25f},
          {4, 0.0f, 0.0f, 0.0f, 1.0f},
          {8, 1.0f, 0.12f, 1.0f, 0.0f},
          {9, 800.0f / 450.0f, 0.0f, 0.0f, 0.0f}}},
        {"Hoehe null",
         vorgabe,
         5,
         0,
         0.0,
         {{7, 0.2f, 0.0f, 5.0f, 0.0f}, {9, 1.0f, 0.0f, 0.0f, 0.0f}}},
    };
    for (const auto& f : faelle) pruefen(bild_fuellen(f.e, f.w, f.h, f.zeit), f.register_, f.fall);
}

TEST(Bild, SchalterUndPruefbild) {
    Einstellungen e = vorgaben_an();
    Schalter s = schalter_bestimmen(e);
    EXPECT_TRUE(s.farbe && s.leuchten && s.smaa && s.schaerfen);
    EXPECT_FALSE(s.pruefbild);

    e.schaerfe = 0.0f;
    EXPECT_FALSE(schalter_bestimmen(e).schaerfen);

    e.schaerfe = 1.0f;
    e.pruefbild = 1;
    s = schalter_bestimmen(e);
    EXPECT_TRUE(s.pruefbild);
    EXPECT_FALSE(s.farbe || s.leuchten || s.smaa || s.schaerfen);
}

TEST(Bild, AnpassungsrateUndUnschaerfeschritte) {
    Einstellungen e = vorgaben_an();
    EXPECT_EQ(1.0f, anpassungsrate(e, true, 0.016));
    EXPECT_FLOAT_EQ(static_cast<float>(1.0 - std::exp(-0.016 * 0.8)), anpassungsrate(e, false, 0.016));
    e.anpassung_tempo = 0.0f;  // zaehlt als 0.01 je Sekunde
    EXPECT_FLOAT_EQ(static_cast<float>(1.0 - std::exp(-1.0 * 0.01)), anpassungsrate(e, false, 1.0));

    e.leucht_radius = 0.6f;
    const float erwartet[] = {0.6f, 1.2f, 1.8f, 3.0f};
    for (int i = 0; i < unschaerfe_stufen; ++i) EXPECT_FLOAT_EQ(erwartet[i], unschaerfe_schritt(e, i));
    e.leucht_radius = 0.0f;  // nicht ueber 0: Radius 1
    EXPECT_FLOAT_EQ(5.0f, unschaerfe_schritt(e, 3));
}

}  // namespace
