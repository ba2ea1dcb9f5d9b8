#include "effekte/programme.h"

// Die Bytefelder erzeugt der Bau (kranich_einbetten): je Programm eines, dazu die Tabellen.
#define KRANICH_FELD(symbol)                  \
    extern const unsigned char symbol[];      \
    extern const unsigned long long symbol##_groesse;

#if defined(KRANICH_SHADER_HLSL)
#define KRANICH_PROGRAMM(name, ziel) KRANICH_FELD(shader_##name##_hlsl)
#define KRANICH_QUELLE(name, ziel)                                                                     \
    plattform::Shaderquelle{#name, reinterpret_cast<const char*>(shader_##name##_hlsl),                \
                            static_cast<std::size_t>(shader_##name##_hlsl_groesse), "haupt", ziel, nullptr, 0}
#elif defined(KRANICH_SHADER_SPIRV)
#define KRANICH_PROGRAMM(name, ziel) KRANICH_FELD(shader_##name##_spirv)
#define KRANICH_QUELLE(name, ziel)                                       \
    plattform::Shaderquelle{#name, "", 0, "haupt", ziel, shader_##name##_spirv, \
                            static_cast<std::size_t>(shader_##name##_spirv_groesse)}
#else
#error "Shaderform nicht festgelegt (KRANICH_SHADER_HLSL oder KRANICH_SHADER_SPIRV)"
#endif

#define KRANICH_ALLE(X)              \
    X(voll_vs, "vs_4_0")             \
    X(leucht_start, "ps_4_0")        \
    X(mittel, "ps_4_0")              \
    X(anpassung, "ps_4_0")           \
    X(hellpass, "ps_4_0")            \
    X(weichzeichnen, "ps_4_0")       \
    X(zusammen, "ps_4_0")            \
    X(schaerfen, "ps_4_0")           \
    X(kanten, "ps_4_0")              \
    X(gewichte, "ps_4_0")            \
    X(nachbarn, "ps_4_0")

KRANICH_ALLE(KRANICH_PROGRAMM)
KRANICH_FELD(smaa_flaeche)
KRANICH_FELD(smaa_suche)

namespace {

#define KRANICH_EINTRAG(name, ziel) KRANICH_QUELLE(name, ziel),
// Reihenfolge wie enum Programm.
const plattform::Shaderquelle quellen[programm_anzahl] = {KRANICH_ALLE(KRANICH_EINTRAG)};

}  // namespace

const plattform::Shaderquelle& programm_quelle(Programm p) { return quellen[static_cast<int>(p)]; }

Tabellendaten smaa_flaechentabelle() { return {smaa_flaeche, static_cast<std::size_t>(smaa_flaeche_groesse)}; }
Tabellendaten smaa_suchtabelle() { return {smaa_suche, static_cast<std::size_t>(smaa_suche_groesse)}; }
