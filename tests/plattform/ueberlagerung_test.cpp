// Die Ueberlagerung auf beiden Plattformen: angelegt ist sie versteckt und durchklickbar, und
// ein geleerter, gezeigter Rueckpuffer erscheint an ihrem Platz auf dem Schirm.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "grafik/ueberlagerung.h"
#include "plattform/fenster.h"
#include "plattform/fenster_malen.h"
#include "plattform/gpu.h"
#include "tests/plattform/grafik_anlage.h"

using namespace plattform;

namespace {

using hilfe::Grafik;
using hilfe::grafik_anlegen;
using hilfe::nah;

void pumpen() {
    Nachricht n;
    while (nachricht_holen(n)) {
        nachricht_uebersetzen(n);
        nachricht_verteilen(n);
    }
}

// Ein Schirmpunkt als 0x00RRGGBB, ueber GDI gegriffen; 0xFFFFFFFF, wenn es nicht geht.
std::uint32_t schirmpunkt(Punkt p) {
    Ref<Zeichenflaeche> schirm;
    Ref<Speicherbild> bild;
    if (!gelungen(schirm_holen(schirm)) || !gelungen(dib_anlegen(*schirm, 1, 1, bild))) return 0xFFFFFFFFu;
    if (!bild->uebertragen(0, 0, 1, 1, *schirm, p.x, p.y, blt_kopieren | blt_mit_schichten)) return 0xFFFFFFFFu;
    gdi_leeren();
    return bild->punkte() ? bild->punkte()[0] & 0x00FFFFFFu : 0xFFFFFFFFu;
}

TEST(Ueberlagerung, VerstecktDurchklickbarUndGezeigtAufDemSchirm) {
    Grafik g;
    ASSERT_TRUE(grafik_anlegen(g));
    Ueberlagerung u;
    std::string text;
    ASSERT_TRUE(u.anlegen(g.geraet.get(), g.fabrik.get(), text)) << text;
    ASSERT_TRUE(fenster_gibt_es(u.fenster));
    EXPECT_FALSE(fenster_sichtbar(u.fenster));
    EXPECT_EQ(fenster_exstil(u.fenster) & 0x080800A0u, 0x080800A0u);

    const Rechteck platz{40, 40, 40 + 64, 40 + 48};
    ASSERT_TRUE(u.puffer_anpassen(64, 48, text)) << text;
    ASSERT_TRUE(fenster_setzen(u.fenster, einfuegen_immer_oben, platz.links, platz.oben, platz.breite(),
                               platz.hoehe(), lage::zeigen | lage::ohne_aktivieren));
    EXPECT_TRUE(fenster_sichtbar(u.fenster));
    const Punkt mitte{platz.links + 32, platz.oben + 24};
    EXPECT_NE(fenster_am_punkt(mitte), u.fenster);

    // 0.8, 0.2, 0.1 in UNORM: 204, 51, 26.
    const float farbe[4] = {0.8f, 0.2f, 0.1f, 1.0f};
    const std::uint32_t erwartet = 0x00CC331Au;
    std::uint32_t gesehen = 0;
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        g.kontext->ziel_leeren(u.ziel.get(), farbe);
        u.zeigen();
        pumpen();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gesehen = schirmpunkt(mitte);
    } while (!nah(gesehen, erwartet) && std::chrono::steady_clock::now() < ende);
    EXPECT_TRUE(nah(gesehen, erwartet)) << std::hex << gesehen;

    const Fenstergriff f = u.fenster;
    u.freigeben();
    EXPECT_FALSE(fenster_gibt_es(f));
    EXPECT_FALSE(u.kette);
}

}  // namespace
