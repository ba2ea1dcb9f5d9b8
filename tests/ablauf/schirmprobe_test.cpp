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

TEST(Schirmprobe, EinNeuesBildZwischenDenLesungenZaehltNicht) {
    // Das Bild der Ueberlagerung wechselte waehrend der Lesung: der Schirm zeigt noch das alte, das
    // nun wie das Spiel aussieht. Kein "verdeckt" daraus.
    Punkt gerissen{spiel, spiel, bild, true};
    const std::vector<Punkt> punkte(9, gerissen);
    EXPECT_EQ(schirmprobe::beurteilen(punkte.data(), 9), Sicht::unentschieden);
    gerissen.unruhig = false;
    const std::vector<Punkt> ruhig(9, gerissen);
    EXPECT_EQ(schirmprobe::beurteilen(ruhig.data(), 9), Sicht::verdeckt);
}

// Im Lauf: was eine Lesung ueber den Compositor vermuten laesst. Ohne ihn liest das Spiel sich
// unter der Ueberlagerung schwarz (Xvfb) oder als ihr Bild (Xorg); mit ihm als es selbst.
TEST(Schirmprobe, VerdachtOhneFensterbildAusEinerLesung) {
    constexpr std::uint32_t kaum = spiel + 0x00030303, weiss = 0x00FFFFFF, dunkel = 0x00050505,
                            dunkel_bild = 0x000F0F0F, magenta = 0x00FE00FF;
    const auto neun = [](Punkt p) { return std::vector<Punkt>(9, p); };
    std::vector<Punkt> ein_schwarzer = neun(Punkt{bild, spiel, bild});
    ein_schwarzer[4] = Punkt{bild, 0, bild};
    std::vector<Punkt> meist_unruhig = neun(Punkt{bild, 0, bild, true});
    meist_unruhig[0].unruhig = meist_unruhig[1].unruhig = meist_unruhig[2].unruhig = meist_unruhig[3].unruhig = false;
    std::vector<Punkt> halb_ruhig = meist_unruhig;
    halb_ruhig[4].unruhig = false;
    struct Fall {
        const char* name;
        std::vector<Punkt> punkte;
        bool soll;
    };
    const Fall faelle[] = {
        {"mit Compositor, deutlich verbessert", neun(Punkt{bild, spiel, bild}), false},
        {"mit Compositor, kaum veraendert", neun(Punkt{kaum, spiel, kaum}), false},
        {"Xvfb ohne Compositor: schwarz unter dem Bild", neun(Punkt{bild, 0, bild}), true},
        {"Xorg ohne Compositor: das eigene Bild", neun(Punkt{bild, bild, bild}), true},
        {"Xorg ohne Compositor, Farbtiefe gerundet", neun(Punkt{bild, bild + 0x00020001, bild}), true},
        // Beides heisst nur Verdacht: der Ablauf versteckt und probt erst, wenn das Spiel wieder hell ist.
        {"schwarzes Ladebild mit Pruefbild", neun(Punkt{weiss, 0, weiss}), true},
        {"schwarzes Ladebild, Bild auch schwarz", neun(Punkt{0, 0, 0}), true},
        {"dunkles Spiel, nicht ganz schwarz", neun(Punkt{dunkel_bild, dunkel, dunkel_bild}), false},
        // Eine Nachtfahrt: die Kette aendert die dunklen Punkte kaum; das sieht aus wie das eigene
        // Bild, ist aber zu dunkel, um darauf zu verstecken.
        {"dunkles Spiel, Kette aendert kaum", neun(Punkt{dunkel + 0x00010101, dunkel, dunkel + 0x00010101}), false},
        {"ein Punkt flackert schwarz", ein_schwarzer, false},
        {"Spiel in einer Markenfarbe", neun(Punkt{bild, magenta, bild}), false},
        {"OMSI liegt ueber dem Bild", neun(Punkt{spiel, spiel, bild}), false},
        {"fremdes Fenster ueber allem", neun(Punkt{0x00808080, 0, bild}), false},
        {"neue Bilder waehrend der Lesung", neun(Punkt{bild, 0, bild, true}), false},
        {"nur vier von neun Punkten ruhig", meist_unruhig, false},
        {"fuenf von neun Punkten ruhig", halb_ruhig, true},
        {"keine Punkte", {}, false},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(schirmprobe::verdacht_ohne_fensterbild(f.punkte.data(), static_cast<int>(f.punkte.size())), f.soll)
            << f.name;
}

// Die Probe: versteckt lag das Spiel offen ('offen'), dann zeigt die Ueberlagerung ein Bild aus
// dieser Zeit, und eine Lesung entscheidet.
TEST(Schirmprobe, ProbeNachDemVerstecken) {
    using schirmprobe::Halt;
    constexpr std::uint32_t kaum = spiel + 0x00000300, anders = 0x00205020, dunkel = 0x00050505;
    const auto neun = [](Punkt p) { return std::vector<Punkt>(9, p); };
    std::vector<Punkt> gemischt = neun(Punkt{bild, spiel, bild});
    for (int i = 0; i < 4; ++i) gemischt[i] = Punkt{bild, 0, bild};
    std::vector<Punkt> zwei_schwarz = neun(Punkt{bild, anders, bild});
    zwei_schwarz[0] = zwei_schwarz[8] = Punkt{bild, 0, bild};
    struct Fall {
        const char* name;
        std::uint32_t offen;
        std::vector<Punkt> punkte;
        Halt soll;
    };
    const Fall faelle[] = {
        {"Compositor haelt", spiel, neun(Punkt{bild, spiel, bild}), Halt::gehalten},
        {"Compositor haelt, Bild kaum anders", spiel, neun(Punkt{kaum, spiel, kaum}), Halt::gehalten},
        {"Xvfb ohne Compositor", spiel, neun(Punkt{bild, 0, bild}), Halt::fehlt},
        {"Xorg ohne Compositor", spiel, neun(Punkt{bild, bild, bild}), Halt::fehlt},
        {"Xorg ohne Compositor, Bild kaum anders", spiel, neun(Punkt{kaum, kaum, kaum}), Halt::fehlt},
        // Aendert die Kette nichts, ist es gleich, was der Spieler sieht: keine Aussage.
        {"Bild gleich dem Spiel", spiel, neun(Punkt{spiel, spiel, spiel}), Halt::unentschieden},
        {"Ueberlagerung noch nicht auf dem Schirm", spiel, neun(Punkt{spiel, spiel, bild}), Halt::unentschieden},
        {"Spiel bewegt sich", spiel, neun(Punkt{bild, anders, bild}), Halt::unentschieden},
        {"zwei Punkte wurden schwarz, der Rest bewegt sich", spiel, zwei_schwarz, Halt::fehlt},
        {"offen zu dunkel fuer schwarz", dunkel, neun(Punkt{bild, 0, bild}), Halt::unentschieden},
        {"halb schwarz, halb gehalten", spiel, gemischt, Halt::unentschieden},
        {"neue Bilder waehrend der Lesung", spiel, neun(Punkt{bild, 0, bild, true}), Halt::unentschieden},
    };
    for (const Fall& f : faelle) {
        const std::vector<std::uint32_t> offen(f.punkte.size(), f.offen);
        EXPECT_EQ(schirmprobe::probe_beurteilen(f.punkte.data(), offen.data(), static_cast<int>(f.punkte.size())),
                  f.soll)
            << f.name;
    }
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

namespace {

// Ein blosser Verdacht, waehrend das Spiel steht (Pausenmenue): nach dem Verstecken kommt von sich
// aus kein neues Bild. Die Aufnahme liefert wie unter Wine ein verworfenes Bild noch einmal; der
// Ablauf muss es verlangen, sonst bekommt die Probe nie ein Bild, und das verbesserte Bild bliebe
// fort, bis sich das Spiel bewegt.
TEST(Schirmprobe, NachEinemVerdachtKommtDasBildBeiStehendemSpielWieder) {
    lauf::zuruecksetzen();
    plattform::ersatz::angebot().ueberlagerungsweg.schirmprobe = true;
    plattform::ersatz::angebot().verworfene_nochmal = true;
    constexpr plattform::Rechteck klient{200, 150, 520, 350};
    const plattform::Fenstergriff omsi = lauf::omsi_anlegen(klient);
    Ablauf a;
    ASSERT_TRUE(a.starten(omsi, lauf::pruefbild_einstellungen())) << a.fehler;
    ASSERT_TRUE(lauf::laufen_bis(a, [&] { return plattform::fenster_sichtbar(a.ueberlagerung.fenster); })) << a.ende;

    // Zwei Lesungen, wie sie ein Xvfb ohne Compositor gaebe: unter der Ueberlagerung liest das Spiel
    // schwarz. Der Ersatz liest am Spiel immer das Spiel; hier ist es ein Fehlverdacht.
    std::vector<Punkt> verdacht(schirmprobe::punktzahl, Punkt{bild, 0, bild});
    for (int i = 0; i < Fensterbildwache::verdacht_folge; ++i)
        a.wache.im_lauf(verdacht.data(), schirmprobe::punktzahl, sekunden());
    ASSERT_EQ(a.wache.stand(), Fensterbildwache::Stand::versteckt);
    a.frisches_bild = false;
    ASSERT_TRUE(lauf::laufen_bis(a, [&] { return !plattform::fenster_sichtbar(a.ueberlagerung.fenster); })) << a.ende;

    // Ohne dass sich das Spiel regt: Probe, kein Urteil (der Ersatz liest in der Ueberlagerung nichts),
    // wieder zu sehen.
    EXPECT_TRUE(lauf::laufen_bis(
        a,
        [&] {
            return a.wache.stand() == Fensterbildwache::Stand::laeuft && plattform::fenster_sichtbar(a.ueberlagerung.fenster);
        },
        10.0))
        << "Stand der Wache " << static_cast<int>(a.wache.stand());
    a.beenden();
    lauf::zuruecksetzen();
}

}  // namespace
