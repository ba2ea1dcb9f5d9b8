// Die Ueberlagerung auf dem Ersatz: versteckt nach dem Anlegen, durchklickbar, Rueckfall auf
// FLIP_SEQUENTIAL, Anpassen der Puffer und jeder Fehlertext.
#include <gtest/gtest.h>

#include <string>

#include "grafik/ueberlagerung.h"
#include "plattform/ersatz/desktop/bedienung.h"
#include "plattform/ersatz/gpu/grafikangebot.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/fenster.h"
#include "tests/aufnahme/umgebung.h"

using namespace plattform;
using pruef::grafik;

namespace {

class UeberlagerungTest : public ::testing::Test {
protected:
    void SetUp() override {
        grafik();
        pruef::alles_zuruecksetzen();
    }
    void TearDown() override {
        ueberlagerung.freigeben();
        pruef::alles_zuruecksetzen();
    }
    bool anlegen() { return ueberlagerung.anlegen(grafik().geraet.get(), grafik().fabrik.get(), text); }

    Ueberlagerung ueberlagerung;
    std::string text;
};

TEST_F(UeberlagerungTest, AngelegtVerstecktMitSechzehnMalSechzehn) {
    ASSERT_TRUE(anlegen()) << text;
    const Fenstergriff f = ueberlagerung.fenster;
    ASSERT_TRUE(fenster_gibt_es(f));
    EXPECT_FALSE(fenster_sichtbar(f));
    EXPECT_EQ(fenster_exstil(f), 0x080800A0u);
    EXPECT_EQ(fenster_stil(f) & stil::aufklapp, stil::aufklapp);
    char name[64];
    ASSERT_GT(klassenname(f, name, sizeof name), 0);
    EXPECT_STREQ(name, "KranichBildUeberlage");
    char titel[64];
    ASSERT_GT(fenstertitel(f, titel, sizeof titel), 0);
    EXPECT_STREQ(titel, "Kranich Bildverbesserung");
    EXPECT_TRUE(ueberlagerung.kette);
    EXPECT_TRUE(ueberlagerung.ziel);
    EXPECT_EQ(ueberlagerung.breite, 16u);
    EXPECT_EQ(ueberlagerung.hoehe, 16u);
    Ref<Textur> puffer;
    ASSERT_TRUE(gelungen(ueberlagerung.kette->puffer_holen(0, puffer)));
    Texturbeschreibung b;
    puffer->beschreibung(b);
    EXPECT_EQ(b.breite, 16u);
    EXPECT_EQ(b.format, format_b8g8r8a8_unorm);
    EXPECT_EQ(ersatz::grafikangebot().zuordnung_fenster, f);
    EXPECT_EQ(ersatz::grafikangebot().zuordnung_flags, 3u);
}

TEST_F(UeberlagerungTest, KlicksGehenDurchUndAktivierenNicht) {
    const Fenstergriff darunter = pruef::testfenster({100, 100, 300, 300}, true, 0x00808080u);
    ASSERT_TRUE(ersatz::fenster_aktivieren(darunter));
    ASSERT_TRUE(anlegen()) << text;
    const Fenstergriff f = ueberlagerung.fenster;
    ASSERT_TRUE(fenster_setzen(f, einfuegen_oben, 150, 150, 100, 100, lage::zeigen | lage::ohne_aktivieren));
    ASSERT_TRUE(fenster_sichtbar(f));
    EXPECT_EQ(fenster_am_punkt({200, 200}), darunter);
    EXPECT_EQ(ersatz::klicken({200, 200}), darunter);
    EXPECT_EQ(vordergrundfenster(), darunter);
    // Auch ohne die Stile antwortet die Fensterfunktion selbst wie verlangt.
    const struct {
        std::uint32_t nachricht;
        std::intptr_t antwort;
    } antworten[] = {{nachricht::treffertest, -1}, {nachricht::maus_aktiviert, 3}, {nachricht::hintergrund, 1},
                     {nachricht::malen, 0}};
    for (const auto& a : antworten) EXPECT_EQ(ueberlagerung_fensterfunktion(f, a.nachricht, 0, 0), a.antwort);
}

// Ohne FLIP_DISCARD (oder wenn der erste Versuch scheitert) gilt FLIP_SEQUENTIAL, still.
TEST_F(UeberlagerungTest, RueckfallAufFlipSequentialOhneMeldung) {
    for (int fall = 0; fall < 2; ++fall) {
        SCOPED_TRACE(fall);
        pruef::alles_zuruecksetzen();
        if (fall == 0) ersatz::grafikangebot().flip_verwerfen = false;
        else ersatz::stoerung_setzen("CreateSwapChainForHwnd", e_fail, 1);
        Ueberlagerung u;
        testing::internal::CaptureStdout();
        const bool ok = u.anlegen(grafik().geraet.get(), grafik().fabrik.get(), text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_TRUE(ok) << text;
        EXPECT_TRUE(u.ziel);
    }
}

TEST_F(UeberlagerungTest, GleicheGroesseRuehrtNichtsAnFehlschlagWirdWiederholt) {
    ASSERT_TRUE(anlegen()) << text;
    // Gleiche Groesse mit Ansicht: kein ResizeBuffers (die Stoerung bleibt unverbraucht).
    ersatz::stoerung_setzen("ResizeBuffers", e_fail, 1);
    Zielansicht* vorher = ueberlagerung.ziel.get();
    EXPECT_TRUE(ueberlagerung.puffer_anpassen(16, 16, text));
    EXPECT_EQ(ueberlagerung.ziel.get(), vorher);

    text = "unberuehrt";
    EXPECT_FALSE(ueberlagerung.puffer_anpassen(40, 30, text));
    EXPECT_EQ(text, "Puffer der Ueberlagerung nicht anpassbar: 0x80004005 Unspecified error");
    EXPECT_FALSE(ueberlagerung.ziel);
    EXPECT_EQ(ueberlagerung.breite, 16u);
    EXPECT_EQ(ueberlagerung.hoehe, 16u);

    // Danach laeuft auch die alte Groesse ganz durch und bekommt wieder eine Ansicht.
    ersatz::stoerung_setzen("ResizeBuffers", e_fail, 1);
    EXPECT_FALSE(ueberlagerung.puffer_anpassen(16, 16, text));
    EXPECT_TRUE(ueberlagerung.puffer_anpassen(16, 16, text)) << text;
    EXPECT_TRUE(ueberlagerung.ziel);
    ASSERT_TRUE(ueberlagerung.puffer_anpassen(40, 30, text)) << text;
    Ref<Textur> puffer;
    ASSERT_TRUE(gelungen(ueberlagerung.kette->puffer_holen(0, puffer)));
    Texturbeschreibung b;
    puffer->beschreibung(b);
    EXPECT_EQ(b.breite, 40u);
    EXPECT_EQ(b.hoehe, 30u);
    EXPECT_EQ(ueberlagerung.breite, 40u);
    EXPECT_EQ(ueberlagerung.hoehe, 30u);
}

TEST_F(UeberlagerungTest, ZweiteUeberlagerungAusDerAngemeldetenKlasse) {
    ASSERT_TRUE(anlegen()) << text;
    ueberlagerung.freigeben();
    EXPECT_EQ(ueberlagerung.fenster, 0u);
    ueberlagerung.freigeben();  // zweimal schadet nicht
    Ueberlagerung zweite;
    ASSERT_TRUE(zweite.anlegen(grafik().geraet.get(), grafik().fabrik.get(), text)) << text;
    char name[64];
    ASSERT_GT(klassenname(zweite.fenster, name, sizeof name), 0);
    EXPECT_STREQ(name, "KranichBildUeberlage");
}

TEST_F(UeberlagerungTest, FehlertexteUndAufraeumen) {
    struct Fall {
        const char* aufruf;
        int anzahl;
        Ergebnis code;
        const char* text;
    };
    const Fall faelle[] = {
        {"CreateWindowExW", 1, aus_win32(8), "Ueberlagerungsfenster nicht anlegbar: 0x80070008"},
        {"CreateSwapChainForHwnd", 2, e_outofmemory,
         "Bildkette fuer die Ueberlagerung nicht anlegbar: 0x8007000E Not enough memory resources are available to "
         "complete this operation."},
        {"ResizeBuffers", 1, e_invalidarg, "Puffer der Ueberlagerung nicht anpassbar: 0x80070057 The parameter is incorrect."},
        {"GetBuffer", 1, e_fail, "Rueckpuffer nicht beschreibbar: 0x80004005 Unspecified error"},
        {"CreateRenderTargetView", 1, e_outofmemory,
         "Rueckpuffer nicht beschreibbar: 0x8007000E Not enough memory resources are available to complete this "
         "operation."},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.aufruf);
        pruef::alles_zuruecksetzen();
        ersatz::stoerung_setzen(fall.aufruf, fall.code, fall.anzahl);
        Ueberlagerung u;
        std::string t;
        EXPECT_FALSE(u.anlegen(grafik().geraet.get(), grafik().fabrik.get(), t));
        EXPECT_EQ(t, fall.text);
        EXPECT_FALSE(u.ziel);
        const Fenstergriff f = u.fenster;
        u.freigeben();
        EXPECT_FALSE(u.kette);
        EXPECT_FALSE(u.geraet);
        EXPECT_EQ(u.fenster, 0u);
        if (f) {
            EXPECT_FALSE(fenster_gibt_es(f));
        }
    }
}

}  // namespace
