// Was der Start und das Einrichten der Kette melden, wenn die Grafikkarte etwas
// verweigert (Stoerungen der Ersatzplattform).
#include <gtest/gtest.h>

#include <string>

#include "plattform/ersatz/stoerung.h"
#include "plattform/gpu.h"
#include "protokoll/fehlertext.h"
#include "tests/effekte/kettenlauf.h"

namespace {

using plattform::ersatz::stoerung_setzen;
using plattform::ersatz::stoerungen_aufheben;

class Kettenstart : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(lauf.geraet_anlegen()); }
    void TearDown() override { stoerungen_aufheben(); }
    Kettenlauf lauf;
};

TEST_F(Kettenstart, FehlertexteJeGescheitertemAufruf) {
    const plattform::Ergebnis code = plattform::e_outofmemory;
    const std::string t = fehlertext(code);
    const struct {
        const char* aufruf;
        int danach;  // so viele Aufrufe gelingen vorher
        std::string text;
    } faelle[] = {
        {"CreateVertexShader", 0, "Shader voll_vs nicht ladbar: " + t},
        {"CreatePixelShader", 0, "Shader leucht_start nicht ladbar: " + t},
        {"CreatePixelShader", 4, "Shader weichzeichnen nicht ladbar: " + t},
        {"CreatePixelShader", 9, "Shader nachbarn nicht ladbar: " + t},
        {"CreateSamplerState", 1, "Grundzustaende nicht anlegbar"},
        {"CreateBuffer", 0, "Grundzustaende nicht anlegbar"},
        {"CreateTexture2D", 0, "SMAA-Tabellen nicht anlegbar: " + t},
        {"CreateShaderResourceView", 1, "SMAA-Tabellen nicht anlegbar: " + t},
        {"CreateTexture2D", 2, "Zwischenbild 1x1 (Format 10) nicht anlegbar: " + t},
        {"CreateRenderTargetView", 0, "Zwischenbild 1x1 (Format 10) nicht anlegbar: " + t},
    };
    for (const auto& f : faelle) {
        Effekte effekte;
        stoerung_setzen(f.aufruf, code, 1, f.danach);
        std::string fehler;
        EXPECT_FALSE(effekte.starten(lauf.geraet.get(), fehler)) << f.aufruf;
        EXPECT_EQ(f.text, fehler) << f.aufruf << " nach " << f.danach;
        stoerungen_aufheben();
    }
    // Ohne Stoerung gelingt derselbe Start, auch ein zweites Mal auf demselben Objekt.
    std::string fehler;
    EXPECT_TRUE(lauf.effekte.starten(lauf.geraet.get(), fehler)) << fehler;
    EXPECT_TRUE(lauf.effekte.starten(lauf.geraet.get(), fehler)) << fehler;
}

TEST_F(Kettenstart, GescheitertesEinrichtenLaesstGroesseNullUndWirdWiederholt) {
    std::string fehler;
    ASSERT_TRUE(lauf.effekte.starten(lauf.geraet.get(), fehler)) << fehler;
    ASSERT_TRUE(lauf.effekte.einrichten(16, 8, fehler)) << fehler;

    // Das vierte Bild (die SMAA-Kanten) scheitert an seiner Zielansicht.
    stoerung_setzen("CreateRenderTargetView", plattform::e_outofmemory, 1, 3);
    EXPECT_FALSE(lauf.effekte.einrichten(32, 8, fehler));
    EXPECT_EQ("Zwischenbild 32x8 (Format 49) nicht anlegbar: " + fehlertext(plattform::e_outofmemory), fehler);
    EXPECT_EQ(0, lauf.effekte.breite);
    EXPECT_EQ(0, lauf.effekte.hoehe);
    stoerungen_aufheben();

    // Eine Kette ohne Groesse zeichnet nichts.
    struct Zaehler : Durchgangsbeobachter {
        int n = 0;
        void durchgang_fertig(const char*) override { ++n; }
    } zaehler;
    lauf.effekte.beobachter = &zaehler;
    lauf.effekte.rechnen(lauf.effekte.schwarz.ziel.get(), vorgaben(), 0.0, 0.016);
    EXPECT_EQ(0, zaehler.n);
    lauf.effekte.beobachter = nullptr;

    // Der naechste Versuch legt alles neu an.
    EXPECT_TRUE(lauf.effekte.einrichten(32, 8, fehler)) << fehler;
    EXPECT_EQ(32, lauf.effekte.breite);
    EXPECT_TRUE(lauf.effekte.zurueckgesetzt);

    // Eine leere Groesse ist kein Bild.
    EXPECT_FALSE(lauf.effekte.einrichten(0, 8, fehler));
    EXPECT_EQ("Zwischenbild 0x8 (Format 87) nicht anlegbar: " + fehlertext(plattform::e_invalidarg), fehler);
}

}  // namespace
