// Die Probeprogramme der Zeichenregeln je Plattform (unter Windows der eingebettete Text
// von zeichnen_probe.hlsl fuer D3DCompile, im Ersatz das beim Bauen uebersetzte SPIR-V)
// und der Zeichentest mit ihnen.
#include <string>

#include "tests/plattform/gpu_hilfen.h"

using namespace plattform;

#if defined(KRANICH_PROBE_HLSL)
extern const unsigned char zeichnen_probe_hlsl[];
extern const unsigned long long zeichnen_probe_hlsl_groesse;
#else
#define KRANICH_SPIRV(name)                       \
    extern const unsigned char zeichnen_##name[]; \
    extern const unsigned long long zeichnen_##name##_groesse;
KRANICH_SPIRV(voll_vs)
KRANICH_SPIRV(gegen_vs)
KRANICH_SPIRV(uv_ps)
KRANICH_SPIRV(wert_ps)
KRANICH_SPIRV(abtasten_ps)
#undef KRANICH_SPIRV
#endif

namespace gpu_probe {

Shaderquelle probequelle(Programm p) {
    Shaderquelle q;
#if defined(KRANICH_PROBE_HLSL)
    q.hlsl = reinterpret_cast<const char*>(zeichnen_probe_hlsl);
    q.hlsl_laenge = static_cast<std::size_t>(zeichnen_probe_hlsl_groesse);
#define KRANICH_FALL(name) \
    case Programm::name: q.einstieg = #name; break;
#else
#define KRANICH_FALL(name)                                                     \
    case Programm::name:                                                       \
        q.einstieg = #name;                                                    \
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

void Zeichentest::SetUp() {
    Geraetetest::SetUp();
    if (HasFatalFailure()) return;
    Pufferbeschreibung b;
    b.groesse = 16;
    b.bindung = bindung_konstanten;
    ASSERT_EQ(geraet->puffer_anlegen(b, nullptr, durchgang), s_ok);
}

void Zeichentest::freigeben() {
    vertex = nullptr;
    durchgang = nullptr;
    Geraetetest::freigeben();
}

Programmcode Zeichentest::code(const Shaderquelle& q) {
    Programmcode c;
    std::string meldung;
    EXPECT_EQ(shader_uebersetzen(q, c, meldung), s_ok) << q.name << ": " << meldung;
    return c;
}

Ref<Vertexprogramm> Zeichentest::vs(Programm p) {
    Ref<Vertexprogramm> aus;
    EXPECT_EQ(geraet->vertexprogramm_anlegen(code(probequelle(p)), aus), s_ok);
    return aus;
}

Ref<Pixelprogramm> Zeichentest::ps(Programm p) { return ps(probequelle(p)); }

Ref<Pixelprogramm> Zeichentest::ps(const Shaderquelle& q) {
    Ref<Pixelprogramm> aus;
    EXPECT_EQ(geraet->pixelprogramm_anlegen(code(q), aus), s_ok);
    return aus;
}

void Zeichentest::vorbereiten(Zielansicht* z, float breite, float hoehe, Programm vs_art) {
    kontext->zustand_loeschen();
    kontext->topologie_setzen(topologie_dreiecke);
    vertex = vs(vs_art);
    kontext->vertexprogramm_setzen(vertex.get());
    Puffer* p = durchgang.get();
    kontext->ps_konstanten_setzen(1, 1, &p);
    kontext->ziel_setzen(z);
    sichtbereich(0, breite, hoehe);
}

void Zeichentest::sichtbereich(float x, float breite, float hoehe) {
    Sichtbereich s;
    s.x = x;
    s.breite = breite;
    s.hoehe = hoehe;
    kontext->sichtbereich_setzen(s);
}

void Zeichentest::wechsel(float a, float b, float c, float d) {
    const float w[4] = {a, b, c, d};
    kontext->unterressource_schreiben(durchgang.get(), 0, nullptr, w, 0, 0);
}

}  // namespace gpu_probe
