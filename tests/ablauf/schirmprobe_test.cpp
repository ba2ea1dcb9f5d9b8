// Das Urteil der Schirmprobe (grafik/schirmprobe.h) aus Lesungen, wie sie unter Wine kommen, sein
// Verlauf ueber mehrere Lesungen, und ein Lauf auf dem Ersatz, in dem ein Fenster mit dem Bild des
// Spiels ueber der Ueberlagerung liegt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ablauf/ablauf.h"
#include "grafik/schirmprobe.h"
#include "plattform/ersatz/angebot.h"
#include "plattform/fenster.h"
#include "tests/ablauf/lauf.h"

using schirmprobe::Punkt;
using schirmprobe::Sicht;

namespace {

// Das Spiel zeigt Rot, das Bild (Pruefbild) Tuerkis; eine dritte Farbe hat weder das eine noch das
// andere (ein fremdes Fenster, ein Bild zwischen zwei Lesungen).
constexpr std::uint32_t spiel = 0x003C32C8, bild = 0x00CDC337, fremd = 0x00808080;
constexpr Punkt zeigt_bild{bild, spiel, bild}, zeigt_spiel{spiel, spiel, bild}, zeigt_fremdes{fremd, spiel, bild},
    gleich_aussehend{spiel, spiel, spiel};

TEST(Schirmprobe, UrteilAusEinerLesung) {
    struct Fall {
        const char* name;
        std::vector<Punkt> punkte;
        Sicht soll;
    };
    const Fall faelle[] = {
        {"ueberall das Bild", std::vector<Punkt>(9, zeigt_bild), Sicht::sichtbar},
        {"ueberall das Spiel", std::vector<Punkt>(9, zeigt_spiel), Sicht::verdeckt},
        {"ein Punkt mit dem Bild genuegt", {zeigt_bild, zeigt_fremdes, zeigt_fremdes}, Sicht::sichtbar},
        {"zwei Punkte mit dem Spiel genuegen", {zeigt_spiel, zeigt_spiel, zeigt_fremdes}, Sicht::verdeckt},
        {"ein Punkt mit dem Spiel ist zu wenig", {zeigt_spiel, zeigt_fremdes, zeigt_fremdes}, Sicht::unentschieden},
        {"Bild und Spiel zugleich: ein Bild im Wechsel", {zeigt_bild, zeigt_spiel, zeigt_spiel}, Sicht::unentschieden},
        {"ein fremdes Fenster liegt ueber allem", std::vector<Punkt>(9, zeigt_fremdes), Sicht::unentschieden},
        // Sieht das Bild aus wie das Spiel (alle Wirkungen klein), sagt der Schirm nichts: ein
        // "verdeckt" waere hier eine Behauptung ohne Grund.
        {"Bild gleich Spiel", std::vector<Punkt>(9, gleich_aussehend), Sicht::unentschieden},
        {"Bild kaum anders als das Spiel", std::vector<Punkt>(9, Punkt{spiel, spiel, spiel + 0x000A0A0A}),
         Sicht::unentschieden},
        // Rundung im Compositor: ein paar Stufen daneben zaehlen noch als das Bild oder das Spiel.
        {"Bild mit Rundung", std::vector<Punkt>(9, Punkt{bild + 0x00080808, spiel, bild}), Sicht::sichtbar},
        {"Spiel mit Rundung", std::vector<Punkt>(9, Punkt{spiel - 0x00080808, spiel, bild}), Sicht::verdeckt},
        {"keine Punkte", {}, Sicht::unentschieden},
        // Jeder Kanal zaehlt: Bild und Spiel, die nur im Blau oder nur im Rot verschieden sind.
        {"nur im Blau verschieden", std::vector<Punkt>(9, Punkt{0x00F03C32, 0x00003C32, 0x00F03C32}), Sicht::sichtbar},
        {"nur im Rot verschieden", std::vector<Punkt>(9, Punkt{0x003C32F0, 0x003C32F0, 0x003C3200}), Sicht::verdeckt},
        // Rootless XWayland: GDI liest den Schirm mit Erfolg, aber ueberall schwarz.
        {"Schirm ueberall schwarz", std::vector<Punkt>(9, Punkt{0, spiel, bild}), Sicht::ungeprueft},
        {"Schirm schwarz, Bild an zwei Punkten hell",
         {Punkt{0, spiel, bild}, Punkt{0, spiel, bild}, Punkt{0, 0, 0}, Punkt{0, spiel, 0}}, Sicht::ungeprueft},
        {"Schirm schwarz, Bild nur an einem Punkt hell", {Punkt{0, spiel, bild}, Punkt{0, spiel, 0}, Punkt{0, spiel, 0}},
         Sicht::sichtbar},
        {"Schirm an einem Punkt nicht schwarz", {Punkt{0, spiel, bild}, Punkt{0, spiel, bild}, Punkt{1, spiel, bild}},
         Sicht::unentschieden},
        {"dunkles Bild auf schwarzem Schirm", std::vector<Punkt>(9, Punkt{0, spiel, 0x00080808}), Sicht::sichtbar},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(schirmprobe::beurteilen(f.punkte.data(), static_cast<int>(f.punkte.size())), f.soll) << f.name;
}

TEST(Schirmprobe, VerdecktErstNachDreiLesungenWiederSichtbarNachEiner) {
    struct Schritt {
        Sicht lesung;
        bool wechsel, verdeckt;
    };
    const Schritt schritte[] = {
        {Sicht::verdeckt, false, false},     {Sicht::verdeckt, false, false},
        {Sicht::unentschieden, false, false},  // unterbricht die Folge nicht
        {Sicht::verdeckt, true, true},       {Sicht::verdeckt, false, true},
        {Sicht::unentschieden, false, true}, {Sicht::sichtbar, true, false},
        {Sicht::verdeckt, false, false},     {Sicht::sichtbar, false, false},  // setzt die Folge zurueck
        {Sicht::verdeckt, false, false},     {Sicht::verdeckt, false, false},
        {Sicht::verdeckt, true, true},
    };
    schirmprobe::Verlauf v;
    int n = 0;
    for (const Schritt& s : schritte) {
        ++n;
        EXPECT_EQ(v.aufnehmen(s.lesung), s.wechsel) << "Lesung " << n;
        EXPECT_EQ(v.verdeckt(), s.verdeckt) << "Lesung " << n;
    }
}

// Ein Schirm ohne Bild (XWayland) macht die Probe ungeprueft, nach so vielen Lesungen wie verdeckt;
// jede entschiedene Lesung gilt wieder. Verdeckt und ungeprueft im Wechsel entscheiden nichts.
TEST(Schirmprobe, UngeprueftNachDreiLesungen) {
    struct Schritt {
        Sicht lesung;
        bool wechsel;
        Sicht stand;
    };
    constexpr Sicht u = Sicht::ungeprueft, v = Sicht::verdeckt, s = Sicht::sichtbar, x = Sicht::unentschieden;
    const Schritt schritte[] = {
        {u, false, s}, {u, false, s}, {x, false, s}, {u, true, u},  {u, false, u}, {s, true, s},
        {u, false, s}, {v, false, s}, {u, false, s}, {v, false, s}, {v, false, s}, {v, true, v},
        {u, false, v}, {u, false, v}, {u, true, u},  {v, false, u}, {v, false, u}, {v, true, v},
    };
    schirmprobe::Verlauf verlauf;
    int n = 0;
    for (const Schritt& st : schritte) {
        ++n;
        EXPECT_EQ(verlauf.aufnehmen(st.lesung), st.wechsel) << "Lesung " << n;
        EXPECT_EQ(verlauf.stand(), st.stand) << "Lesung " << n;
        EXPECT_EQ(verlauf.verdeckt(), st.stand == v) << "Lesung " << n;
    }
}

// Auf dem Ersatz liest GetDC der Ueberlagerung nur, was GDI hineinmalte (nichts), nicht ihr
// gezeigtes Bild: so laesst sich hier nur das Verdecken zeigen. Ein zweites Fenster mit dem
// Probebild liegt immer oben genau ueber OMSIs Klientbereich, wie ein Fenstermanager das Spiel ueber
// die Ueberlagerung hebt.
TEST(Schirmprobe, ImLaufMeldetEinSpielUeberDemBildEinmalUndDerBerichtSagtVerdeckt) {
    for (const bool probe : {true, false}) {
        SCOPED_TRACE(probe ? "mit Schirmprobe" : "ohne (wie unter Windows)");
        lauf::zuruecksetzen();
        plattform::ersatz::angebot().ueberlagerungsweg.schirmprobe = probe;
        constexpr plattform::Rechteck klient{200, 150, 520, 350};
        const plattform::Fenstergriff omsi = lauf::omsi_anlegen(klient);
        Ablauf a;
        ASSERT_TRUE(a.starten(omsi, lauf::pruefbild_einstellungen())) << a.fehler;
        ASSERT_TRUE(lauf::laufen_bis(a, [&] { return plattform::fenster_sichtbar(a.ueberlagerung.fenster); }))
            << a.ende;
        const plattform::Fenstergriff deckel = lauf::omsi_anlegen(klient, false);
        ASSERT_TRUE(plattform::fenster_setzen(deckel, plattform::einfuegen_immer_oben, 0, 0, 0, 0,
                                              plattform::lage::ohne_groesse | plattform::lage::ohne_ort |
                                                  plattform::lage::ohne_aktivieren));
        const std::string aus = lauf::mitschreiben([&] {
            EXPECT_TRUE(lauf::laufen_fuer(a, 4.5)) << a.ende;
            a.berichten();
        });
        const std::string zeile =
            "Lage: auf dem Schirm liegt OMSI ueber dem Bild - der Fenstermanager haelt es darueber, das verbesserte "
            "Bild ist nicht zu sehen.\n";
        std::size_t n = 0;
        for (std::size_t p = aus.find(zeile); p != std::string::npos; p = aus.find(zeile, p + 1)) ++n;
        EXPECT_EQ(n, probe ? 1u : 0u) << aus;
        EXPECT_NE(aus.find(probe ? ", verdeckt\n" : ", sichtbar\n"), std::string::npos) << aus;
        a.beenden();
    }
    lauf::zuruecksetzen();
}

}  // namespace
