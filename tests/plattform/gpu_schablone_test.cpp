// Tiefe und Schablone nach den Regeln von Direct3D 11, auf beiden Plattformen: welche Texturen
// eine Tiefenansicht tragen und wie Schablone und Tiefe das Zeichnen beschraenken. Die
// Effektkette rechnet damit die SMAA-Gewichte nur an Kanten. Was Wine nicht prueft (Tiefe als
// Quelle ohne Typ-Umweg, Tiefenansicht einer Farbtextur, Werte ausserhalb der Aufzaehlungen
// eines Tiefenzustands), prueft tests/gpu fuer den Ersatz.
#include <vector>

#include "tests/plattform/gpu_hilfen.h"

using namespace plattform;
using gpu_probe::Programm;

namespace {

class Schablone : public gpu_probe::Zeichentest {
protected:
    // Ein Farbziel 4 x 1 (grau geleert) mit einer Tiefe gleicher Groesse (Tiefe 1, Schablone 0).
    void SetUp() override {
        Zeichentest::SetUp();
        if (HasFatalFailure()) return;
        farbe = textur(4, 1, format_r8g8b8a8_unorm);
        farbziel = ziel(farbe.get());
        tiefe = textur(4, 1, format_d24_unorm_s8_uint, nullptr, 0, bindung_tiefe);
        ASSERT_TRUE(tiefe);
        ASSERT_EQ(geraet->tiefenansicht_anlegen(tiefe.get(), tiefenansicht), s_ok);
        const float grau[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        kontext->ziel_leeren(farbziel.get(), grau);
        kontext->tiefe_leeren(tiefenansicht.get(), leeren_tiefe | leeren_schablone, 1.0f, 0);
        vorbereiten(farbziel.get(), 4, 1);
        programm = ps(Programm::wert_ps);
        kontext->pixelprogramm_setzen(programm.get());
    }
    void freigeben() override {
        programm = nullptr;
        tiefenansicht = nullptr;
        tiefe = nullptr;
        farbziel = nullptr;
        farbe = nullptr;
        Zeichentest::freigeben();
    }

    Ref<Tiefenzustand> zustand(const Tiefenzustandsbeschreibung& b) {
        Ref<Tiefenzustand> z;
        EXPECT_EQ(geraet->tiefenzustand_anlegen(b, z), s_ok);
        return z;
    }
    // Zeichnet den Wert rot in die Punkte ab x (breite Punkte), mit Tiefe.
    void zeichnen(float x, float breite, int rot) {
        kontext->ziel_mit_tiefe_setzen(farbziel.get(), tiefenansicht.get());
        wechsel(rot / 255.0f, 0, 0, 1);
        sichtbereich(x, breite, 1);
        kontext->zeichnen(3, 0);
    }
    std::vector<int> rot_je_punkt() {
        std::vector<int> r;
        const auto px = lesen(farbe.get());
        for (std::size_t i = 0; i + 3 < px.size(); i += 4) r.push_back(px[i]);
        return r;
    }

    Ref<Textur> farbe, tiefe;
    Ref<Zielansicht> farbziel;
    Ref<Tiefenansicht> tiefenansicht;
    Ref<Pixelprogramm> programm;
};

// So markiert die Kantenerkennung und so prueft die Gewichtsrechnung.
Tiefenzustandsbeschreibung markieren() {
    Tiefenzustandsbeschreibung b;
    b.tiefe_an = false;
    b.schablone_an = true;
    b.vorn.bestanden = b.hinten.bestanden = schablone_ersetzen;
    return b;
}

Tiefenzustandsbeschreibung nur_wo(std::uint32_t vergleich) {
    Tiefenzustandsbeschreibung b;
    b.tiefe_an = false;
    b.schablone_an = true;
    b.schablone_schreibmaske = 0;
    b.vorn.vergleich = b.hinten.vergleich = vergleich;
    return b;
}

TEST_F(Schablone, MarkiertePunkteBeschraenkenDasZeichnenJeBezugswert) {
    auto setzen = zustand(markieren());
    kontext->tiefenzustand_setzen(setzen.get(), 1);
    zeichnen(1, 2, 10);  // Punkte 1 und 2: Schablone 1
    const struct Fall {
        std::uint32_t vergleich, bezug;
        std::vector<int> erwartet;
    } faelle[] = {
        {vergleich_gleich, 1, {128, 200, 200, 128}},
        {vergleich_ungleich, 1, {200, 10, 10, 200}},
        {vergleich_gleich, 2, {128, 10, 10, 128}},  // kein Punkt traegt 2
        {vergleich_immer, 7, {200, 200, 200, 200}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "Vergleich " << f.vergleich << ", Bezug " << f.bezug);
        // Vor jedem Fall derselbe Anfang: grau, Punkte 1 und 2 mit 10 und Schablone 1.
        const float grau[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        kontext->ziel_leeren(farbziel.get(), grau);
        kontext->tiefenzustand_setzen(setzen.get(), 1);
        zeichnen(1, 2, 10);
        auto pruefen = zustand(nur_wo(f.vergleich));
        kontext->tiefenzustand_setzen(pruefen.get(), f.bezug);
        zeichnen(0, 4, 200);
        EXPECT_EQ(rot_je_punkt(), f.erwartet);
    }
}

// Ohne Tiefenzustand gilt die Vorgabe von Direct3D 11: Tiefe an, "kleiner", schreibt.
// Ohne Tiefenansicht gibt es keinen Test; Leeren nur der Schablone laesst die Tiefe stehen.
TEST_F(Schablone, VorgabezustandTiefeOhneAnsichtUndLeerenJeTeil) {
    kontext->tiefenzustand_setzen(nullptr, 0);
    zeichnen(0, 2, 30);   // Tiefe 0 < 1: gezeichnet, Tiefe dort jetzt 0
    zeichnen(0, 4, 60);   // bei 0 und 1: 0 < 0 falsch; bei 2 und 3 gezeichnet
    EXPECT_EQ(rot_je_punkt(), (std::vector<int>{30, 30, 60, 60}));

    kontext->tiefe_leeren(tiefenansicht.get(), leeren_schablone, 1.0f, 5);
    zeichnen(0, 4, 90);  // die Tiefe ist ueberall 0 geblieben
    EXPECT_EQ(rot_je_punkt(), (std::vector<int>{30, 30, 60, 60}));

    kontext->ziel_setzen(farbziel.get());  // ohne Tiefenansicht: kein Tiefentest
    wechsel(120 / 255.0f, 0, 0, 1);
    sichtbereich(0, 4, 1);
    kontext->zeichnen(3, 0);
    EXPECT_EQ(rot_je_punkt(), (std::vector<int>{120, 120, 120, 120}));

    kontext->tiefe_leeren(tiefenansicht.get(), leeren_tiefe, 1.0f, 0);
    zeichnen(0, 4, 150);
    EXPECT_EQ(rot_je_punkt(), (std::vector<int>{150, 150, 150, 150}));
}

TEST_F(Schablone, NurTiefentexturenTragenEineTiefenansicht) {
    const struct Fall {
        const char* name;
        std::uint32_t format, bindung;
        bool anlegbar;
    } faelle[] = {
        {"Tiefe", format_d24_unorm_s8_uint, bindung_tiefe, true},
        {"Tiefe als Farbziel", format_d24_unorm_s8_uint, bindung_tiefe | bindung_renderziel, false},
        {"Farbe als Tiefe", format_r8g8b8a8_unorm, bindung_tiefe, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Texturbeschreibung b;
        b.breite = 4;
        b.hoehe = 2;
        b.format = f.format;
        b.bindung = f.bindung;
        Ref<Textur> t;
        EXPECT_EQ(gelungen(geraet->textur_anlegen(b, nullptr, t)), f.anlegbar);
        EXPECT_EQ(static_cast<bool>(t), f.anlegbar);
    }
}

}  // namespace
