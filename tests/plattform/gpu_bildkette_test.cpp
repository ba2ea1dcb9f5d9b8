// Die Bildkette eines echten Fensters auf beiden Plattformen: Anlegen (FLIP_DISCARD, sonst
// FLIP_SEQUENTIAL), Zuordnen, Anpassen, Holen, Zeigen, und die Regel von DXGI, dass
// ResizeBuffers scheitert, solange eine Referenz auf einen Puffer lebt.
#include <gtest/gtest.h>

#include "plattform/fenster.h"
#include "plattform/gpu.h"
#include "tests/plattform/fenster_anlage.h"
#include "tests/plattform/gpu_hilfen.h"

using namespace plattform;

namespace {

class Bildkette_ : public gpu_probe::Geraetetest {
protected:
    void SetUp() override {
        Geraetetest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(fabrik->als_fabrik2(fabrik2), s_ok);
        Fensterklasse k;
        k.name = u"KranichBildBildketteProbe";
        k.funktion = fenster_standard;
        klasse_anmelden(k);
        fenster = probefenster::anlegen(k.name, {0, 0, 16, 16}, stil::aufklapp, 0, false);
        ASSERT_NE(fenster, 0u);
    }
    void TearDown() override {
        if (fenster) fenster_zerstoeren(fenster);
    }

    Ref<Fabrik2> fabrik2;
    Fenstergriff fenster = 0;
};

TEST_F(Bildkette_, AnpassenHolenUndZeigenNachDenRegelnVonDxgi) {
    Bildkettenbeschreibung b;
    b.breite = b.hoehe = 16;
    Ref<Bildkette> kette;
    Ergebnis e = fabrik2->bildkette_anlegen(geraet.get(), fenster, b, kette);
    if (e < 0) {
        EXPECT_FALSE(kette);
        b.tauschart = tausch_flip_nacheinander;
        e = fabrik2->bildkette_anlegen(geraet.get(), fenster, b, kette);
    }
    ASSERT_EQ(e, s_ok);
    ASSERT_TRUE(kette);
    EXPECT_EQ(fabrik2->fenster_zuordnen(fenster, zuordnung_keine_fensteraenderung | zuordnung_kein_alt_enter), s_ok);

    ASSERT_EQ(kette->puffer_anpassen(0, 40, 30, format_unbekannt, 0), s_ok);
    Ref<Textur> rueck;
    ASSERT_EQ(kette->puffer_holen(0, rueck), s_ok);
    Texturbeschreibung d;
    rueck->beschreibung(d);
    EXPECT_EQ(d.breite, 40u);
    EXPECT_EQ(d.hoehe, 30u);
    EXPECT_EQ(d.format, format_b8g8r8a8_unorm);
    Ref<Zielansicht> z;
    ASSERT_EQ(geraet->zielansicht_anlegen(rueck.get(), z), s_ok);
    const float farbe[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    kontext->ziel_leeren(z.get(), farbe);
    EXPECT_EQ(kette->puffer_anpassen(0, 20, 10, format_unbekannt, 0), dxgi_error_invalid_call);
    EXPECT_EQ(kette->zeigen(0, 0), s_ok);

    z = nullptr;
    rueck = nullptr;
    ASSERT_EQ(kette->puffer_anpassen(0, 20, 10, format_unbekannt, 0), s_ok);
    ASSERT_EQ(kette->puffer_holen(0, rueck), s_ok);
    rueck->beschreibung(d);
    EXPECT_EQ(d.breite, 20u);
    EXPECT_EQ(d.hoehe, 10u);
    EXPECT_EQ(d.format, format_b8g8r8a8_unorm);
    rueck = nullptr;
    EXPECT_EQ(kette->zeigen(0, 0), s_ok);
    EXPECT_EQ(geraet->entfernungsgrund(), s_ok);
}

}  // namespace
