// Befehlszeile, Proben des Systems und das Finden des Spiels, im Prozess geprueft.
#include <gtest/gtest.h>

#include <vector>

#include "grafik/faehigkeiten.h"
#include "plattform/ersatz/angebot.h"
#include "plattform/ersatz/stoerung.h"
#include "start/dpi.h"
#include "start/omsi.h"
#include "start/startangaben.h"

namespace {

Zerlegungsergebnis zerlegen(std::vector<std::u16string> args, Startangaben& a) {
    args.insert(args.begin(), u"Kranich-Bild.exe");
    std::vector<const char16_t*> z;
    for (const auto& s : args) z.push_back(s.c_str());
    return startangaben_lesen(static_cast<int>(z.size()), z.data(), a);
}

}  // namespace

TEST(Startangaben, WerteUndWiederholungen) {
    Startangaben a;
    auto z = zerlegen({u"--omsi", u"1234", u"--eltern", u"77x", u"--einstellungen", u"s.ini", u"--protokoll",
                       u"--selbsttest", u"--erzwingen", u"--umgebung"},
                      a);
    EXPECT_EQ(z.art, Zerlegung::fertig);
    EXPECT_EQ(a.omsi_pid, 1234u);
    EXPECT_FALSE(a.omsi_auto);
    EXPECT_EQ(a.eltern_pid, 77u);
    EXPECT_EQ(a.einstellungen_pfad, u"s.ini");
    EXPECT_EQ(a.protokoll_pfad, u"--selbsttest");  // ein Wert wird nie als Angabe gelesen
    EXPECT_FALSE(a.selbsttest_an);
    EXPECT_TRUE(a.erzwingen);
    EXPECT_TRUE(a.umgebung_an);

    // "auto" bleibt gesetzt, eine spaetere Zahl ueberschreibt nur die Kennung.
    Startangaben b;
    zerlegen({u"--omsi", u"auto", u"--omsi", u"99"}, b);
    EXPECT_TRUE(b.omsi_auto);
    EXPECT_EQ(b.omsi_pid, 99u);
    Startangaben c;
    zerlegen({u"--omsi", u"AUTO"}, c);
    EXPECT_FALSE(c.omsi_auto);
    EXPECT_EQ(c.omsi_pid, 0u);
}

TEST(Startangaben, UnbekanntUndErsatzfenster) {
    struct Fall {
        std::vector<std::u16string> args;
        Zerlegung art;
        std::u16string argument;
        double sekunden;
    };
    const Fall faelle[] = {
        {{u"--protokoll", u"x.log", u"--was"}, Zerlegung::unbekannt, u"--was", 60.0},
        {{u"--ersatzfenster"}, Zerlegung::ersatzfenster, u"", 60.0},
        {{u"--ersatzfenster", u"2.5", u"--unsinn"}, Zerlegung::ersatzfenster, u"", 2.5},
        {{u"--ersatzfenster", u"bald"}, Zerlegung::ersatzfenster, u"", 0.0},
        {{u"--umgebung", u"--ersatzfenster", u"1"}, Zerlegung::ersatzfenster, u"", 1.0},
        {{u"--ersatzfenster", u"1", u"--was"}, Zerlegung::ersatzfenster, u"", 1.0},
    };
    for (const Fall& f : faelle) {
        Startangaben a;
        const auto z = zerlegen(f.args, a);
        EXPECT_EQ(z.art, f.art);
        EXPECT_EQ(z.argument, f.argument);
        EXPECT_DOUBLE_EQ(z.sekunden, f.sekunden);
    }
}

TEST(Startangaben, GanzzahlAusFuehrendenZiffern) {
    const std::pair<const char16_t*, std::uint32_t> faelle[] = {
        {u"1234", 1234}, {u"12ab", 12}, {u"abc", 0}, {u"", 0}, {u" 7", 7}, {u"+8", 8}, {u"-5", 0},
        {u"4294967295", 4294967295u}, {u"99999999999", 4294967295u}};
    for (const auto& [text, wert] : faelle) EXPECT_EQ(ganzzahl_lesen(text), wert);
}

TEST(Faehigkeiten, ProbenFolgenDemAngebot) {
    using plattform::ersatz::angebot;
    plattform::ersatz::angebot_zuruecksetzen();
    auto f = faehigkeiten_pruefen();
    EXPECT_TRUE(f.aufnahme_moeglich && f.mauszeiger_ausblendbar && f.rahmen_abschaltbar);

    angebot().mauszeiger = false;
    angebot().rahmen = false;
    f = faehigkeiten_pruefen();
    EXPECT_TRUE(f.aufnahme_moeglich);
    EXPECT_FALSE(f.mauszeiger_ausblendbar || f.rahmen_abschaltbar);

    // Ohne die Aufnahmeklasse scheitert schon die erste Probe: alles bleibt false.
    plattform::ersatz::angebot_zuruecksetzen();
    plattform::ersatz::stoerung_setzen("IsSupported", plattform::code(0x80040154u));
    f = faehigkeiten_pruefen();
    EXPECT_FALSE(f.aufnahme_moeglich || f.mauszeiger_ausblendbar || f.rahmen_abschaltbar);

    // Ein Fehler mitten drin laesst das schon Gefundene stehen.
    plattform::ersatz::stoerung_setzen("IsPropertyPresent", plattform::e_fail);
    f = faehigkeiten_pruefen();
    EXPECT_TRUE(f.aufnahme_moeglich);
    EXPECT_FALSE(f.mauszeiger_ausblendbar || f.rahmen_abschaltbar);
    plattform::ersatz::stoerungen_aufheben();

    angebot().version_lesbar = false;
    const Windowsversion v = windowsversion_lesen();
    EXPECT_EQ(v.haupt + v.neben + v.build, 0u);
    plattform::ersatz::angebot_zuruecksetzen();
    EXPECT_EQ(windowsversion_lesen().build, 22631u);
}

TEST(Omsi, OeffnenUndSuchenBeiFehlern) {
    Prozessgriffe g;
    EXPECT_FALSE(prozesse_oeffnen(0, 0, g));
    // Ein Launcher, der sich nicht oeffnen laesst, wird nicht beobachtet; kein Fehler.
    plattform::ersatz::stoerung_setzen("OpenProcess", plattform::e_accessdenied, 1, 1);
    EXPECT_TRUE(prozesse_oeffnen(static_cast<std::uint32_t>(getpid()), static_cast<std::uint32_t>(getpid()), g));
    EXPECT_TRUE(g.omsi);
    EXPECT_FALSE(g.eltern);
    EXPECT_FALSE(prozess_beendet(*g.omsi));
    plattform::ersatz::stoerungen_aufheben();

    plattform::ersatz::stoerung_setzen("CreateToolhelp32Snapshot", plattform::e_fail);
    EXPECT_EQ(omsi_suchen(), 0u);
    plattform::ersatz::stoerungen_aufheben();
}

// Eine Zeile nur, wo das Manifest nicht wirkte: was war, und ob es jetzt stimmt.
TEST(Dpi, ZeileNurWennDasManifestNichtWirkte) {
    using enum plattform::Dpibewusstsein;
    struct Fall {
        plattform::Dpilage lage;
        std::string zeile;
    };
    const std::string kompatibel = " (eine Kompatibilitaetseinstellung?)";
    const Fall faelle[] = {
        {{pro_bildschirm, pro_bildschirm, false}, ""},
        {{unbekannt, unbekannt, false}, ""},
        {{keins, pro_bildschirm, true},
         "DPI: Das Programm lief ohne DPI-Bewusstsein" + kompatibel + " - jetzt pro Bildschirm fuer den ganzen Prozess."},
        {{system, pro_bildschirm, false},
         "DPI: Das Programm lief nur systemweit DPI-bewusst" + kompatibel +
             " - jetzt pro Bildschirm fuer jeden Faden, der Fenster misst."},
        {{keins, keins, false},
         "DPI: Das Programm lief ohne DPI-Bewusstsein" + kompatibel +
             " und laesst sich nicht umstellen - bei Anzeigeskalierung ueber 100 % liegt das Bild neben OMSI."},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.zeile);
        EXPECT_EQ(dpi_zeile(f.lage), f.zeile);
    }
}
