// Die Aufnahme auf beiden Plattformen: sie laeuft und liefert ein Bild des Fensters, oder
// ihr Start scheitert mit einem ihrer Texte (Wine kennt Windows.Graphics.Capture nicht);
// beenden raeumt in beiden Faellen auf.
#include <gtest/gtest.h>

#include <string>

#include "grafik/aufnahme.h"
#include "plattform/aufnahme.h"
#include "plattform/fenster.h"
#include "plattform/gpu.h"
#include "protokoll/fehlertext.h"

using namespace plattform;

namespace {

std::intptr_t probefunktion(Fenstergriff f, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    return fenster_standard(f, n, w, l);
}

bool beginnt_mit(const std::string& text, const char* anfang) { return text.rfind(anfang, 0) == 0; }

TEST(Aufnahme, LaeuftOderScheitertMitEigenemText) {
    Ref<Fabrik> fabrik;
    Ref<Adapter> adapter;
    Ref<Grafikgeraet> geraet;
    Ref<Grafikkontext> kontext;
    std::uint32_t stufe = 0;
    const std::uint32_t stufen[] = {stufe_11_0, stufe_10_1, stufe_10_0};
    ASSERT_TRUE(gelungen(fabrik_anlegen(fabrik)));
    ASSERT_TRUE(gelungen(fabrik->adapter_aufzaehlen(0, adapter)));
    ASSERT_TRUE(gelungen(geraet_anlegen(adapter.get(), anlegen_bgra, stufen, 3, geraet, stufe, kontext)));

    Fensterklasse klasse;
    klasse.name = u"KranichAufnahmeProbe";
    klasse.funktion = probefunktion;
    klasse_anmelden(klasse);
    Fensteranlage anlage;
    anlage.klasse = klasse.name;
    anlage.stil = stil::aufklapp | stil::sichtbar;
    anlage.x = 30;
    anlage.y = 30;
    anlage.breite = 80;
    anlage.hoehe = 60;
    Fenstergriff fenster = 0;
    fenster_anlegen(anlage, fenster);
    ASSERT_NE(fenster, 0u);

    Aufnahme aufnahme;
    std::string text;
    if (aufnahme.starten(geraet.get(), fenster, text)) {
        ASSERT_TRUE(aufnahme.ereignis);
        Ref<Textur> textur;
        std::int32_t breite = 0, hoehe = 0;
        std::int64_t zeit = 0;
        bool da = false;
        for (int i = 0; i < 100 && !da; ++i) {
            aufnahme.ereignis->warten(50);
            da = aufnahme.naechstes_bild(textur, breite, hoehe, zeit);
        }
        ASSERT_TRUE(da);
        EXPECT_GE(breite, 1);
        EXPECT_GE(hoehe, 1);
        Texturbeschreibung b;
        textur->beschreibung(b);
        EXPECT_EQ(b.format, format_b8g8r8a8_unorm);
        EXPECT_LE(breite, static_cast<std::int32_t>(b.breite));
        aufnahme.bild_freigeben();
    } else {
        EXPECT_TRUE(beginnt_mit(text, "Geraet nicht an die Aufnahme uebergebbar: ") ||
                    beginnt_mit(text, "Fenster nicht aufnehmbar: ") ||
                    beginnt_mit(text, "Aufnahme laesst sich nicht starten"))
            << text;
    }
    aufnahme.beenden();
    EXPECT_FALSE(aufnahme.geraet);
    EXPECT_FALSE(aufnahme.vorrat);
    EXPECT_FALSE(aufnahme.ereignis);
    aufnahme.beenden();
    fenster_zerstoeren(fenster);
}

// Ohne beschriebenen Fehler ist die Meldung der Systemtext des Codes, ohne Leerraum am Ende,
// wie ihn auch fehlertext anhaengt.
TEST(Aufnahme, LaufzeitfehlerOhneBeschreibungGibtDenSystemtext) {
    for (Ergebnis code : {e_fail, e_invalidarg, e_accessdenied}) {
        const std::string meldung = utf8(laufzeitfehler_meldung(code));
        ASSERT_FALSE(meldung.empty()) << std::hex << code;
        EXPECT_NE(meldung.back(), '\n');
        EXPECT_NE(meldung.back(), ' ');
        EXPECT_EQ(fehlertext(code), fehlertext(code).substr(0, 10) + " " + meldung);
    }
}

}  // namespace
