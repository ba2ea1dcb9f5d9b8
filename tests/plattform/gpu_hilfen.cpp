#include "tests/plattform/gpu_hilfen.h"

#include <cmath>
#include <cstring>

using namespace plattform;

namespace gpu_probe {

float halb_zu_float(std::uint16_t h) {
    const std::uint32_t exponent = (h >> 10) & 0x1F, mantisse = h & 0x3FF;
    float wert;
    if (exponent == 0)
        wert = std::ldexp(float(mantisse), -24);
    else if (exponent == 31)
        wert = mantisse ? NAN : INFINITY;
    else
        wert = std::ldexp(float(mantisse | 0x400), int(exponent) - 25);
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

void Geraetetest::SetUp() {
    ASSERT_EQ(fabrik_anlegen(fabrik), s_ok);
    ASSERT_TRUE(fabrik);
    ASSERT_EQ(fabrik->adapter_aufzaehlen(0, adapter), s_ok);
    const std::uint32_t stufen[] = {stufe_11_1, stufe_11_0, stufe_10_1, stufe_10_0};
    Ergebnis e = geraet_anlegen(adapter.get(), anlegen_bgra, stufen, 4, geraet, stufe, kontext);
    if (e == e_invalidarg) e = geraet_anlegen(adapter.get(), anlegen_bgra, stufen + 1, 3, geraet, stufe, kontext);
    ASSERT_EQ(e, s_ok);
    ASSERT_TRUE(geraet);
    ASSERT_TRUE(kontext);
}

void Geraetetest::freigeben() {
    kontext = nullptr;
    geraet = nullptr;
    adapter = nullptr;
    fabrik = nullptr;
}

Ref<Textur> Geraetetest::textur(std::uint32_t b, std::uint32_t h, std::uint32_t format, const void* daten,
                                std::uint32_t zeilenabstand, std::uint32_t bindung, std::uint32_t nutzung) {
    Texturbeschreibung t;
    t.breite = b;
    t.hoehe = h;
    t.format = format;
    t.nutzung = nutzung;
    t.bindung = bindung;
    Anfangsdaten a{daten, zeilenabstand, 0};
    Ref<Textur> aus;
    EXPECT_EQ(geraet->textur_anlegen(t, daten ? &a : nullptr, aus), s_ok);
    return aus;
}

Ref<Zielansicht> Geraetetest::ziel(Textur* t) {
    Ref<Zielansicht> z;
    EXPECT_EQ(geraet->zielansicht_anlegen(t, z), s_ok);
    return z;
}

Ref<Quellansicht> Geraetetest::quelle(Textur* t) {
    Ref<Quellansicht> q;
    EXPECT_EQ(geraet->quellansicht_anlegen(t, q), s_ok);
    return q;
}

std::vector<std::uint8_t> textur_lesen(Grafikgeraet& geraet, Grafikkontext& kontext, Textur& t) {
    Texturbeschreibung b;
    t.beschreibung(b);
    b.nutzung = nutzung_bereitstellung;
    b.bindung = 0;
    b.cpu_zugriff = cpu_lesen;
    b.sonstiges = 0;
    Ref<Textur> bereit;
    EXPECT_EQ(geraet.textur_anlegen(b, nullptr, bereit), s_ok);
    if (!bereit) return {};
    kontext.ressource_kopieren(bereit.get(), &t);
    Abbildung a;
    EXPECT_EQ(kontext.abbilden(bereit.get(), 0, abbilden_lesen, 0, a), s_ok);
    if (!a.daten) return {};
    const std::size_t zeile = std::size_t(b.breite) * punktgroesse(b.format);
    EXPECT_GE(a.zeilenabstand, zeile);
    std::vector<std::uint8_t> aus(zeile * b.hoehe);
    for (std::uint32_t y = 0; y < b.hoehe; ++y)
        std::memcpy(aus.data() + y * zeile, static_cast<const std::uint8_t*>(a.daten) + y * std::size_t(a.zeilenabstand),
                    zeile);
    kontext.abbildung_loesen(bereit.get(), 0);
    return aus;
}

Punkte punkte_lesen(Grafikgeraet& geraet, Grafikkontext& kontext, Textur& t) {
    Texturbeschreibung b;
    t.beschreibung(b);
    const std::vector<std::uint8_t> bytes = textur_lesen(geraet, kontext, t);
    Punkte p;
    if (bytes.size() != std::size_t(b.breite) * b.hoehe * 4) return p;
    p.breite = b.breite;
    p.hoehe = b.hoehe;
    p.werte.resize(std::size_t(b.breite) * b.hoehe);
    for (std::size_t i = 0; i < p.werte.size(); ++i) {
        std::uint32_t w;
        std::memcpy(&w, bytes.data() + 4 * i, 4);
        p.werte[i] = w & 0x00FFFFFFu;
    }
    return p;
}

std::vector<std::uint8_t> Geraetetest::lesen(Textur* t) { return textur_lesen(*geraet, *kontext, *t); }

}  // namespace gpu_probe
