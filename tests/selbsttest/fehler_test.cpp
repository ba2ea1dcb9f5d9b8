// Dass die Pruefungen des Selbsttests scheitern koennen: eingeschleuste Fehler in Kette und
// Uebergabe, ein verdecktes Quellfenster, ein Windows ohne Fensteraufnahme und ein Ablauf, der
// nicht startet. Jeder Fall laeuft in einem eigenen Kindprozess mit frischem Desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "ablauf/ablauf.h"
#include "plattform/ersatz/angebot.h"
#include "plattform/ersatz/gpu/grafikangebot.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/fenster.h"
#include "plattform/system.h"
#include "selbsttest/effektpruefung.h"
#include "selbsttest/probefenster.h"
#include "selbsttest/probelauf.h"
#include "start/einstieg.h"
#include "tests/grundlagen/kindlauf.h"

using namespace plattform;

namespace {

// Malt nach dem letzten Durchgang ohne Effekte ("zusammen") eine Farbe ueber das ganze Ziel:
// eine Kette, die das Bild veraendert, obwohl alles aus ist.
class Uebermaler final : public Durchgangsbeobachter {
public:
    explicit Uebermaler(Ablauf& a) : a_(a) {}
    void durchgang_fertig(const char* programm) override {
        if (std::string(programm) != "zusammen" || !a_.ueberlagerung.ziel) return;
        const float farbe[4] = {0.5f, 0.25f, 0.0f, 1.0f};
        a_.geraet.kontext->ziel_leeren(a_.ueberlagerung.ziel.get(), farbe);
    }

private:
    Ablauf& a_;
};

// Uebergibt die Einstellungen, vergisst aber die Bitte um Neuzeichnen.
void ohne_neuzeichnen(Ablauf& a, const Einstellungen& e) { a.einstellungen = e; }

// Uebergibt mit doppelter Leuchtstaerke: ein Hof doppelt so stark, wie die Formeln sagen.
void doppelt_leuchten(Ablauf& a, const Einstellungen& e) {
    einstellungen_uebergeben(a, e);
    a.einstellungen.leuchtstaerke = 2.0f * e.leuchtstaerke;
}

// Uebergibt mit halber Schaerfe: die Kante hebt sich, aber nur halb so weit wie verlangt.
void halb_schaerfen(Ablauf& a, const Einstellungen& e) {
    einstellungen_uebergeben(a, e);
    a.einstellungen.schaerfe = 0.5f * e.schaerfe;
}

// Quelle mit 800 x 450, laufender Ablauf mit Pruefbild, dann die Effektpruefungen.
Kindergebnis effekte_mit(bool uebermalen, Uebergabe uebergabe) {
    return im_kind([&] {
        probeklassen_anmelden();
        const Fenstergriff quelle = probequelle_anlegen(800, 450);
        neumalen().fenster = quelle;
        Einstellungen probe;
        probe.an = 1;
        probe.pruefbild = 1;
        Ablauf a;
        if (!a.starten(quelle, probe)) return 90;
        laufen_lassen(a, 1.0);
        Uebermaler maler(a);
        if (uebermalen) a.effekte.beobachter = &maler;
        Effektpruefung p{a, quelle, probe, uebergabe};
        effekte_pruefen(p);
        a.effekte.beobachter = nullptr;
        a.beenden();
        return ersatz::vulkan_pruefmeldungen() == 0 ? 0 : 91;
    });
}

std::string zeile_mit(const Kindergebnis& e, const std::string& anfang) {
    for (const std::string& z : e.zeilen())
        if (z.rfind(anfang, 0) == 0) return z;
    return "(keine Zeile " + anfang + ")";
}

}  // namespace

TEST(Effektfehler, VeraenderndeKetteFaelltBeiAllesAusAuf) {
    const auto e = effekte_mit(true, einstellungen_uebergeben);
    ASSERT_EQ(e.code, 0) << e.ausgabe;
    const std::string z = zeile_mit(e, "  [FEHL] Alles aus: Bild Punkt fuer Punkt unveraendert - ");
    EXPECT_TRUE(std::regex_match(z, std::regex(R"(.* - [1-9][0-9]* von 90000 Punkten weichen ab)"))) << e.ausgabe;
}

TEST(Effektfehler, VergesseneBitteUmNeuzeichnen) {
    const auto e = effekte_mit(false, ohne_neuzeichnen);
    ASSERT_EQ(e.code, 0) << e.ausgabe;
    EXPECT_EQ(zeile_mit(e, "  [FEHL] Umschalten"),
              "  [FEHL] Umschalten wirkt auch ohne neues Bild - 0 mal neu gerechnet")
        << e.ausgabe;
    // Mit Neumalen der Quelle kommen die uebrigen Schaltungen auch ohne die Bitte an.
    EXPECT_EQ(zeile_mit(e, "  [ OK ] Alles aus"),
              "  [ OK ] Alles aus: Bild Punkt fuer Punkt unveraendert - 0 von 90000 "
              "Punkten weichen ab");
}

// Nicht nur gar keine Wirkung scheitert, auch die falsche Staerke: Hof und Kante muessen so weit
// reichen, wie die Formeln aus dem Bild mit allem aus ergeben. Die Nachbarpunkte bleiben heil.
TEST(Effektfehler, FalscheStaerkeFaelltAuf) {
    struct Fall {
        const char* name;
        Uebergabe uebergabe;
        const char* scheitert;
        const char* besteht;
    };
    const Fall faelle[] = {
        {"doppeltes Ueberstrahlen", doppelt_leuchten, "Ueberstrahlen: Hof um den hellen Punkt",
         "Ueberstrahlen: fern vom Licht nichts"},
        {"halbes Schaerfen", halb_schaerfen, "Schaerfen: Kante wird angehoben", "Schaerfen: glatte Flaeche bleibt"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto e = effekte_mit(false, f.uebergabe);
        ASSERT_EQ(e.code, 0) << e.ausgabe;
        EXPECT_EQ(zeile_mit(e, std::string("  [FEHL] ") + f.scheitert).rfind("  [FEHL]", 0), 0u) << e.ausgabe;
        EXPECT_EQ(zeile_mit(e, std::string("  [ OK ] ") + f.besteht).rfind("  [ OK ]", 0), 0u) << e.ausgabe;
    }
}

TEST(Selbsttest, FruehesEnde) {
    struct Fall {
        const char* name;
        bool aufnahme;
        const char* stoerung;
        std::vector<std::string> ende;  // Anfaenge der letzten Zeilen
    };
    const Fall faelle[] = {
        {"ohne Aufnahme",
         false,
         nullptr,
         {"  [ OK ] Ohne Datei: Bildverbesserung aus", "  [FEHL] Windows kann Fenster aufnehmen",
          "  [ OK ] Mauszeiger ausblendbar", "Selbsttest: 3 von 4 bestanden"}},
        {"Start scheitert",
         true,
         "D3D11CreateDevice",
         {"  [FEHL] Ablauf startet - Direct3D 11 laesst sich auf \"", "Selbsttest: 4 von 5 bestanden"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string ordner = frischer_ordner("selbsttest-frueh");
        const auto e = im_kind([&] {
            setenv("TMPDIR", ordner.c_str(), 1);
            ersatz::angebot().aufnahme = f.aufnahme;
            if (f.stoerung) ersatz::stoerung_setzen(f.stoerung, code(0x887A0004u), -1);
            const char16_t* argv[] = {u"Kranich-Bild", u"--selbsttest", nullptr};
            return einstieg(2, argv);
        });
        EXPECT_EQ(e.code, 1);
        const auto z = e.zeilen();
        ASSERT_GE(z.size(), 2 + f.ende.size()) << e.ausgabe;
        EXPECT_EQ(z[0], "Selbsttest der Bildverbesserung");
        EXPECT_EQ(z[1], "  Windows 10.0 (Build 22631), gelber Rahmen abschaltbar");
        EXPECT_EQ(z[2], "  [ OK ] Einstellungen des Launchers lesbar - an=1 farbe=0 leuchten=1 smaa=0 schaerfe=0.60");
        for (std::size_t i = 0; i < f.ende.size(); ++i) {
            const std::string& ist = z[z.size() - f.ende.size() + i];
            EXPECT_EQ(ist.substr(0, f.ende[i].size()), f.ende[i]);
        }
        if (!f.aufnahme) {
            EXPECT_EQ(z.size(), 7u);
        }
        // Die Einstellungsdatei des Tests bleibt nicht liegen.
        EXPECT_TRUE(std::filesystem::is_empty(ordner));
    }
}
