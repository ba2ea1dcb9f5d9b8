// Ein echter Ablauf auf dem Ersatz: ein Fenster mit dem Probebild, aufgenommen von der
// Ersatz-Aufnahme, durch die Kette (Pruefbild: genau umgekehrt) in die Ueberlagerung, und
// was auf dem Schirm davon zu sehen ist. Kleine Fenster, weil lavapipe langsam ist.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ablauf/ablauf.h"
#include "plattform/ersatz/angebot.h"
#include "plattform/ersatz/aufnahme/stand.h"
#include "plattform/ersatz/desktop/bedienung.h"
#include "plattform/ersatz/gpu/grafikangebot.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/fenster.h"
#include "protokoll/protokoll.h"
#include "selbsttest/probebild.h"
#include "tests/ablauf/lauf.h"

using namespace plattform;

namespace {

constexpr Rechteck klient{100, 100, 420, 300};  // 320 x 200

std::uint32_t rgb(const Probefarbe& f) { return std::uint32_t(f.rot) << 16 | std::uint32_t(f.gruen) << 8 | f.blau; }

class LaufTest : public ::testing::Test {
protected:
    void SetUp() override {
        lauf::zuruecksetzen();
        meldungen = ersatz::vulkan_pruefmeldungen();
    }
    void TearDown() override {
        a.beenden();
        lauf::zuruecksetzen();
        EXPECT_EQ(ersatz::vulkan_pruefmeldungen(), meldungen) << "Meldungen der Vulkan-Pruefschichten";
    }
    // Startet auf einem neuen Testfenster und laeuft, bis das erste Bild zu sehen ist.
    void starten_und_zeigen(const Rechteck& k = klient) { starten_und_zeigen(a, k); }
    void starten_und_zeigen(Ablauf& x, const Rechteck& k = klient) {
        omsi = lauf::omsi_anlegen(k);
        ASSERT_TRUE(x.starten(omsi, lauf::pruefbild_einstellungen())) << x.fehler;
        ASSERT_TRUE(lauf::laufen_bis(x, [&] { return x.gezeigt && fenster_sichtbar(x.ueberlagerung.fenster); }))
            << x.ende;
    }
    // Bis ein weiteres Bild gezeigt wurde.
    bool naechstes_bild() { return naechstes_bild(a); }
    bool naechstes_bild(Ablauf& x) {
        const std::uint32_t vorher = x.bilder_gezeigt;
        lauf::markierung_wechseln(omsi);
        return lauf::laufen_bis(x, [&] { return x.bilder_gezeigt > vorher; });
    }

    Ablauf a;
    Fenstergriff omsi = 0;
    int meldungen = 0;
};

TEST_F(LaufTest, SchirmZeigtDieUmgekehrteInnenflaecheGenauDarueber) {
    std::string aus = lauf::mitschreiben([&] { starten_und_zeigen(); });
    EXPECT_NE(aus.find("Grafikkarte: "), std::string::npos) << aus;
    EXPECT_NE(aus.find("Aufnahme laeuft (ohne Rahmen, jedes Bild).\n"), std::string::npos) << aus;
    EXPECT_NE(aus.find("Bildschirm: 1920x1080, 60 Hz\n"), std::string::npos) << aus;
    Rechteck aussen;
    ASSERT_TRUE(gelungen(rahmengrenzen(omsi, aussen)));
    EXPECT_NE(aus.find("Bildgroesse 320x200 (Fensterbild " + std::to_string(aussen.breite()) + "x" +
                       std::to_string(aussen.hoehe()) + ", auf dem Schirm 320x200).\n"),
              std::string::npos)
        << aus;

    Rechteck ueber;
    ASSERT_TRUE(fensterrechteck(a.ueberlagerung.fenster, ueber));
    EXPECT_EQ(ueber, klient);
    EXPECT_EQ(fenster_darueber(omsi), a.ueberlagerung.fenster);

    const Rechteck bereich{klient.links - 2, klient.oben - 2, klient.rechts + 2, klient.unten + 2};
    const lauf::Schirm s = lauf::schirm(bereich);
    // Die Flecken an ihren Stellen, umgekehrt.
    for (int i = 0; i < 3; ++i) {
        const Probefleck& f = probebild_flecken[i];
        EXPECT_EQ(s.bei(klient.links + f.links + f.breite / 2, klient.oben + f.oben + f.hoehe / 2),
                  lauf::umgekehrt(rgb(f.farbe)))
            << "Fleck " << i;
    }
    const Rechteck eck = probebild_eckfleck(320, 200);
    EXPECT_EQ(s.bei(klient.links + eck.links + 5, klient.oben + eck.oben + 5), lauf::umgekehrt(rgb(probebild_eckfarbe)));
    // Die Ecken: der erste und der letzte Punkt der Innenflaeche sind ihr umgekehrter Hintergrund,
    // die Titelleiste ist abgeschnitten (die erste Zeile ist schon Bild), daneben liegt nichts davon.
    EXPECT_EQ(s.bei(klient.links, klient.oben), lauf::umgekehrt(rgb(probebild_hintergrund(0, 320))));
    EXPECT_EQ(s.bei(klient.links + 150, klient.oben), lauf::umgekehrt(rgb(probebild_hintergrund(150, 320))));
    EXPECT_EQ(s.bei(klient.rechts - 1, klient.unten - 1), lauf::umgekehrt(rgb(probebild_hintergrund(319, 320))));
    EXPECT_EQ(s.bei(klient.rechts - 1, klient.oben), lauf::umgekehrt(rgb(probebild_hintergrund(319, 320))));
    EXPECT_NE(s.bei(klient.links + 150, klient.oben - 1), lauf::umgekehrt(rgb(probebild_hintergrund(150, 320))));
    EXPECT_NE(s.bei(klient.links + 150, klient.oben - 1), rgb(probebild_hintergrund(150, 320)));
    EXPECT_NE(s.bei(klient.rechts, klient.unten - 1), lauf::umgekehrt(rgb(probebild_hintergrund(319, 320))));
}

// Die Zeile des Bildschirms nennt nur eine echte Rate: 0 (Xvfb) und 1 (unter Windows "die Vorgabe
// der Hardware") sind keine, der Start geht trotzdem weiter.
TEST_F(LaufTest, BildschirmzeileNenntNurEineEchteRate) {
    const struct {
        std::uint32_t hz;
        const char* zeile;
    } faelle[] = {
        {0, "Bildschirm: 1280x720, Bildwiederholrate unbekannt (das System meldet 0 Hz)\n"},
        {1, "Bildschirm: 1280x720, Bildwiederholrate unbekannt (das System meldet 1 Hz)\n"},
        {2, "Bildschirm: 1280x720, 2 Hz\n"},
        {144, "Bildschirm: 1280x720, 144 Hz\n"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.hz);
        lauf::zuruecksetzen();
        ersatz::monitor_hinzufuegen({1920, 0, 3200, 720}, f.hz);
        Ablauf x;
        const std::string aus = lauf::mitschreiben([&] {
            ASSERT_TRUE(x.starten(lauf::omsi_anlegen({2000, 100, 2320, 300}), lauf::pruefbild_einstellungen()))
                << x.fehler;
        });
        EXPECT_NE(aus.find(f.zeile), std::string::npos) << aus;
        x.beenden();
    }
}

TEST_F(LaufTest, NeueAussengroesseUebergehtBilderDerAltenHoechstensEineViertelsekunde) {
    starten_und_zeigen();
    // Ohne DWM gilt das Fensterrechteck mit den unsichtbaren Ziehraendern: fuer den Ablauf ist
    // OMSI damit groesser geworden, die Aufnahme liefert aber weiter Bilder der alten Groesse.
    // So sieht es aus, solange die Puffer der Aufnahme einem wachsenden Fenster nachhinken.
    ersatz::stoerung_setzen("DwmGetWindowAttribute", e_fail, -1);
    const std::int32_t alte_breite = a.inhalt_breite;
    const std::uint32_t vorher = a.bilder_gezeigt;
    double erstes_gesehen = 0, genutzt = 0;
    int uebergangen = 0;
    const double ende = sekunden() + 5;
    while (genutzt == 0 && sekunden() < ende) {
        const int geliefert = ersatz::aufnahmestand().bilder_geliefert;
        lauf::markierung_wechseln(omsi);
        ASSERT_TRUE(lauf::laufen_bis(a, [&] { return ersatz::aufnahmestand().bilder_geliefert > geliefert; }));
        ASSERT_TRUE(a.schritt(8)) << a.ende;
        if (erstes_gesehen == 0) erstes_gesehen = a.groesse_geaendert_seit;
        if (a.bilder_gezeigt > vorher)
            genutzt = sekunden();
        else
            ++uebergangen;
    }
    ASSERT_GT(erstes_gesehen, 0);
    ASSERT_GT(genutzt, 0);
    EXPECT_GE(genutzt - erstes_gesehen, 0.25);
    EXPECT_GE(uebergangen, 2);
    EXPECT_EQ(a.inhalt_breite, alte_breite);
    EXPECT_EQ(a.groesse_geaendert_seit, 0);
}

TEST_F(LaufTest, WachsendesFensterMitPassendemBildGiltSofort) {
    starten_und_zeigen();
    lauf::klient_setzen(omsi, {klient.links, klient.oben, klient.rechts + 40, klient.unten + 20});
    ASSERT_TRUE(lauf::laufen_bis(a, [&] {
        lauf::markierung_wechseln(omsi);
        return a.effekte.breite == 360;
    }));
    EXPECT_EQ(a.effekte.hoehe, 220);
    EXPECT_EQ(a.ueberlagerung.breite, 360u);
    EXPECT_EQ(a.zeitraum.alte_bilder, 0);
    ASSERT_TRUE(lauf::laufen_fuer(a, 0.1));
    Rechteck ueber;
    ASSERT_TRUE(fensterrechteck(a.ueberlagerung.fenster, ueber));
    EXPECT_EQ(ueber, (Rechteck{klient.links, klient.oben, klient.rechts + 40, klient.unten + 20}));
}

TEST_F(LaufTest, FuenfzehnPunkteGenuegenNichtSechzehnSchon) {
    omsi = lauf::omsi_anlegen({100, 100, 115, 140}, false);
    ASSERT_TRUE(a.starten(omsi, lauf::pruefbild_einstellungen())) << a.fehler;
    ASSERT_TRUE(lauf::laufen_bis(a, [&] { return ersatz::aufnahmestand().bilder_geliefert > 0; }));
    ASSERT_TRUE(lauf::laufen_fuer(a, 0.2));
    EXPECT_EQ(a.bilder_gezeigt, 0u);
    EXPECT_FALSE(fenster_sichtbar(a.ueberlagerung.fenster));
    lauf::klient_setzen(omsi, {100, 100, 116, 140});
    ASSERT_TRUE(lauf::laufen_bis(a, [&] {
        lauf::markierung_wechseln(omsi);
        return a.bilder_gezeigt > 0;
    }));
    EXPECT_EQ(a.effekte.breite, 16);
    EXPECT_EQ(a.effekte.hoehe, 40);
}

TEST_F(LaufTest, TeilsAusserhalbDesSchirms) {
    const Rechteck links_draussen{-100, 100, 220, 300};
    starten_und_zeigen(links_draussen);
    Rechteck ueber;
    ASSERT_TRUE(fensterrechteck(a.ueberlagerung.fenster, ueber));
    EXPECT_EQ(ueber, links_draussen);
    EXPECT_EQ(a.effekte.breite, 320);
    const lauf::Schirm s = lauf::schirm({0, 100, 220, 300});
    // Fleck 2 liegt bei x 120..200 des Klients, auf dem Schirm bei 20..100.
    EXPECT_EQ(s.bei(60, 150), lauf::umgekehrt(rgb(probebild_flecken[1].farbe)));
    EXPECT_EQ(s.bei(0, 100), lauf::umgekehrt(rgb(probebild_hintergrund(100, 320))));
}

TEST_F(LaufTest, NeuZeichnenOhneNeuesBildZeichnetEinmal) {
    starten_und_zeigen();
    // Das Probebild steht still: ohne Anlass wird nichts gezeichnet.
    ASSERT_TRUE(lauf::laufen_fuer(a, 0.15));
    const std::uint32_t vorher = a.bilder_gezeigt;
    ASSERT_TRUE(lauf::laufen_fuer(a, 0.15));
    EXPECT_EQ(a.bilder_gezeigt, vorher);

    Einstellungen e = lauf::pruefbild_einstellungen();
    e.pruefbild = 0;
    e.farbe = e.leuchten = e.smaa = 0;
    e.schaerfe = 0;
    a.einstellungen = e;
    a.neu_zeichnen = true;
    const Zeitraum davor = a.zeitraum;
    ASSERT_TRUE(lauf::laufen_fuer(a, 0.15));
    EXPECT_EQ(a.bilder_gezeigt, vorher + 1);
    EXPECT_FALSE(a.neu_zeichnen);
    // Ein altes Bild noch einmal gezeigt ist keine Probe der Verzoegerung.
    EXPECT_EQ(a.zeitraum.verzoegerung_anzahl, davor.verzoegerung_anzahl);
    EXPECT_EQ(a.zeitraum.verzoegerung_max, davor.verzoegerung_max);
    // Alles aus: das Bild ist wieder das Original.
    const Probefleck& f = probebild_flecken[0];
    const lauf::Schirm s = lauf::schirm(klient);
    EXPECT_EQ(s.bei(klient.links + f.links + 40, klient.oben + f.oben + 30), rgb(f.farbe));
}

// Neu zeichnen verlangt, aber noch kein Bild in der Kette (OMSI minimiert, die Bilder werden
// verworfen): nichts wird gerechnet oder gezeigt, die Ueberlagerung bleibt versteckt.
TEST_F(LaufTest, NeuZeichnenVorDemErstenBildZeigtNichts) {
    omsi = lauf::omsi_anlegen(klient);
    fenster_zeigen(omsi, zeigen::minimieren);
    ASSERT_TRUE(a.starten(omsi, lauf::pruefbild_einstellungen())) << a.fehler;
    a.neu_zeichnen = true;
    ASSERT_TRUE(lauf::laufen_fuer(a, 0.15));
    EXPECT_EQ(a.bilder_gezeigt, 0u);
    EXPECT_FALSE(a.gezeigt);
    EXPECT_FALSE(fenster_sichtbar(a.ueberlagerung.fenster));
}

TEST_F(LaufTest, LueckeImBildstromUndVerzoegerung) {
    starten_und_zeigen();
    ASSERT_TRUE(naechstes_bild());
    const std::int32_t luecken = a.zeitraum.luecken;
    // Eine Pause ohne neue Bilder: das naechste kommt mehr als 50 ms nach dem vorigen.
    ASSERT_TRUE(lauf::laufen_fuer(a, 0.12));
    ASSERT_TRUE(naechstes_bild());
    EXPECT_EQ(a.zeitraum.luecken, luecken + 1);
    EXPECT_GE(a.zeitraum.groesste_luecke, 100.0);
    EXPECT_EQ(a.zeitraum.alte_bilder, 0);
    EXPECT_GE(a.zeitraum.verzoegerung_anzahl, 2);
    EXPECT_GE(a.zeitraum.verzoegerung_min, 0.0);
    EXPECT_LT(a.zeitraum.verzoegerung_max, 1000.0);
}

// Mit BILD_SPUR nennt ein Durchgang seine Stufen und jede Nachricht, die er verteilt.
TEST_F(LaufTest, SpurEinesDurchgangs) {
    starten_und_zeigen();
    ASSERT_TRUE(lauf::laufen_fuer(a, 0.05));
    setenv("BILD_SPUR", "1000", 1);
    Protokoll::neu_beginnen();
    ASSERT_TRUE(nachricht_einstellen(a.ueberlagerung.fenster, nachricht::benutzer, 0x1234, 0x56));
    const std::string aus = lauf::mitschreiben([&] { EXPECT_TRUE(a.schritt(0)); });
    unsetenv("BILD_SPUR");
    Protokoll::neu_beginnen();
    const auto nachricht = aus.find("spur: Nachricht 0400 an ");
    ASSERT_NE(nachricht, std::string::npos) << aus;
    EXPECT_NE(aus.find(" (KranichBildUeberlage) w=1234 l=56\n", nachricht), std::string::npos) << aus;
    std::size_t stelle = 0;
    for (const char* stufe : {"spur: Nachrichten\n", "spur: Nachricht ", "spur: hole Bild\n", "spur: Lage\n",
                              "spur: Schritt fertig\n"}) {
        const auto neu = aus.find(stufe, stelle);
        ASSERT_NE(neu, std::string::npos) << stufe << " in " << aus;
        stelle = neu + 1;
    }
}

TEST_F(LaufTest, WmQuitEndetVorJedemBild) {
    omsi = lauf::omsi_anlegen(klient);
    ASSERT_TRUE(a.starten(omsi, lauf::pruefbild_einstellungen())) << a.fehler;
    ende_einstellen(0);
    EXPECT_FALSE(a.schritt(8));
    EXPECT_EQ(a.ende, "beendet (WM_QUIT)");
    EXPECT_EQ(a.bilder_gezeigt, 0u);
}

TEST_F(LaufTest, GeschlossenesFensterEndetDenLauf) {
    // Das Fenster ist weg, oder die Aufnahme meldet es geschlossen, waehrend es noch da ist (OMSI
    // baut es gerade ab); beides endet den Lauf im naechsten Durchgang.
    const struct {
        const char* fall;
        void (*schliessen)(Ablauf&, Fenstergriff);
    } faelle[] = {
        {"Fenster zerstoert", [](Ablauf&, Fenstergriff f) { ASSERT_TRUE(fenster_zerstoeren(f)); }},
        {"Aufnahme geschlossen", [](Ablauf& x, Fenstergriff) { x.aufnahme.geschlossen = true; }},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.fall);
        Ablauf x;
        starten_und_zeigen(x);
        EXPECT_TRUE(x.schritt(8));
        f.schliessen(x, omsi);
        EXPECT_FALSE(x.schritt(8));
        EXPECT_EQ(x.ende, "OMSI-Fenster geschlossen");
        x.beenden();
        fenster_zerstoeren(omsi);
    }
}

TEST_F(LaufTest, EntferntesGeraetEndetMitSeinemGrund) {
    starten_und_zeigen();
    ersatz::geraet_entfernen(a.geraet.geraet.get(), dxgi_error_device_hung);
    a.neu_zeichnen = true;
    const std::uint32_t vorher = a.bilder_gezeigt;
    EXPECT_FALSE(a.schritt(8));
    EXPECT_TRUE(a.geraet_verloren);
    EXPECT_EQ(a.ende, "Grafikkarte zurueckgesetzt: " + fehlertext(dxgi_error_device_hung));
    EXPECT_EQ(a.bilder_gezeigt, vorher);
}

TEST_F(LaufTest, NichtEinrichtbareGroesseVersuchtEsMitDemNaechstenBild) {
    const struct {
        const char* aufruf;  // scheitert einmal: Kette, dann Rueckpuffer der Ueberlagerung
        const char* text;
    } faelle[] = {{"CreateRenderTargetView", "Bildgroesse 360x220 nicht einrichtbar: "},
                  {"ResizeBuffers", "Bildgroesse 360x220 nicht einrichtbar: Puffer der Ueberlagerung nicht anpassbar: "}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.aufruf);
        lauf::zuruecksetzen();
        Ablauf b;
        starten_und_zeigen(b);
        lauf::klient_setzen(omsi, {klient.links, klient.oben, klient.rechts + 40, klient.unten + 20});
        ersatz::stoerung_setzen(f.aufruf, e_outofmemory);
        const std::string aus = lauf::mitschreiben([&] {
            EXPECT_TRUE(lauf::laufen_bis(b, [&] {
                lauf::markierung_wechseln(omsi);
                return b.effekte.breite == 360 && b.ueberlagerung.breite == 360u && b.ueberlagerung.ziel;
            }));
        });
        const auto fehler = aus.find(f.text);
        ASSERT_NE(fehler, std::string::npos) << aus;
        EXPECT_NE(aus.find(fehlertext(e_outofmemory), fehler), std::string::npos) << aus;
        EXPECT_NE(aus.find("Bildgroesse 360x220 (Fensterbild ", fehler), std::string::npos) << aus;
        EXPECT_TRUE(naechstes_bild(b));
    }
}

TEST_F(LaufTest, GescheiterterStartGibtCodeUndRaeumtAuf) {
    const struct {
        const char* aufruf;
        int anzahl;
        std::uint32_t code;
        const char* text_anfang;
        bool ueberlagerung_angelegt;
    } faelle[] = {
        {"D3D11CreateDevice", -1, 3, "Direct3D 11 laesst sich auf ", false},
        {"CreatePixelShader", 1, 6, "Shader ", false},
        {"CreateSwapChainForHwnd", -1, 6, "Bildkette fuer die Ueberlagerung nicht anlegbar: ", true},
        {"CreateForWindow", 1, 4, "Fenster nicht aufnehmbar: ", true},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.aufruf);
        lauf::zuruecksetzen();
        omsi = lauf::omsi_anlegen(klient);
        ersatz::stoerung_setzen(f.aufruf, e_outofmemory, f.anzahl);
        std::string aus;
        {
            Ablauf b;
            aus = lauf::mitschreiben([&] { EXPECT_FALSE(b.starten(omsi, lauf::pruefbild_einstellungen())); });
            EXPECT_EQ(b.code, f.code);
            EXPECT_EQ(b.fehler.rfind(f.text_anfang, 0), 0u) << b.fehler;
            EXPECT_NE(b.fehler.find(fehlertext(e_outofmemory)), std::string::npos) << b.fehler;
            EXPECT_EQ(lauf::fenster_der_klasse("KranichBildUeberlage"), f.ueberlagerung_angelegt ? 1 : 0);
            b.beenden();
            EXPECT_EQ(lauf::fenster_der_klasse("KranichBildUeberlage"), 0);
            EXPECT_EQ(ersatz::aufnahmestand().lebende_sitzungen, 0);
        }
        EXPECT_EQ(aus.find("Grafikkarte:") != std::string::npos, f.code != 3) << aus;
        EXPECT_EQ(aus.find("Aufnahme laeuft"), std::string::npos) << aus;
    }
}

TEST_F(LaufTest, BerichtMitGlaubhaftenZahlen) {
    // Der erste Zeitraum beginnt mit dem Start, nicht mit dem Beginn der Uhr.
    while (sekunden() <= 0) {
    }
    const double vor_dem_start = sekunden();
    starten_und_zeigen();
    EXPECT_GE(a.zeitraum_beginn, vor_dem_start);
    a.berichten();
    for (int i = 0; i < 8; ++i) {
        a.neu_zeichnen = true;
        ASSERT_TRUE(a.schritt(8));
    }
    ASSERT_TRUE(naechstes_bild());
    lauf::laufen_fuer(a, 0.05);
    a.grafikzeiten_abholen(true);
    const std::string aus = lauf::mitschreiben([&] { a.berichten(); });
    double bilder = 0, gpu = 0, hoechst = 0, verzoegerung = 0;
    char groesse[32] = {};
    ASSERT_EQ(std::sscanf(aus.c_str(),
                          "Leistung: %lf Bilder/s, Grafikkarte %lf ms je Bild (hoechstens %lf), Verzoegerung %lf ms, "
                          "%31s",
                          &bilder, &gpu, &hoechst, &verzoegerung, groesse),
              5)
        << aus;
    EXPECT_GT(bilder, 0);
    EXPECT_GT(gpu, 0);
    EXPECT_GE(hoechst, gpu);
    EXPECT_GT(verzoegerung, 0);
    EXPECT_LT(verzoegerung, 1000);
    EXPECT_STREQ(groesse, "320x200,");
    EXPECT_NE(aus.find(", sichtbar\nLage je Bericht: "), std::string::npos) << aus;
    EXPECT_GT(a.letzte_gpu_zeit, 0);
}

// Sechs Rechnungen auf vier Plaetzen: jede wird genau einmal gemessen, auch wenn ein Platz
// erst abgewartet werden muss; eine unterbrochene Messung faellt heraus.
TEST_F(LaufTest, JedeRechnungEinmalGemessenUnterbrocheneZaehltNicht) {
    starten_und_zeigen();
    for (const bool unterbrochen : {false, true}) {
        SCOPED_TRACE(unterbrochen ? "unterbrochen" : "gewoehnlich");
        a.grafikzeiten_abholen(true);
        ersatz::grafikangebot().zeitstempel_unterbrochen = unterbrochen;
        a.zeitraum = {};
        const std::int32_t platz = a.zeitring.naechster;
        for (int i = 0; i < 6; ++i) {
            a.neu_zeichnen = true;
            ASSERT_TRUE(a.schritt(0));
        }
        a.grafikzeiten_abholen(true);
        // Der Ring laeuft ueber alle vier Plaetze.
        EXPECT_EQ(a.zeitring.naechster, (platz + 6) % 4);
        EXPECT_EQ(a.zeitraum.bilder, 6);
        EXPECT_EQ(a.zeitraum.gpu.anzahl, unterbrochen ? 0 : 6);
        for (const Zeitmessung& m : a.zeitring.plaetze) EXPECT_FALSE(m.offen);
    }
    const std::string aus = lauf::mitschreiben([&] { a.berichten(); });
    EXPECT_NE(aus.find("Grafikkarte 0.00 ms je Bild (hoechstens 0.00)"), std::string::npos) << aus;
}

// Die Geduld beim Groessenwechsel auf den Punkt: die Uhr steht und wird von Hand gestellt. Ein
// Bild der alten Groesse wird bis knapp vor einer Viertelsekunde nach dem ersten Sehen der neuen
// Aussengroesse uebergangen und danach genommen; spaetere Bilder verschieben den Beginn nicht.
TEST_F(LaufTest, GeduldBeimGroessenwechselAufDenPunkt) {
    starten_und_zeigen();
    ersatz::stoerung_setzen("DwmGetWindowAttribute", e_fail, -1);  // OMSI wirkt groesser, die Bilder nicht
    const std::int64_t beginn = zaehler_stand();
    // Ein neues Bild bei stehender Uhr 'nach' Sekunden nach dem Beginn; true, wenn es gezeigt wurde.
    auto bild_bei = [&](double nach) {
        ersatz::angebot().zaehler_steht = beginn + static_cast<std::int64_t>(nach * 1e9);
        const std::uint32_t vorher = a.bilder_gezeigt;
        const int geliefert = ersatz::aufnahmestand().bilder_geliefert;
        lauf::markierung_wechseln(omsi);
        // Die Uhr steht: hoechstens so viele Schritte, nicht so viele Sekunden.
        for (int i = 0; i < 2000 && ersatz::aufnahmestand().bilder_geliefert == geliefert; ++i)
            EXPECT_TRUE(a.schritt(8)) << a.ende;
        EXPECT_TRUE(a.schritt(8)) << a.ende;
        return a.bilder_gezeigt > vorher;
    };
    const struct {
        double nach;
        bool gezeigt;
    } folge[] = {{0.0, false}, {0.1, false}, {0.249, false}, {0.251, true}};
    for (const auto& f : folge) EXPECT_EQ(bild_bei(f.nach), f.gezeigt) << f.nach << " s";
    EXPECT_EQ(a.groesse_geaendert_seit, 0);
}

}  // namespace
