// Nur im Ersatz-Bau: die Konformitaetstests der Grafikschicht scheitern an jeder Meldung
// der Vulkan-Pruefschichten (mit KRANICH_VULKAN_PRUEFEN=1).
#include <gtest/gtest.h>

#include "plattform/ersatz/gpu/grafikangebot.h"

namespace {

class Pruefschichten : public ::testing::Environment {
    void SetUp() override { vorher_ = plattform::ersatz::vulkan_pruefmeldungen(); }
    void TearDown() override {
        EXPECT_EQ(plattform::ersatz::vulkan_pruefmeldungen(), vorher_) << "Meldungen der Vulkan-Pruefschichten";
    }
    int vorher_ = 0;
};

[[maybe_unused]] ::testing::Environment* const angemeldet = ::testing::AddGlobalTestEnvironment(new Pruefschichten);

}  // namespace
