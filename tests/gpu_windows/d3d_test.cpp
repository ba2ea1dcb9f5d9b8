// Die Grafikschicht auf DXGI und Direct3D 11, was nur Windows hat: HLSL-Uebersetzung mit
// D3DCompile und ein Zeichnen mit selbst uebersetzten Programmen ueber alle Setz-Aufrufe.
// Die Programme bleiben bei dem HLSL, das auch Wines Uebersetzer kennt (kein ?:, keine
// Aufrufe eigener Funktionen, kein discard).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plattform/gpu.h"
#include "tests/plattform/gpu_hilfen.h"

using namespace plattform;

namespace {

// Liest t1 mit s1 an der Punktmitte, skaliert mit b1; vertauscht Rot und Blau.
constexpr char tausch_ps[] = R"(
cbuffer Durchgang : register(b1) { float4 g_wechsel; };
Texture2D t_bild : register(t1);
SamplerState s_punkt : register(s1);
float4 haupt(float4 lage : SV_Position) : SV_Target
{
    float4 c = t_bild.Sample(s_punkt, lage.xy * g_wechsel.xy);
    return float4(c.b, c.g, c.r, g_wechsel.z);
}
)";

Shaderquelle hlsl_quelle(const char* name, const char* text, std::size_t laenge, const char* ziel,
                         const char* einstieg = "haupt") {
    Shaderquelle q;
    q.name = name;
    q.hlsl = text;
    q.hlsl_laenge = laenge;
    q.einstieg = einstieg;
    q.ziel = ziel;
    return q;
}

class D3d : public gpu_probe::Geraetetest {
protected:
    // Das Vollbild-Dreieck der Probeprogramme, als Text fuer D3DCompile.
    static Shaderquelle voll_vs() { return gpu_probe::probequelle(gpu_probe::Programm::voll_vs); }
};

TEST_F(D3d, GeraetNimmtEineStufeDerListeUndKenntBeideZusatzschnittstellen) {
    EXPECT_TRUE(stufe == stufe_11_1 || stufe == stufe_11_0 || stufe == stufe_10_1 || stufe == stufe_10_0) << stufe;
    Ref<Mehrfadenschutz> schutz;
    ASSERT_EQ(geraet->mehrfadenschutz_abfragen(schutz), s_ok);
    schutz->schutz_setzen(true);
    Ref<Dxgigeraet> dxgi;
    ASSERT_EQ(geraet->dxgigeraet_abfragen(dxgi), s_ok);
    EXPECT_EQ(dxgi->hoechste_bildlatenz_setzen(1), s_ok);
    EXPECT_EQ(geraet->entfernungsgrund(), s_ok);
    // Ohne Stufenliste waehlt Direct3D selbst; mit einer Liste nur aus ihr.
    const std::uint32_t nur_10[] = {stufe_10_0};
    Ref<Grafikgeraet> g;
    Ref<Grafikkontext> k;
    std::uint32_t s = 0;
    ASSERT_EQ(geraet_anlegen(adapter.get(), anlegen_bgra, nur_10, 1, g, s, k), s_ok);
    EXPECT_EQ(s, stufe_10_0);
    EXPECT_TRUE(k);
}

TEST_F(D3d, UebersetzterCodeIstDxbcUndWirdZumProgramm) {
    Programmcode vs, ps;
    std::string meldung;
    ASSERT_EQ(shader_uebersetzen(voll_vs(), vs, meldung), s_ok)
        << meldung;
    ASSERT_EQ(shader_uebersetzen(hlsl_quelle("tausch_ps", tausch_ps, sizeof tausch_ps - 1, "ps_4_0"), ps, meldung),
              s_ok)
        << meldung;
    ASSERT_GE(vs.bytes.size(), 4u);
    EXPECT_EQ(std::string(vs.bytes.begin(), vs.bytes.begin() + 4), "DXBC");
    EXPECT_EQ(vs.einstieg, "voll_vs");
    Ref<Vertexprogramm> v;
    Ref<Pixelprogramm> p;
    EXPECT_EQ(geraet->vertexprogramm_anlegen(vs, v), s_ok);
    EXPECT_EQ(geraet->pixelprogramm_anlegen(ps, p), s_ok);
    // Vertexcode ist kein Pixelprogramm.
    Ref<Pixelprogramm> falsch;
    EXPECT_LT(geraet->pixelprogramm_anlegen(vs, falsch), 0);
    EXPECT_FALSE(falsch);
}

TEST_F(D3d, UebersetzungsfehlerLiefertCodeUndMeldungMitDemNamen) {
    static constexpr char kaputt[] = "float4 haupt() : SV_Target { return undefiniert; }\n";
    struct Fall {
        const char* text;
        std::size_t laenge;
        const char* einstieg;
        const char* ziel;
    } faelle[] = {
        {kaputt, sizeof kaputt - 1, "haupt", "ps_4_0"},
        {tausch_ps, sizeof tausch_ps - 1, "gibt_es_nicht", "ps_4_0"},
        {tausch_ps, sizeof tausch_ps - 1, "haupt", "xs_9_9"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.einstieg) + " " + f.ziel);
        Programmcode code;
        std::string meldung;
        EXPECT_LT(shader_uebersetzen(hlsl_quelle("probe_kaputt", f.text, f.laenge, f.ziel, f.einstieg), code, meldung),
                  0);
        EXPECT_TRUE(code.bytes.empty());
        EXPECT_FALSE(meldung.empty());
    }
    Programmcode code;
    std::string meldung;
    shader_uebersetzen(hlsl_quelle("probe_kaputt", kaputt, sizeof kaputt - 1, "ps_4_0"), code, meldung);
    EXPECT_NE(meldung.find("probe_kaputt"), std::string::npos) << meldung;
}

// Auch ein gelungenes Uebersetzen bringt die Warnungen des Uebersetzers mit: hier schneidet
// die Zuweisung einen float4 still auf float2 ab.
TEST_F(D3d, WarnungenKommenAuchBeimGelingen) {
    static constexpr char abgeschnitten[] =
        "float4 haupt(float4 lage : SV_Position) : SV_Target\n"
        "{\n"
        "    float2 xy = lage;\n"
        "    return float4(xy, 0.0, 1.0);\n"
        "}\n";
    Programmcode code;
    std::string meldung;
    ASSERT_EQ(shader_uebersetzen(hlsl_quelle("probe_warnung", abgeschnitten, sizeof abgeschnitten - 1, "ps_4_0"), code,
                                 meldung),
              s_ok)
        << meldung;
    EXPECT_FALSE(code.bytes.empty());
    EXPECT_NE(meldung.find("probe_warnung"), std::string::npos) << meldung;
}

// Alle Setz-Aufrufe mit Plaetzen ab 1: Konstanten b1, Abtaster s1, Quelle t1, dazu Ziel und
// Sichtbereich; das Bild kommt mit vertauschtem Rot und Blau und dem Alpha aus b1 an.
TEST_F(D3d, ZeichnenLiestKonstantenAbtasterUndQuelleAusIhrenPlaetzen) {
    Programmcode vs, ps;
    std::string meldung;
    ASSERT_EQ(shader_uebersetzen(voll_vs(), vs, meldung), s_ok);
    ASSERT_EQ(shader_uebersetzen(hlsl_quelle("tausch_ps", tausch_ps, sizeof tausch_ps - 1, "ps_4_0"), ps, meldung),
              s_ok);
    Ref<Vertexprogramm> v;
    Ref<Pixelprogramm> p;
    ASSERT_EQ(geraet->vertexprogramm_anlegen(vs, v), s_ok);
    ASSERT_EQ(geraet->pixelprogramm_anlegen(ps, p), s_ok);

    std::uint8_t bild[4 * 2 * 4];
    for (int i = 0; i < 32; ++i) bild[i] = std::uint8_t(8 * i + 3);
    auto q = textur(4, 2, format_r8g8b8a8_unorm, bild, 16, bindung_shaderquelle);
    Ref<Quellansicht> qa;
    ASSERT_EQ(geraet->quellansicht_anlegen(q.get(), qa), s_ok);
    auto t = textur(4, 2, format_r8g8b8a8_unorm, nullptr, 0, bindung_renderziel);
    Ref<Zielansicht> z;
    ASSERT_EQ(geraet->zielansicht_anlegen(t.get(), z), s_ok);
    Pufferbeschreibung pb;
    pb.groesse = 16;
    pb.bindung = bindung_konstanten;
    Ref<Puffer> b1;
    ASSERT_EQ(geraet->puffer_anlegen(pb, nullptr, b1), s_ok);
    const float wechsel[4] = {1.0f / 4, 1.0f / 2, 0.5f, 0};
    kontext->unterressource_schreiben(b1.get(), 0, nullptr, wechsel, 0, 0);
    Abtasterbeschreibung ab;
    Ref<Abtaster> punkt;
    ASSERT_EQ(geraet->abtaster_anlegen(ab, punkt), s_ok);

    const float rot[4] = {1, 0, 0, 1};
    kontext->ziel_leeren(z.get(), rot);
    kontext->zustand_loeschen();
    kontext->topologie_setzen(topologie_dreiecke);
    kontext->vertexprogramm_setzen(v.get());
    kontext->pixelprogramm_setzen(p.get());
    Puffer* pf = b1.get();
    kontext->ps_konstanten_setzen(1, 1, &pf);
    Abtaster* af = punkt.get();
    kontext->ps_abtaster_setzen(1, 1, &af);
    Quellansicht* qf = qa.get();
    kontext->ps_quellen_setzen(1, 1, &qf);
    kontext->ziel_setzen(z.get());
    Sichtbereich s;
    s.breite = 4;
    s.hoehe = 2;
    kontext->sichtbereich_setzen(s);
    kontext->zeichnen(3, 0);
    kontext->ziel_setzen(nullptr);
    Quellansicht* leer = nullptr;
    kontext->ps_quellen_setzen(1, 1, &leer);

    const auto px = lesen(t.get());
    ASSERT_EQ(px.size(), 32u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(px[i * 4 + 0], bild[i * 4 + 2]) << i;
        EXPECT_EQ(px[i * 4 + 1], bild[i * 4 + 1]) << i;
        EXPECT_EQ(px[i * 4 + 2], bild[i * 4 + 0]) << i;
        EXPECT_EQ(px[i * 4 + 3], 128) << i;
    }
}

}  // namespace
