#include "tests/gpu/hilfen.h"

#include <cmath>
#include <cstring>

extern const unsigned char probe_voll_vs[];
extern const unsigned long long probe_voll_vs_groesse;
extern const unsigned char probe_gegen_vs[];
extern const unsigned long long probe_gegen_vs_groesse;
extern const unsigned char probe_uv_ps[];
extern const unsigned long long probe_uv_ps_groesse;
extern const unsigned char probe_wert_ps[];
extern const unsigned long long probe_wert_ps_groesse;
extern const unsigned char probe_abtasten_ps[];
extern const unsigned long long probe_abtasten_ps_groesse;

using namespace plattform;

namespace probe {

Programmcode code(Programm p) {
    Shaderquelle q;
    switch (p) {
        case Programm::voll_vs: q.einstieg = "voll_vs"; q.spirv = probe_voll_vs; q.spirv_groesse = probe_voll_vs_groesse; break;
        case Programm::gegen_vs: q.einstieg = "gegen_vs"; q.spirv = probe_gegen_vs; q.spirv_groesse = probe_gegen_vs_groesse; break;
        case Programm::uv_ps: q.einstieg = "uv_ps"; q.spirv = probe_uv_ps; q.spirv_groesse = probe_uv_ps_groesse; break;
        case Programm::wert_ps: q.einstieg = "wert_ps"; q.spirv = probe_wert_ps; q.spirv_groesse = probe_wert_ps_groesse; break;
        case Programm::abtasten_ps: q.einstieg = "abtasten_ps"; q.spirv = probe_abtasten_ps; q.spirv_groesse = probe_abtasten_ps_groesse; break;
    }
    q.name = q.einstieg;
    q.ziel = (p == Programm::voll_vs || p == Programm::gegen_vs) ? "vs_4_0" : "ps_4_0";
    Programmcode c;
    std::string meldung;
    EXPECT_EQ(shader_uebersetzen(q, c, meldung), s_ok) << meldung;
    return c;
}

float halb_zu_float(std::uint16_t h) {
    const std::uint32_t vorzeichen = (h >> 15) & 1, exponent = (h >> 10) & 0x1F, mantisse = h & 0x3FF;
    float wert;
    if (exponent == 0)
        wert = std::ldexp(float(mantisse), -24);
    else if (exponent == 31)
        wert = mantisse ? NAN : INFINITY;
    else
        wert = std::ldexp(float(mantisse | 0x400), int(exponent) - 25);
    return vorzeichen ? -wert : wert;
}

void Gpu::SetUp() {
    ersatz::stoerungen_aufheben();
    ersatz::grafikangebot_zuruecksetzen();
    meldungen_vorher = ersatz::vulkan_pruefmeldungen();
    ASSERT_EQ(fabrik_anlegen(fabrik), s_ok);
    ASSERT_EQ(fabrik->adapter_aufzaehlen(0, adapter), s_ok) << "keine Vulkan-Karte";
    const std::uint32_t stufen[] = {stufe_11_1, stufe_11_0, stufe_10_1, stufe_10_0};
    ASSERT_EQ(geraet_anlegen(adapter.get(), anlegen_bgra, stufen, 4, geraet, stufe, kontext), s_ok);
    Pufferbeschreibung b;
    b.groesse = 16;
    b.bindung = bindung_konstanten;
    ASSERT_EQ(geraet->puffer_anlegen(b, nullptr, durchgang), s_ok);
}

void Gpu::TearDown() {
    durchgang = nullptr;
    kontext = nullptr;
    geraet = nullptr;
    adapter = nullptr;
    fabrik = nullptr;
    ersatz::stoerungen_aufheben();
    ersatz::grafikangebot_zuruecksetzen();
    EXPECT_EQ(ersatz::vulkan_pruefmeldungen(), meldungen_vorher) << "Meldungen der Vulkan-Pruefschichten";
}

Ref<Textur> Gpu::textur(std::uint32_t b, std::uint32_t h, std::uint32_t format, const void* daten,
                        std::uint32_t zeilenabstand) {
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

Ref<Zielansicht> Gpu::ziel(Textur* t) {
    Ref<Zielansicht> z;
    EXPECT_EQ(geraet->zielansicht_anlegen(t, z), s_ok);
    return z;
}

Ref<Quellansicht> Gpu::quelle(Textur* t) {
    Ref<Quellansicht> q;
    EXPECT_EQ(geraet->quellansicht_anlegen(t, q), s_ok);
    return q;
}

Ref<Vertexprogramm> Gpu::vs(Programm p) {
    Ref<Vertexprogramm> v;
    EXPECT_EQ(geraet->vertexprogramm_anlegen(code(p), v), s_ok);
    return v;
}

Ref<Pixelprogramm> Gpu::ps(Programm p) {
    Ref<Pixelprogramm> v;
    EXPECT_EQ(geraet->pixelprogramm_anlegen(code(p), v), s_ok);
    return v;
}

std::vector<std::uint8_t> Gpu::lesen(Textur* t) {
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
    std::uint32_t bpp = 4;
    switch (b.format) {
        case format_r16g16b16a16_float: bpp = 8; break;
        case format_r8g8_unorm: bpp = 2; break;
        case format_r8_unorm: bpp = 1; break;
        default: break;
    }
    std::vector<std::uint8_t> aus(std::size_t(b.breite) * bpp * b.hoehe);
    for (std::uint32_t y = 0; y < b.hoehe; ++y)
        std::memcpy(aus.data() + std::size_t(y) * b.breite * bpp,
                    static_cast<const std::uint8_t*>(a.daten) + std::size_t(y) * a.zeilenabstand, b.breite * bpp);
    kontext->abbildung_loesen(bereit.get(), 0);
    return aus;
}

void Gpu::durchgang_vorbereiten(Zielansicht* z, float breite, float hoehe, Programm vs_art) {
    kontext->zustand_loeschen();
    kontext->topologie_setzen(topologie_dreiecke);
    auto v = vs(vs_art);
    kontext->vertexprogramm_setzen(v.get());
    Puffer* p = durchgang.get();
    kontext->ps_konstanten_setzen(1, 1, &p);
    Sichtbereich s;
    s.breite = breite;
    s.hoehe = hoehe;
    kontext->sichtbereich_setzen(s);
    kontext->ziel_setzen(z);
}

}  // namespace probe
