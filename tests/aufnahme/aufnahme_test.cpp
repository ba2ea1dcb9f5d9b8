// Die Aufnahme auf dem Ersatz: Start mit seinen Schaltern und Fehlertexten, die Uebergabe
// des neuesten Bildes mit nutzbarer Groesse, das Schliessen des Fensters und das Beenden.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "grafik/aufnahme.h"
#include "plattform/ersatz/angebot.h"
#include "plattform/ersatz/aufnahme/stand.h"
#include "plattform/ersatz/gpu/grafikangebot.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/system.h"
#include "protokoll/protokoll.h"
#include "tests/aufnahme/umgebung.h"

using namespace plattform;
using pruef::grafik;

namespace {

ersatz::Aufnahmestand& stand() { return ersatz::aufnahmestand(); }

// nullptr entfernt die Variable.
void umgebung_setzen(const char* name, const char* wert) {
    if (wert) setenv(name, wert, 1);
    else unsetenv(name);
}

class AufnahmeTest : public ::testing::Test {
protected:
    void SetUp() override {
        grafik();
        pruef::alles_zuruecksetzen();
        umgebung_setzen("BILD_MIT_RAHMEN", nullptr);
    }
    void TearDown() override {
        aufnahme.beenden();
        pruef::alles_zuruecksetzen();
        umgebung_setzen("BILD_MIT_RAHMEN", nullptr);
    }

    bool starten(Fenstergriff f) { return aufnahme.starten(grafik().geraet.get(), f, text); }

    // Wartet, bis mindestens 'n' Bilder geliefert sind.
    static bool geliefert(int n) {
        return pruef::warten_bis([n] { return stand().bilder_geliefert >= n; });
    }

    struct Bild {
        bool da = false;
        Ref<Textur> textur;
        std::int32_t breite = 0, hoehe = 0;
        std::int64_t zeit = 0;
    };
    Bild holen() {
        Bild b;
        b.da = aufnahme.naechstes_bild(b.textur, b.breite, b.hoehe, b.zeit);
        return b;
    }
    // Nimmt Bilder, bis eines genommen ist, das 'passt'.
    template <class F>
    Bild holen_bis(F passt) {
        Bild b;
        EXPECT_TRUE(pruef::warten_bis([&] {
            b = holen();
            return b.da && passt(b);
        }));
        return b;
    }

    Aufnahme aufnahme;
    std::string text;
};

// 0x00RRGGBB
constexpr std::uint32_t rot = 0x00C02010u, blau = 0x001030D0u;

TEST_F(AufnahmeTest, LaeuftUndGibtDasFensterMitRahmenUndTitel) {
    const Rechteck aussen{100, 80, 260, 200};
    const Fenstergriff f = pruef::testfenster(aussen, true, rot);
    Rechteck grenzen, klient;
    ASSERT_TRUE(gelungen(rahmengrenzen(f, grenzen)));
    Punkt ursprung;
    ASSERT_TRUE(klient_zu_schirm(f, ursprung));
    ASSERT_TRUE(klientrechteck(f, klient));

    const std::int64_t vorher = zaehler_stand();
    ASSERT_TRUE(starten(f)) << text;
    EXPECT_TRUE(aufnahme.ohne_rahmen);
    EXPECT_TRUE(aufnahme.jedes_bild);
    EXPECT_EQ(stand().mauszeiger, 0);
    EXPECT_EQ(stand().rahmen, 0);
    EXPECT_EQ(stand().abstand, 10000);
    EXPECT_EQ(stand().starts, 1);
    EXPECT_EQ(aufnahme.groesse, (GroesseInt32{grenzen.breite(), grenzen.hoehe()}));
    ASSERT_TRUE(aufnahme.ereignis);

    // Das erste Bild weckt ueber das Ereignis.
    EXPECT_EQ(aufnahme.ereignis->warten(5000), warten_signalisiert);
    Bild b = holen();
    const std::int64_t nachher = zaehler_stand();
    ASSERT_TRUE(b.da);
    EXPECT_EQ(b.breite, grenzen.breite());
    EXPECT_EQ(b.hoehe, grenzen.hoehe());
    // Die Zeit liegt auf der Zeitbasis des Zaehlers, in 100 ns.
    const double f100 = 1e7 / static_cast<double>(zaehler_frequenz());
    EXPECT_GE(b.zeit, static_cast<std::int64_t>(vorher * f100) - 1);
    EXPECT_LE(b.zeit, static_cast<std::int64_t>(nachher * f100) + 1);

    Texturbeschreibung d;
    b.textur->beschreibung(d);
    EXPECT_EQ(d.format, format_b8g8r8a8_unorm);
    const pruef::Punkte p = pruef::textur_lesen(*b.textur);
    // Oben die Titelleiste, im Klientbereich das Bild des Fensters.
    EXPECT_NE(p.bei(static_cast<std::uint32_t>(grenzen.breite() / 2), 2), rot);
    const auto kx = static_cast<std::uint32_t>(ursprung.x - grenzen.links + klient.breite() / 2);
    const auto ky = static_cast<std::uint32_t>(ursprung.y - grenzen.oben + klient.hoehe() / 2);
    EXPECT_EQ(p.bei(kx, ky), rot);
    aufnahme.bild_freigeben();
    EXPECT_FALSE(aufnahme.bild);
}

// Nur das Fenster selbst wird aufgenommen, nicht was davor liegt.
TEST_F(AufnahmeTest, VerdeckendesFensterErscheintNicht) {
    const Fenstergriff f = pruef::testfenster({50, 50, 150, 150}, false, rot);
    pruef::testfenster({60, 60, 140, 140}, false, blau);
    ASSERT_TRUE(starten(f)) << text;
    ASSERT_TRUE(geliefert(1));
    Bild b = holen();
    ASSERT_TRUE(b.da);
    EXPECT_EQ(pruef::textur_lesen(*b.textur).bei(50, 50), rot);
}

TEST_F(AufnahmeTest, ZweiBilderNurDasNeuereDasAeltereGeschlossen) {
    const Fenstergriff f = pruef::testfenster({0, 0, 64, 48}, false, rot);
    ASSERT_TRUE(starten(f)) << text;
    ASSERT_TRUE(geliefert(1));
    pruef::farbe_setzen(f, blau);
    ASSERT_TRUE(geliefert(2));
    Bild b = holen();
    ASSERT_TRUE(b.da);
    EXPECT_EQ(pruef::textur_lesen(*b.textur).bei(10, 10), blau);
    EXPECT_EQ(stand().bilder_geschlossen, 1);

    // Ohne neues Bild: false, das gehaltene Bild bleibt, wie es war.
    Aufnahmebild* gehalten = aufnahme.bild.get();
    Bild leer = holen();
    EXPECT_FALSE(leer.da);
    EXPECT_EQ(aufnahme.bild.get(), gehalten);
    EXPECT_EQ(stand().bilder_geschlossen, 1);
}

// Wie bei DWM zaehlt jedes Neumalen als neuer Inhalt, auch mit denselben Punkten: ein Fenster,
// das sich regelmaessig neu malt, liefert einen steten Bildstrom. Minimiert liefert es nichts.
TEST_F(AufnahmeTest, NeumalenLiefertMinimiertNicht) {
    const Fenstergriff f = pruef::testfenster({0, 0, 64, 48}, false, rot);
    ASSERT_TRUE(starten(f)) << text;
    ASSERT_TRUE(geliefert(1));
    ASSERT_TRUE(holen().da);
    // Ohne Malen kommt nichts nach.
    EXPECT_FALSE(pruef::warten_bis([] { return stand().bilder_geliefert >= 2; }, 100));
    neu_malen_lassen(f, false);
    ASSERT_TRUE(geliefert(2));
    Bild b = holen();
    ASSERT_TRUE(b.da);
    EXPECT_EQ(pruef::textur_lesen(*b.textur).bei(10, 10), rot);

    fenster_zeigen(f, zeigen::minimieren);
    pruef::nachrichten_pumpen();
    const int vorher = stand().bilder_geliefert;
    neu_malen_lassen(f, false);
    pruef::farbe_setzen(f, blau);
    EXPECT_FALSE(pruef::warten_bis([vorher] { return stand().bilder_geliefert > vorher; }, 150));
    fenster_zeigen(f, zeigen::wiederherstellen);
    ASSERT_TRUE(geliefert(vorher + 1));
    b = holen_bis([](const Bild& x) { return x.breite == 64 && x.hoehe == 48; });
    EXPECT_EQ(pruef::textur_lesen(*b.textur).bei(10, 10), blau);
}

// Der Vorrat hat zwei Puffer: ein festgehaltenes Bild und ein wartendes halten die Lieferung
// an, bis eines zurueckkommt; dann kommt das neueste Bild.
TEST_F(AufnahmeTest, VollerVorratLiefertNachDerRueckgabe) {
    const Fenstergriff f = pruef::testfenster({0, 0, 40, 40}, false, rot);
    ASSERT_TRUE(starten(f)) << text;
    ASSERT_TRUE(geliefert(1));
    ASSERT_TRUE(holen().da);  // festgehalten
    pruef::farbe_setzen(f, blau);
    ASSERT_TRUE(geliefert(2));
    pruef::farbe_setzen(f, 0x00FFFF00u);
    EXPECT_FALSE(pruef::warten_bis([] { return stand().bilder_geliefert >= 3; }, 100));
    Bild b = holen();  // gibt das erste zurueck, nimmt das zweite
    ASSERT_TRUE(b.da);
    EXPECT_EQ(pruef::textur_lesen(*b.textur).bei(5, 5), blau);
    ASSERT_TRUE(geliefert(3));
    b = holen();
    ASSERT_TRUE(b.da);
    EXPECT_EQ(pruef::textur_lesen(*b.textur).bei(5, 5), 0x00FFFF00u);
}

// Ein Fenster der Groesse 0 x 0 beginnt mit 16 x 16; das erste Bild mit gueltigem Inhalt legt
// den Vorrat neu an. Groesserer Inhalt als die Textur: die Textur begrenzt; kleinerer: der Inhalt.
TEST_F(AufnahmeTest, GroessenFolgenDemInhalt) {
    const Fenstergriff f = pruef::testfenster({10, 10, 10, 10}, false, rot);
    ASSERT_TRUE(starten(f)) << text;
    EXPECT_EQ(aufnahme.groesse, (GroesseInt32{16, 16}));
    ASSERT_TRUE(geliefert(1));
    EXPECT_FALSE(holen().da);  // Inhalt 0 x 0: nichts Nutzbares, kein neuer Vorrat
    EXPECT_EQ(stand().neu_angelegt, 0);
    EXPECT_EQ(aufnahme.groesse, (GroesseInt32{16, 16}));

    const auto ohne = lage::ohne_reihenfolge | lage::ohne_aktivieren;
    ASSERT_TRUE(fenster_setzen(f, 0, 10, 10, 40, 30, ohne));
    pruef::farbe_setzen(f, blau);
    // Das erste nutzbare Bild kommt noch aus dem 16 x 16 grossen Vorrat: die Textur begrenzt.
    Bild b = holen_bis([](const Bild&) { return true; });
    EXPECT_EQ(b.breite, 16);
    EXPECT_EQ(b.hoehe, 16);
    EXPECT_EQ(aufnahme.groesse, (GroesseInt32{40, 30}));
    EXPECT_EQ(stand().neu_angelegt, 1);

    pruef::farbe_setzen(f, rot);
    b = holen_bis([](const Bild& x) { return x.breite == 40; });
    EXPECT_EQ(b.hoehe, 30);

    // Kleiner: das erste Bild hat noch die grosse Textur, nutzbar ist nur der Inhalt.
    ASSERT_TRUE(fenster_setzen(f, 0, 10, 10, 20, 12, ohne));
    pruef::farbe_setzen(f, blau);
    b = holen_bis([](const Bild& x) { return x.breite == 20; });
    Texturbeschreibung d;
    b.textur->beschreibung(d);
    EXPECT_EQ(d.breite, 40u);
    EXPECT_EQ(d.hoehe, 30u);
    EXPECT_EQ(b.hoehe, 12);
    EXPECT_EQ(stand().neu_angelegt, 2);
    EXPECT_EQ(aufnahme.groesse, (GroesseInt32{20, 12}));
}

// Scheitert Recreate, versucht es das naechste Bild noch einmal, statt die alte Groesse fuer
// immer zu behalten.
TEST_F(AufnahmeTest, GescheitertesNeuanlegenWirdWiederholt) {
    const Fenstergriff f = pruef::testfenster({0, 0, 30, 30}, false, rot);
    ASSERT_TRUE(starten(f)) << text;
    ASSERT_TRUE(geliefert(1));
    ASSERT_TRUE(holen().da);
    ersatz::stoerung_setzen("Recreate", e_fail);
    ASSERT_TRUE(fenster_setzen(f, 0, 0, 0, 50, 40, lage::ohne_reihenfolge | lage::ohne_aktivieren));
    pruef::nachrichten_pumpen();
    ASSERT_TRUE(geliefert(2));
    EXPECT_FALSE(holen().da);
    EXPECT_EQ(aufnahme.groesse, (GroesseInt32{30, 30}));
    pruef::farbe_setzen(f, blau);
    ASSERT_TRUE(geliefert(3));
    EXPECT_TRUE(holen().da);
    EXPECT_EQ(aufnahme.groesse, (GroesseInt32{50, 40}));
    EXPECT_EQ(stand().neu_angelegt, 1);
}

TEST_F(AufnahmeTest, SchliessenWecktAuchOhneWeiteresBild) {
    const Fenstergriff f = pruef::testfenster({0, 0, 30, 30}, false, rot);
    ASSERT_TRUE(starten(f)) << text;
    ASSERT_TRUE(geliefert(1));
    aufnahme.ereignis->warten(0);  // das Bild hat schon geweckt
    EXPECT_FALSE(aufnahme.geschlossen);
    fenster_zerstoeren(f);
    EXPECT_EQ(aufnahme.ereignis->warten(5000), warten_signalisiert);
    EXPECT_TRUE(aufnahme.geschlossen);
}

// Gesetzt, abgeschaltet, verweigert oder gescheitert: der Start gelingt, nur der Rahmen bleibt.
TEST_F(AufnahmeTest, RahmenUndBildabstand) {
    struct Fall {
        const char* name;
        void (*vorbereiten)();
        int bitten;
        bool ohne_rahmen;
        bool jedes_bild;
    };
    const Fall faelle[] = {
        {"erlaubt", [] {}, 1, true, true},
        {"BILD_MIT_RAHMEN leer", [] { umgebung_setzen("BILD_MIT_RAHMEN", ""); }, 0, false, true},
        {"BILD_MIT_RAHMEN=0", [] { umgebung_setzen("BILD_MIT_RAHMEN", "0"); }, 0, false, true},
        {"ohne IsBorderRequired", [] { ersatz::angebot().rahmen = false; }, 0, false, true},
        {"verweigert", [] { stand().zugriff = zugriff_vom_nutzer_verweigert; }, 1, false, true},
        {"Bitte scheitert", [] { ersatz::stoerung_setzen("RequestAccessAsync", e_accessdenied); }, 1, false, true},
        {"abgebrochen", [] { ersatz::stoerung_setzen("RequestAccessAsync", e_abgebrochen); }, 1, false, true},
        {"Abschalten scheitert", [] { ersatz::stoerung_setzen("put_IsBorderRequired", e_fail); }, 1, false, true},
        {"ohne MinUpdateInterval", [] { ersatz::angebot().jedes_bild = false; }, 1, true, false},
        {"Bildabstand scheitert", [] { ersatz::stoerung_setzen("put_MinUpdateInterval", e_fail); }, 1, true, false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        pruef::alles_zuruecksetzen();
        umgebung_setzen("BILD_MIT_RAHMEN", nullptr);
        fall.vorbereiten();
        Aufnahme a;
        const Fenstergriff f = pruef::testfenster({0, 0, 20, 20}, false, rot);
        ASSERT_TRUE(a.starten(grafik().geraet.get(), f, text)) << text;
        EXPECT_EQ(stand().zugriffsbitten, fall.bitten);
        EXPECT_EQ(a.ohne_rahmen, fall.ohne_rahmen);
        EXPECT_EQ(a.jedes_bild, fall.jedes_bild);
        EXPECT_EQ(stand().starts, 1);
        umgebung_setzen("BILD_MIT_RAHMEN", nullptr);
    }
}

TEST_F(AufnahmeTest, HinweisNurWennDerMauszeigerBleibt) {
    for (bool ausblendbar : {true, false}) {
        SCOPED_TRACE(ausblendbar);
        pruef::alles_zuruecksetzen();
        ersatz::angebot().mauszeiger = ausblendbar;
        Aufnahme a;
        const Fenstergriff f = pruef::testfenster({0, 0, 20, 20}, false, rot);
        testing::internal::CaptureStdout();
        const bool gestartet = a.starten(grafik().geraet.get(), f, text);
        const std::string ausgabe = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(gestartet) << text;
        EXPECT_EQ(ausgabe, ausblendbar ? "" : "Hinweis: Windows zu alt, der Mauszeiger wird mit aufgenommen.\n");
        EXPECT_EQ(stand().mauszeiger, ausblendbar ? 0 : -1);
    }
}

// Jeder scheiternde Schritt mit seinem Text.
TEST_F(AufnahmeTest, FehlertexteDesStarts) {
    struct Fall {
        const char* aufruf;
        int danach;  // so viele Aufrufe gelingen vorher
        const char* text;
    };
    const std::string e_fail_text = "0x80004005 Unspecified error";
    const Fall faelle[] = {
        {"CreateDirect3D11DeviceFromDXGIDevice", 0, "Geraet nicht an die Aufnahme uebergebbar: 0x80004005 Unspecified error"},
        {"CreateForWindow", 0, "Fenster nicht aufnehmbar: 0x80004005 Unspecified error"},
        // Die Aktivierungsfabrik von GraphicsCaptureItem gehoert zum Schritt CreateForWindow.
        {"RoGetActivationFactory", 0, "Fenster nicht aufnehmbar: 0x80004005 Unspecified error"},
        {"get_Size", 0, "Aufnahme laesst sich nicht starten: 0x80004005 Unspecified error Unspecified error"},
        {"CreateFreeThreaded", 0, "Aufnahme laesst sich nicht starten: 0x80004005 Unspecified error Unspecified error"},
        {"CreateCaptureSession", 0, "Aufnahme laesst sich nicht starten: 0x80004005 Unspecified error Unspecified error"},
        {"put_IsCursorCaptureEnabled", 0, "Aufnahme laesst sich nicht starten: 0x80004005 Unspecified error Unspecified error"},
        // Die ersten beiden Proben gehoeren zu den Faehigkeiten, die dritte fragt nach dem Bildabstand.
        {"IsPropertyPresent", 2, "Aufnahme laesst sich nicht starten: 0x80004005 Unspecified error Unspecified error"},
        {"add_FrameArrived", 0, "Aufnahme laesst sich nicht starten: 0x80004005 Unspecified error Unspecified error"},
        {"add_Closed", 0, "Aufnahme laesst sich nicht starten: 0x80004005 Unspecified error Unspecified error"},
        {"StartCapture", 0, "Aufnahme laesst sich nicht starten: 0x80004005 Unspecified error Unspecified error"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.aufruf);
        pruef::alles_zuruecksetzen();
        const Fenstergriff f = pruef::testfenster({0, 0, 20, 20}, false, rot);
        ersatz::stoerung_setzen(fall.aufruf, e_fail, 1, fall.danach);
        Aufnahme a;
        std::string t;
        EXPECT_FALSE(a.starten(grafik().geraet.get(), f, t));
        EXPECT_EQ(t, fall.text);
        a.beenden();
        EXPECT_EQ(stand().lebende_geraete, 0);
        EXPECT_EQ(stand().lebende_vorraete, 0);
        EXPECT_EQ(stand().lebende_sitzungen, 0);
    }
}

TEST_F(AufnahmeTest, FehlertexteOhneDxgiGeraetUndMitBeschreibung) {
    const Fenstergriff f = pruef::testfenster({0, 0, 20, 20}, false, rot);
    ersatz::grafikangebot().dxgigeraet1 = false;
    EXPECT_FALSE(starten(f));
    EXPECT_EQ(text.rfind("DXGI-Geraet fehlt: 0x80004002", 0), 0u) << text;
    ersatz::grafikangebot().dxgigeraet1 = true;

    // Die Beschreibung, die die Laufzeit dem Fehler mitgibt, ersetzt den Systemtext.
    Aufnahme a;
    ersatz::stoerung_setzen("StartCapture", e_accessdenied);
    ersatz::laufzeitfehler_beschreiben(e_accessdenied, u"Fenster geschuetzt");
    EXPECT_FALSE(a.starten(grafik().geraet.get(), f, text));
    EXPECT_EQ(text, "Aufnahme laesst sich nicht starten: 0x80070005 Access is denied. Fenster geschuetzt");

    Aufnahme b;
    EXPECT_FALSE(b.starten(grafik().geraet.get(), 0x7777, text));
    EXPECT_EQ(text, "Fenster nicht aufnehmbar: 0x80070057 The parameter is incorrect.");

    // Ein Windows ohne GraphicsCaptureItem: schon die Fabrik fehlt, das Fenster ist nicht aufnehmbar.
    ersatz::angebot().aufnahme = false;
    Aufnahme c;
    EXPECT_FALSE(c.starten(grafik().geraet.get(), f, text));
    EXPECT_EQ(text.rfind("Fenster nicht aufnehmbar: 0x80040154", 0), 0u) << text;
}

TEST_F(AufnahmeTest, BeendenNachFehlerImDrittenSchritt) {
    const Fenstergriff f = pruef::testfenster({0, 0, 20, 20}, false, rot);
    ersatz::stoerung_setzen("CreateForWindow", e_fail);
    EXPECT_FALSE(starten(f));
    EXPECT_TRUE(aufnahme.geraet);
    EXPECT_EQ(stand().lebende_geraete, 1);
    aufnahme.beenden();
    EXPECT_FALSE(aufnahme.geraet);
    EXPECT_EQ(stand().lebende_geraete, 0);
    EXPECT_EQ(stand().sitzungen_geschlossen, 0);
    EXPECT_EQ(stand().vorraete_geschlossen, 0);
    EXPECT_FALSE(aufnahme.ereignis);
    aufnahme.beenden();  // ein zweites Mal schadet nicht
}

TEST_F(AufnahmeTest, BeendenSchliesstAllesUndWecktNichtMehr) {
    const Fenstergriff f = pruef::testfenster({0, 0, 20, 20}, false, rot);
    ASSERT_TRUE(starten(f)) << text;
    ASSERT_TRUE(geliefert(1));
    ASSERT_TRUE(holen().da);
    aufnahme.beenden();
    EXPECT_FALSE(aufnahme.bild);
    EXPECT_EQ(stand().bilder_geschlossen, 1);
    EXPECT_EQ(stand().sitzungen_geschlossen, 1);
    EXPECT_EQ(stand().vorraete_geschlossen, 1);
    EXPECT_EQ(stand().lebende_geraete + stand().lebende_elemente + stand().lebende_vorraete +
                  stand().lebende_sitzungen,
              0);
    EXPECT_EQ(aufnahme.anmeldung_bild, 0);
    EXPECT_EQ(aufnahme.anmeldung_geschlossen, 0);
    EXPECT_FALSE(aufnahme.ereignis);
}

// Scheitert das Abmelden, werden Sitzung und Vorrat nicht mehr geschlossen, aber alles
// freigegeben; die Empfaenger der Ereignisse sind danach trotzdem still.
TEST_F(AufnahmeTest, GescheitertesAbmeldenGibtTrotzdemFrei) {
    const Fenstergriff f = pruef::testfenster({0, 0, 20, 20}, false, rot);
    ASSERT_TRUE(starten(f)) << text;
    ASSERT_TRUE(geliefert(1));
    Ref<Ereignis> ereignis = aufnahme.ereignis;
    ereignis->warten(0);
    ersatz::stoerung_setzen("remove_FrameArrived", e_fail);
    aufnahme.beenden();
    EXPECT_EQ(stand().sitzungen_geschlossen, 0);
    EXPECT_EQ(stand().vorraete_geschlossen, 0);
    EXPECT_EQ(stand().lebende_vorraete + stand().lebende_sitzungen + stand().lebende_geraete, 0);
    fenster_zerstoeren(f);
    EXPECT_EQ(ereignis->warten(50), warten_zeitablauf);
    EXPECT_FALSE(aufnahme.geschlossen);
}

// Mit BILD_SPUR schreibt beenden jeden Schritt vor sich; ein Fehler bricht die Reihe ab.
TEST_F(AufnahmeTest, BeendenSpurInFesterReihenfolge) {
    const std::string alle =
        "spur: Aufnahme beenden: Bild freigeben\n"
        "spur: Aufnahme beenden: FrameArrived abmelden\n"
        "spur: Aufnahme beenden: Closed abmelden\n"
        "spur: Aufnahme beenden: Sitzung schliessen\n"
        "spur: Aufnahme beenden: Vorrat schliessen\n"
        "spur: Aufnahme beenden: fertig\n";
    const std::string bis_closed =
        "spur: Aufnahme beenden: Bild freigeben\n"
        "spur: Aufnahme beenden: FrameArrived abmelden\n"
        "spur: Aufnahme beenden: Closed abmelden\n";
    for (bool stoeren : {false, true}) {
        SCOPED_TRACE(stoeren);
        pruef::alles_zuruecksetzen();
        const Fenstergriff f = pruef::testfenster({0, 0, 20, 20}, false, rot);
        Aufnahme a;
        ASSERT_TRUE(a.starten(grafik().geraet.get(), f, text)) << text;
        if (stoeren) ersatz::stoerung_setzen("remove_Closed", e_fail);
        umgebung_setzen("BILD_SPUR", "1000");
        Protokoll::neu_beginnen();
        testing::internal::CaptureStdout();
        a.beenden();
        const std::string ausgabe = testing::internal::GetCapturedStdout();
        umgebung_setzen("BILD_SPUR", nullptr);
        Protokoll::neu_beginnen();
        EXPECT_EQ(ausgabe, stoeren ? bis_closed : alle);
        EXPECT_EQ(stand().sitzungen_geschlossen, stoeren ? 0 : 1);
        EXPECT_EQ(stand().lebende_vorraete + stand().lebende_sitzungen + stand().lebende_elemente, 0);
    }
}

}  // namespace
