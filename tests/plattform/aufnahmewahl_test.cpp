// Die Wahl der Aufnahme im Windows-Bau: Windows.Graphics.Capture, wo das System es bietet; GDI
// nur unter Wine ohne den Dienst; auf einem echten Windows ohne Dienst bleibt es beim Dienst (dort
// endet der Start am Tor der Aufnahme).
#include <gtest/gtest.h>

#include "plattform/system.h"
#include "plattform/windows/aufnahmewege.h"

using namespace plattform;

namespace {

TEST(Aufnahmewahl, GdiNurUnterWineOhneDienst) {
    struct Fall {
        bool dienst, wine;
        Aufnahmeweg weg;
    };
    const Fall faelle[] = {
        {true, false, Aufnahmeweg::dienst},   // Windows 10 ab 1903, Windows 11
        {false, false, Aufnahmeweg::dienst},  // Windows vor 1903: das Tor endet mit Code 2
        {true, true, Aufnahmeweg::dienst},    // Wine mit einem Anbieter der Aufnahmeklassen
        {false, true, Aufnahmeweg::gdi},      // Wine, wie es ist
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(aufnahmeweg_waehlen(f.dienst, f.wine), f.weg) << "dienst " << f.dienst << ", wine " << f.wine;
}

// Hier laeuft Wine: die Wahl folgt dem, was der Dienst selbst sagt, bleibt dieselbe, und die Proben
// und die Startzeile sagen sie.
TEST(Aufnahmewahl, UnterWineEinmalGewaehltUndGenannt) {
    bool dienst_da = false;
    if (!gelungen(dienst::aufnahme_unterstuetzt(dienst_da))) dienst_da = false;
    const Aufnahmewahl& w = aufnahmewahl();
    ASSERT_FALSE(w.wine.empty()) << "laeuft nicht unter Wine";
    EXPECT_EQ(w.weg, aufnahmeweg_waehlen(dienst_da, true));
    EXPECT_EQ(&aufnahmewahl(), &w);

    bool moeglich = false;
    ASSERT_TRUE(gelungen(aufnahme_unterstuetzt(moeglich)));
    EXPECT_TRUE(moeglich);
    const std::string beschreibung = aufnahmeweg_beschreibung();
    if (w.weg == Aufnahmeweg::gdi) {
        EXPECT_EQ(beschreibung, "ueber GDI unter Wine " + w.wine + " (Windows.Graphics.Capture fehlt)");
        for (const char16_t* e : {u"IsCursorCaptureEnabled", u"IsBorderRequired", u"MinUpdateInterval"}) {
            bool da = false;
            EXPECT_TRUE(gelungen(eigenschaft_vorhanden(u"Windows.Graphics.Capture.GraphicsCaptureSession", e, da)));
            EXPECT_TRUE(da);
        }
    } else {
        EXPECT_EQ(beschreibung, "ueber Windows.Graphics.Capture unter Wine " + w.wine);
    }
}

}  // namespace
