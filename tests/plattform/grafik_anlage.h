// Ein Grafikgeraet fuer die Tests der Ueberlagerung auf beiden Plattformen, und der Vergleich
// von Schirmfarben mit der Toleranz, die das Zusammensetzen des Schirms braucht.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "plattform/gpu.h"

namespace hilfe {

struct Grafik {
    plattform::Ref<plattform::Grafikgeraet> geraet;
    plattform::Ref<plattform::Grafikkontext> kontext;
    plattform::Ref<plattform::Fabrik2> fabrik;
};

inline bool grafik_anlegen(Grafik& g) {
    using namespace plattform;
    Ref<Fabrik> fabrik;
    Ref<Adapter> adapter;
    std::uint32_t stufe = 0;
    const std::uint32_t stufen[] = {stufe_11_0, stufe_10_1, stufe_10_0};
    return gelungen(fabrik_anlegen(fabrik)) && gelungen(fabrik->als_fabrik2(g.fabrik)) &&
           gelungen(fabrik->adapter_aufzaehlen(0, adapter)) &&
           gelungen(geraet_anlegen(adapter.get(), anlegen_bgra, stufen, 3, g.geraet, stufe, g.kontext));
}

// Zwei Farben 0x00RRGGBB, die sich je Kanal um hoechstens 3 unterscheiden.
inline bool nah(std::uint32_t a, std::uint32_t b) {
    for (int k = 0; k < 24; k += 8) {
        const int x = static_cast<int>(a >> k & 0xFF), y = static_cast<int>(b >> k & 0xFF);
        if (std::abs(x - y) > 3) return false;
    }
    return true;
}

}  // namespace hilfe
