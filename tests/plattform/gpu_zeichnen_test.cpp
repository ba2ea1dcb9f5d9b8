// Zeichnen nach den Regeln von Direct3D 11, auf beiden Plattformen mit denselben Programmen:
// unter Windows als HLSL-Text durch D3DCompile, im Ersatz als SPIR-V aus demselben Text.
// Geprueft wird, was Direct3D zusichert: Ursprung oben links, Punktmitten bei +0.5,
// Verwerfen der Rueckseite, Konstanten je Draw, Klemmen und Filtern, Formatumrechnung.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plattform/gpu.h"

using namespace plattform;

#if defined(KRANICH_PROBE_HLSL)
extern const unsigned char zeichnen_probe_hlsl[];
extern const unsigned long long zeichnen_probe_hlsl_groesse;
#else
#define KRANICH_SPIRV(name)                      \
    extern const unsigned char zeichnen_##name[];   \
    extern const unsigned long long zeichnen_##name##_groesse;
KRANICH_SPIRV(voll_vs)
KRANICH_SPIRV(gegen_vs)
KRANICH_SPIRV(uv_ps)
KRANICH_SPIRV(wert_ps)
KRANICH_SPIRV(abtasten_ps)
#endif

namespace {

enum class Programm { voll_vs, gegen_vs, uv_ps, wert_ps, abtasten_ps };

Shaderquelle probequelle(Programm p) {
    Shaderquelle q;
#if defined(KRANICH_PROBE_HLSL)
    q.hlsl = reinterpret_cast<const char*>(zeichnen_probe_hlsl);
    q.hlsl_laenge = static_cast<std::size_t>(zeichnen_probe_hlsl_groesse);
#define KRANICH_FALL(name) \
    case Programm::name: q.einstieg = #name; break;
#else
#define KRANICH_FALL(name)                                                  \
    case Programm::name:                                                    \
        q.einstieg = #name;                                                 \
        q.spirv = zeichnen_##name;                                             \
        q.spirv_groesse = static_cast<std::size_t>(zeichnen_##name##_groesse); \
        break;
#endif
    switch (p) {
        KRANICH_FALL(voll_vs)
        KRANICH_FALL(gegen_vs)
        KRANICH_FALL(uv_ps)
        KRANICH_FALL(wert_ps)
        KRANICH_FALL(abtasten_ps)
    }
#undef KRANICH_FALL
    q.name = q.einstieg;
    q.ziel = (p == Programm::voll_vs || p == Programm::gegen_vs) ? "vs_4_0" : "ps_4_0";
    return q;
}

float halb_zu_float(std::uint16_t h) {
    const int exponent = (h >> 10) & 0x1F, mantisse = h & 0x3FF;
    float wert = exponent == 0 ? std::ldexp(float(mantisse), -24) : std::ldexp(float(mantisse | 0x400), exponent - 25);
    return (h & 0x8000) ? -wert : wert;
}

std::uint32_t punktgroesse(std::uint32_t format) {
    switch (format) {
        case format_r16g16b16a16_float: return 8;
        case format_r8g8_unorm: return 2;
        case format_r8_unorm: return 1;
        default: return 4;
    }
}

class Zeichnen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(fabrik_anlegen(fabrik), s_ok);
        ASSERT_EQ(fabrik->adapter_aufzaehlen(0, adapter), s_ok);
        const std::uint32_t stufen[] = {stufe_11_0, stufe_10_1, stufe_10_0};
        ASSERT_EQ(geraet_anlegen(adapter.get(), anlegen_bgra, stufen, 3, geraet, stufe, kontext), s_ok);
        Pufferbeschreibung b;
        b.groesse = 16;
        b.bindung = bindung_konstanten;
        ASSERT_EQ(geraet->puffer_anlegen(b, nullptr, durchgang), s_ok);
    }

    Programmcode code(Programm p) {
        Programmcode c;
        std::string meldung;
        EXPECT_EQ(shader_uebersetzen(probequelle(p), c, meldung), s_ok) << meldung;
        return c;
    }
    Ref<Pixelprogramm> ps(Programm p) {
        Ref<Pixelprogramm> aus;
        EXPECT_EQ(geraet->pixelprogramm_anlegen(code(p), aus), s_ok);
        return aus;
    }

    Ref<Textur> textur(std::uint32_t b, std::uint32_t h, std::uint32_t format, const void* daten = nullptr,
                       std::uint32_t zeilenabstand = 0) {
        Texturbeschreibung t;
        t.breite = b;
        t.hoehe = h;
        t.format = format;
        t.bindung = bindung_renderziel | bindung_shaderquelle;
        Anfangsdaten a{daten, zeilenabstand, 0};
        Ref<Textur> aus;
        EXPECT_EQ(geraet->textur_anlegen(t, daten ? &a : nullptr, aus), s_ok);
        return aus;
    }
    Ref<Zielansicht> ziel(Textur* t) {
        Ref<Zielansicht> z;
        EXPECT_EQ(geraet->zielansicht_anlegen(t, z), s_ok);
        return z;
    }

    // Dicht gepackte Punkte, ueber eine Bereitstellungstextur gelesen.
    std::vector<std::uint8_t> lesen(Textur* t) {
        Texturbeschreibung b;
        t->beschreibung(b);
        b.nutzung = nutzung_bereitstellung;
        b.bindung = 0;
        b.cpu_zugriff = cpu_lesen;
        Ref<Textur> bereit;
        EXPECT_EQ(geraet->textur_anlegen(b, nullptr, bereit), s_ok);
        if (!bereit) return {};
        kontext->ressource_kopieren(bereit.get(), t);
        Abbildung a;
        EXPECT_EQ(kontext->abbilden(bereit.get(), 0, abbilden_lesen, 0, a), s_ok);
        if (!a.daten) return {};
        const std::size_t zeile = std::size_t(b.breite) * punktgroesse(b.format);
        std::vector<std::uint8_t> aus(zeile * b.hoehe);
        for (std::uint32_t y = 0; y < b.hoehe; ++y)
            std::memcpy(aus.data() + y * zeile, static_cast<const std::uint8_t*>(a.daten) + y * std::size_t(a.zeilenabstand),
                        zeile);
        kontext->abbildung_loesen(bereit.get(), 0);
        return aus;
    }

    // Zustand fuer Vollbild-Durchgaenge: Topologie, Vertexprogramm, b1, Ziel, Sichtbereich.
    void vorbereiten(Zielansicht* z, float breite, float hoehe, Programm vs = Programm::voll_vs) {
        kontext->zustand_loeschen();
        kontext->topologie_setzen(topologie_dreiecke);
        vertex = nullptr;
        EXPECT_EQ(geraet->vertexprogramm_anlegen(code(vs), vertex), s_ok);
        kontext->vertexprogramm_setzen(vertex.get());
        Puffer* p = durchgang.get();
        kontext->ps_konstanten_setzen(1, 1, &p);
        kontext->ziel_setzen(z);
        sichtbereich(0, breite, hoehe);
    }
    void sichtbereich(float x, float breite, float hoehe) {
        Sichtbereich s;
        s.x = x;
        s.breite = breite;
        s.hoehe = hoehe;
        kontext->sichtbereich_setzen(s);
    }
    void wechsel(float a, float b, float c, float d) {
        const float w[4] = {a, b, c, d};
        kontext->unterressource_schreiben(durchgang.get(), 0, nullptr, w, 0, 0);
    }

    Ref<Fabrik> fabrik;
    Ref<Adapter> adapter;
    Ref<Grafikgeraet> geraet;
    Ref<Grafikkontext> kontext;
    Ref<Puffer> durchgang;
    Ref<Vertexprogramm> vertex;
    std::uint32_t stufe = 0;
};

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
                f[k] = halb_zu_float(h);
            }
            SCOPED_TRACE(testing::Message() << "Punkt " << x << "," << y);
            EXPECT_NEAR(f[0], (x + 0.5f) / 4, 1e-3f);
            EXPECT_NEAR(f[1], (y + 0.5f) / 2, 1e-3f);
            EXPECT_NEAR(f[2], x + 0.5f, 1e-3f);  // SV_Position in Punkten
            EXPECT_NEAR(f[3], y + 0.5f, 1e-3f);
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
    constexpr int n = 6;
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
    Ref<Quellansicht> qa;
    ASSERT_EQ(geraet->quellansicht_anlegen(q.get(), qa), s_ok);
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
    }
}

}  // namespace
