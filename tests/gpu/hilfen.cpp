#include "tests/gpu/hilfen.h"

extern const unsigned char ersatz_verwerfen_ps[];
extern const unsigned long long ersatz_verwerfen_ps_groesse;

using namespace plattform;

namespace probe {

void Gpu::SetUp() {
    ersatz::stoerungen_aufheben();
    ersatz::grafikangebot_zuruecksetzen();
    meldungen_vorher = ersatz::vulkan_pruefmeldungen();
    Zeichentest::SetUp();
}

void Gpu::TearDown() {
    freigeben();
    ersatz::stoerungen_aufheben();
    ersatz::grafikangebot_zuruecksetzen();
    EXPECT_EQ(ersatz::vulkan_pruefmeldungen(), meldungen_vorher) << "Meldungen der Vulkan-Pruefschichten";
}

Ref<Pixelprogramm> Gpu::verwerfen_ps() {
    Shaderquelle q;
    q.name = q.einstieg = "verwerfen_ps";
    q.ziel = "ps_4_0";
    q.spirv = ersatz_verwerfen_ps;
    q.spirv_groesse = static_cast<std::size_t>(ersatz_verwerfen_ps_groesse);
    return ps(q);
}

}  // namespace probe
