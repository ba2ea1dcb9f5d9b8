// Zeichnen nach den Regeln von Direct3D 11, auf beiden Plattformen mit denselben Programmen:
// unter Windows als HLSL-Text durch D3DCompile, im Ersatz als SPIR-V aus demselben Text.
// Geprueft wird, was Direct3D zusichert: Ursprung oben links, Punktmitten bei +0.5,
// Verwerfen der Rueckseite, Konstanten je Draw, Klemmen und Filtern, Formatumrechnung.
#include <cstring>
#include <vector>

#include "tests/plattform/gpu_hilfen.h"

using namespace plattform;
using gpu_probe::Programm;

namespace {

class Zeichnen : public gpu_probe::Zeichentest {};

TEST_F(Zeichnen, UrsprungObenLinksUndPunktmittenBeiEinhalb) {
    auto t = textur(4, 2, format_r16g16b16a16_float);
    auto z = ziel(t.get());
    vorbereiten(z.get(), 4, 2);
    auto p = ps(Programm::uv_ps);
    kontext->pixelprogramm_setzen(p.get());
    kontext->zeichnen(3, 0);
    const auto roh = lesen(t.get());
    ASSERT_EQ(roh.size(), 4u * 2 * 8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            float f[4];
            for (int k = 0; k < 4; ++k) {
                std::uint16_t h;
                std::memcpy(&h, &roh[((y * 4 + x) * 4 + k) * 2], 2);
                f[k] = gpu_probe::halb_zu_float(h);
            }
            SCOPED_TRACE(testing::Message() << "Punkt " << x << "," << y);
            // Alle Werte sind in Halbgenauigkeit genau darstellbar.
            EXPECT_FLOAT_EQ(f[0], (x + 0.5f) / 4);
            EXPECT_FLOAT_EQ(f[1], (y + 0.5f) / 2);
            EXPECT_FLOAT_EQ(f[2], x + 0.5f);  // SV_Position in Punkten
            EXPECT_FLOAT_EQ(f[3], y + 0.5f);
        }
}

TEST_F(Zeichnen, DreieckGegenDenUhrzeigersinnZeichnetNichts) {
    auto t = textur(2, 2, format_r8g8b8a8_unorm);
    auto z = ziel(t.get());
    const float grau[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    kontext->ziel_leeren(z.get(), grau);
    vorbereiten(z.get(), 2, 2, Programm::gegen_vs);
    auto p = ps(Programm::wert_ps);
    kontext->pixelprogramm_setzen(p.get());
    wechsel(1, 0, 0, 1);
    kontext->zeichnen(3, 0);
    for (std::uint8_t b : lesen(t.get())) EXPECT_EQ(b, 128);
}

// Der Puffer wird vor jedem Draw neu geschrieben; jeder Draw sieht seinen eigenen Wert.
TEST_F(Zeichnen, KonstantenGeltenJeDrawInAufrufreihenfolge) {
    constexpr int n = 8;
    auto t = textur(n, 1, format_r8g8b8a8_unorm);
    auto z = ziel(t.get());
    vorbereiten(z.get(), 1, 1);
    auto p = ps(Programm::wert_ps);
    kontext->pixelprogramm_setzen(p.get());
    for (int i = 0; i < n; ++i) {
        wechsel(i / 255.0f, (3 * i) / 255.0f, 1, 1);
        sichtbereich(float(i), 1, 1);
        kontext->zeichnen(3, 0);
    }
    const auto px = lesen(t.get());
    ASSERT_EQ(px.size(), std::size_t(n) * 4);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(px[i * 4 + 0], i) << i;
        EXPECT_EQ(px[i * 4 + 1], 3 * i) << i;
        EXPECT_EQ(px[i * 4 + 2], 255) << i;
    }
}

TEST_F(Zeichnen, AbtastenKlemmtUndFiltertZwischenPunktmitten) {
    const std::uint8_t daten[8] = {200, 0, 0, 255, 0, 100, 0, 255};  // links rot, rechts gruen
    auto q = textur(2, 1, format_r8g8b8a8_unorm, daten, 8);
    auto qa = quelle(q.get());
    ASSERT_TRUE(qa);
    Abtasterbeschreibung lin, punkt;
    lin.filter = filter_linear_mip_punkt;
    punkt.filter = filter_punkt;
    Ref<Abtaster> a[2];
    ASSERT_EQ(geraet->abtaster_anlegen(lin, a[0]), s_ok);
    ASSERT_EQ(geraet->abtaster_anlegen(punkt, a[1]), s_ok);
    struct Fall {
        float u, punktweise;
        int rot, gruen;
    } const faelle[] = {
        {-3.0f, 1, 200, 0}, {5.0f, 1, 0, 100},  {-3.0f, 0, 200, 0}, {5.0f, 0, 0, 100},
        {0.25f, 0, 200, 0}, {0.75f, 0, 0, 100}, {0.5f, 0, 100, 50}, {0.49f, 1, 200, 0},
    };
    constexpr int n = sizeof faelle / sizeof faelle[0];
    auto t = textur(n, 1, format_r8g8b8a8_unorm);
    auto z = ziel(t.get());
    vorbereiten(z.get(), 1, 1);
    auto p = ps(Programm::abtasten_ps);
    kontext->pixelprogramm_setzen(p.get());
    Abtaster* ar[2] = {a[0].get(), a[1].get()};
    kontext->ps_abtaster_setzen(0, 2, ar);
    Quellansicht* qr = qa.get();
    kontext->ps_quellen_setzen(0, 1, &qr);
    for (int i = 0; i < n; ++i) {
        wechsel(faelle[i].u, 0.5f, faelle[i].punktweise, 0);
        sichtbereich(float(i), 1, 1);
        kontext->zeichnen(3, 0);
    }
    const auto px = lesen(t.get());
    ASSERT_EQ(px.size(), std::size_t(n) * 4);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << "u=" << faelle[i].u << " punktweise=" << faelle[i].punktweise);
        EXPECT_NEAR(px[i * 4 + 0], faelle[i].rot, 1);
        EXPECT_NEAR(px[i * 4 + 1], faelle[i].gruen, 1);
    }
}

// (0.25, 0.5, 0.75, 1) in jedes Format der Effektkette: die Bytes zeigen Umrechnung und
// Reihenfolge (BGRA: Blau zuerst; unorm rundet zur naechsten Stufe).
TEST_F(Zeichnen, JedesFormatNimmtDenWertInSeinerByteFolge) {
    const float v[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::vector<std::uint8_t> r32(4);
    std::memcpy(r32.data(), &v[0], 4);
    const struct Fall {
        std::uint32_t format;
        std::vector<std::uint8_t> erwartet;
    } faelle[] = {
        {format_b8g8r8a8_unorm, {191, 128, 64, 255}},
        {format_r8g8b8a8_unorm, {64, 128, 191, 255}},
        {format_r8g8_unorm, {64, 128}},
        {format_r8_unorm, {64}},
        {format_r16g16b16a16_float, {0x00, 0x34, 0x00, 0x38, 0x00, 0x3A, 0x00, 0x3C}},
        {format_r32_float, r32},
    };
    auto p = ps(Programm::wert_ps);
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.format);
        auto t = textur(1, 1, f.format);
        auto z = ziel(t.get());
        vorbereiten(z.get(), 1, 1);
        kontext->pixelprogramm_setzen(p.get());
        wechsel(v[0], v[1], v[2], v[3]);
        kontext->zeichnen(3, 0);
        EXPECT_EQ(lesen(t.get()), f.erwartet);
        // Hin und zurueck ueber Anfangsdaten: die Bytes bleiben unveraendert.
        auto u = textur(1, 1, f.format, f.erwartet.data(), std::uint32_t(f.erwartet.size()));
        EXPECT_EQ(lesen(u.get()), f.erwartet);
    }
}

}  // namespace
