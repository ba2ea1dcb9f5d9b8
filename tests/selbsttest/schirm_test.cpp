// Die Pruefungen am Schirm auf dem Ersatz-Desktop (ohne Ueberlagerung: das Probebild selbst)
// und die Leistungsmessung auf der Ersatz-Grafikkarte. Jeder Fall laeuft in einem eigenen
// Kindprozess, damit seine Protokollzeilen und Zaehler fuer sich stehen.
#include <gtest/gtest.h>

#include <regex>

#include "plattform/ersatz/gpu/grafikangebot.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/fenster.h"
#include "selbsttest/leistung.h"
#include "selbsttest/probebild.h"
#include "selbsttest/pruefpunkt.h"
#include "selbsttest/schirmpruefung.h"
#include "tests/grundlagen/kindlauf.h"

using namespace plattform;

namespace {

// Ein Fenster der Klasse 'klasse' mit der Fensterfunktion 'funktion', Klientbereich 640 x 360
// bei (120, 120).
Fenstergriff testfenster(const char16_t* klasse, const char16_t* titel, Fensterfunktion funktion) {
    Fensterklasse k;
    k.name = klasse;
    k.funktion = funktion;
    klasse_anmelden(k);
    Rechteck r{0, 0, 640, 360};
    aussenrechteck_berechnen(r, stil::ueberlappt, 0);
    Fensteranlage a;
    a.klasse = k.name;
    a.titel = titel;
    a.stil = stil::ueberlappt;
    a.x = 120;
    a.y = 120;
    a.breite = r.breite();
    a.hoehe = r.hoehe();
    Fenstergriff f = 0;
    fenster_anlegen(a, f);
    fenster_zeigen(f, zeigen::ohne_aktivieren);
    fenster_auffrischen(f);
    return f;
}

// Ein Fenster mit dem Probebild.
Fenstergriff probefenster() { return testfenster(u"KranichTestProbe", u"Probe", probebild_fensterfunktion); }

std::intptr_t still(Fenstergriff f, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    return fenster_standard(f, n, w, l);
}

// Ein Fenster, das das Probebild um einen Versatz verschoben malt, den Rest grau wie ein Rahmen:
// so saehe eine Ueberlagerung aus, die einen Punkt daneben liegt oder eine Zeile zu hoch ausschneidet.
Punkt versatz{0, 0};

std::intptr_t versetzt_malen(Fenstergriff f, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    if (n == nachricht::hintergrund) return 1;
    if (n != nachricht::malen) return fenster_standard(f, n, w, l);
    Ref<Zeichenflaeche> dc;
    if (!gelungen(malen_beginnen(f, dc))) return 0;
    Rechteck k;
    klientrechteck(f, k);
    Ref<Speicherbild> bild;
    if (gelungen(speicherbild_anlegen(*dc, k.breite(), k.hoehe(), bild))) {
        probebild_malen(*bild, k.breite(), k.hoehe());
        dc->rechteck_fuellen(k, farbe(160, 160, 160));
        dc->uebertragen(versatz.x, versatz.y, k.breite(), k.hoehe(), *bild, 0, 0, blt_kopieren);
    }
    return 0;
}

}  // namespace

TEST(Schirm, AbgreifenZeigtDasProbebild) {
    const auto e = im_kind([] {
        const Fenstergriff f = probefenster();
        Schirmbild s;
        if (!klient_abgreifen(f, s) || s.breite() != 640 || s.hoehe() != 360) return 1;
        if (s.farbe(60, 50) != probebild_flecken[0].farbe.farbe()) return 2;
        if (s.farbe(225, 215) != 0xFFFFFFu) return 3;  // auf der Linie
        Schirmbild leer;
        if (schirm_abgreifen({10, 10, 10, 20}, leer) || schirm_abgreifen({10, 10, 5, 20}, leer)) return 4;
        // Ein gescheiterter Abgriff laesst nichts stehen, weder das vorige Bild noch Schwarz.
        ersatz::stoerung_setzen("BitBlt", e_fail);
        if (klient_abgreifen(f, s)) return 5;
        if (s.farbe(60, 50) != farbe_ausserhalb || s.farbe(0, 0) != farbe_ausserhalb) return 6;
        if (!klient_abgreifen(f, s) || s.farbe(60, 50) != probebild_flecken[0].farbe.farbe()) return 7;
        if (schirm_abgreifen({10, 10, 10, 20}, s) || s.farbe(60, 50) != farbe_ausserhalb) return 8;
        ersatz::stoerung_setzen("GetClientRect", e_fail);
        klient_abgreifen(f, s);
        if (!klient_abgreifen(f, s)) return 9;
        ersatz::stoerung_setzen("GetClientRect", e_fail);
        if (klient_abgreifen(f, s) || s.farbe(60, 50) != farbe_ausserhalb) return 10;
        return 0;
    });
    EXPECT_EQ(e.code, 0) << e.ausgabe;
}

// Einen Punkt oder eine Zeile daneben: die Mitten der Flecken merken es nicht, die aeussersten
// Punkte der Ecken schon (je zwei von vier zeigen den Rahmen).
TEST(Schirm, EckenMerkenEinenPunktVersatz) {
    const Punkt faelle[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    for (Punkt v : faelle) {
        SCOPED_TRACE(std::to_string(v.x) + "," + std::to_string(v.y));
        const auto e = im_kind([v] {
            versatz = v;
            const Fenstergriff f = testfenster(u"KranichTestVersetzt", u"Versetzt", versetzt_malen);
            flecken_pruefen("Versetzt", f, false);
            return 0;
        });
        ASSERT_EQ(e.code, 0) << e.ausgabe;
        const auto z = e.zeilen();
        ASSERT_EQ(z.size(), 6u) << e.ausgabe;
        for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(z[i].rfind("  [ OK ] Versetzt: Fleck ", 0), 0u) << z[i];
        EXPECT_EQ(z[5], "  [FEHL] Versetzt: alle vier Ecken deckungsgleich - 2 von 4");
    }
}

TEST(Schirm, FleckenOhneUeberlagerungUndUmgekehrt) {
    const auto e = im_kind([] {
        const Fenstergriff f = probefenster();
        flecken_pruefen("Roh", f, false);
        flecken_pruefen("Pruefbild", f, true);                     // ohne Ueberlagerung zeigt niemand das Gegenbild
        return pruefstand().bestanden * 20 + pruefstand().gesamt;  // unter 256
    });
    EXPECT_EQ(e.code, 6 * 20 + 12);
    const std::vector<std::string> erwartet = {
        "  [ OK ] Roh: Fleck 1 - soll 2828C8, ist 2828C8",
        "  [ OK ] Roh: Fleck 2 - soll 3CB428, ist 3CB428",
        "  [ OK ] Roh: Fleck 3 - soll C83C1E, ist C83C1E",
        "  [ OK ] Roh: Fleck 4 - soll E6E6E6, ist E6E6E6",
        "  [ OK ] Roh: Fleck unten rechts - soll 00C8FA, ist 00C8FA",
        "  [ OK ] Roh: alle vier Ecken deckungsgleich - 4 von 4",
        "  [FEHL] Pruefbild: Fleck 1 - soll D7D737, ist 2828C8",
    };
    const auto z = e.zeilen();
    ASSERT_GE(z.size(), erwartet.size());
    for (std::size_t i = 0; i < erwartet.size(); ++i) EXPECT_EQ(z[i], erwartet[i]);
    EXPECT_EQ(z.back(), "  [FEHL] Pruefbild: alle vier Ecken deckungsgleich - 0 von 4");
}

TEST(Schirm, VerdecktesFensterWirdBenannt) {
    const auto e = im_kind([] {
        const Fenstergriff f = probefenster();
        if (!frei_sichtbar(f, "Frei")) return 1;  // frei: ohne Zeile
        Fensterklasse k;
        k.name = u"KranichTestDecke";
        k.funktion = still;
        klasse_anmelden(k);
        // Deckt nur die letzte der fuenf Stellen, (480, 180) im Klientbereich.
        Punkt p{470, 170};
        klient_zu_schirm(f, p);
        Fensteranlage a;
        a.klasse = k.name;
        a.titel = u"Decke";
        a.stil = stil::aufklapp | stil::sichtbar;
        a.exstil = exstil::immer_oben;
        a.x = p.x;
        a.y = p.y;
        a.breite = 20;
        a.hoehe = 20;
        Fenstergriff decke = 0;
        fenster_anlegen(a, decke);
        if (frei_sichtbar(f, "Effekte")) return 2;
        // Ein geschichtetes, durchklickbares Fenster (wie die Ueberlagerung) verdeckt nicht.
        fenster_zerstoeren(decke);
        a.exstil = exstil::immer_oben | exstil::geschichtet | exstil::durchsichtig;
        fenster_anlegen(a, decke);
        schichtattribute_setzen(decke, 0, 255, schicht_alpha);
        return frei_sichtbar(f, "Durchsichtig") ? 0 : 3;
    });
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.zeilen(), std::vector<std::string>{"  [FEHL] Effekte: Ersatzfenster frei sichtbar - verdeckt von "
                                                   "KranichTestDecke \"Decke\" - Schirmvergleiche sagen hier nichts"});
}

TEST(Leistung, MisstDreiVariantenUndOhneGrafikkarteDenFehler) {
    const auto e = im_kind([] {
        leistung_messen(64, 48);
        if (ersatz::vulkan_pruefmeldungen() != 0) return 99;
        ersatz::grafikangebot().adapter.clear();
        leistung_messen(1920, 1080);
        return pruefstand().bestanden * 10 + pruefstand().gesamt;
    });
    EXPECT_EQ(e.code, 12);
    const auto z = e.zeilen();
    ASSERT_EQ(z.size(), 7u) << e.ausgabe;
    EXPECT_EQ(z[0], "  (Leistungsmessung 64x48)");
    const char* varianten[] = {"alles an", "ohne Kantenglaettung", "ohne Ueberstrahlen"};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::regex_match(z[1 + i], std::regex(std::string("  Leistung 64x48, ") + varianten[i] +
                                                          R"(: [0-9]+\.[0-9][0-9] ms je Bild \(.+\))")))
            << z[1 + i];
    EXPECT_TRUE(std::regex_match(z[4], std::regex(R"(  \[ OK \] Leistung 64x48 messbar - [0-9]+\.[0-9][0-9] ms)")))
        << z[4];
    EXPECT_EQ(z[5], "  (Leistungsmessung 1920x1080)");
    EXPECT_EQ(z[6], "  [FEHL] Leistungsmessung: Geraet - keine Grafikkarte gefunden");
}

// Ein Taktwechsel mitten in der Messung macht die Zeit wertlos: -1.00 ms, und der Punkt scheitert.
TEST(Leistung, UnterbrocheneMessungScheitert) {
    const auto e = im_kind([] {
        ersatz::grafikangebot().zeitstempel_unterbrochen = true;
        leistung_messen(32, 16);
        return pruefstand().bestanden * 10 + pruefstand().gesamt;
    });
    EXPECT_EQ(e.code, 1);
    const auto z = e.zeilen();
    ASSERT_EQ(z.size(), 5u) << e.ausgabe;
    EXPECT_TRUE(z[1].find(", alles an: -1.00 ms je Bild (") != std::string::npos) << z[1];
    EXPECT_EQ(z[4], "  [FEHL] Leistung 32x16 messbar - -1.00 ms");
}
