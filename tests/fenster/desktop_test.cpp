// Der Ersatz-Desktop: was nur er zeigt (Rahmen wie Windows 10, das Schirmbild) und was Tests
// an ihm tun wie ein Nutzer oder das System (klicken, verhuellen, Bildschirme, andere Prozesse).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>

#include "grafik/ueberlagerung.h"
#include "plattform/ereignis.h"
#include "plattform/ersatz/desktop/bedienung.h"
#include "plattform/ersatz/praesentation.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/fenster.h"
#include "protokoll/fehlertext.h"
#include "selbsttest/ersatzfenster.h"
#include "selbsttest/probebild.h"
#include "start/omsi_fenster.h"
#include "tests/plattform/fenster_anlage.h"
#include "tests/plattform/grab.h"
#include "tests/plattform/grafik_anlage.h"
#include "tests/plattform/hilfen.h"

using namespace plattform;
namespace ez = plattform::ersatz;

namespace {

std::atomic<int> mausaktivierung_antwort{0};
std::intptr_t einstellbar(Fenstergriff f, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    if (n == nachricht::maus_aktiviert && mausaktivierung_antwort) return mausaktivierung_antwort;
    return probebild_fensterfunktion(f, n, w, l);
}

class Desktop : public testing::Test {
protected:
    static void SetUpTestSuite() {
        klasse_anmelden({u"KranichDesktopTest", einstellbar, 0, true});
    }
    void SetUp() override {
        ez::desktop_zuruecksetzen();
        ez::stoerungen_aufheben();
        mausaktivierung_antwort = 0;
    }
    void TearDown() override {
        ez::stoerungen_aufheben();
        ez::desktop_zuruecksetzen();
    }

    static Fenstergriff anlegen(const Rechteck& r, std::uint32_t s = stil::aufklapp, std::uint32_t ex = 0,
                                bool zeigen = true) {
        return probefenster::anlegen(u"KranichDesktopTest", r, s, ex, zeigen);
    }
    // Ein ueberlapptes Fenster, dessen Klientbereich bei (x, y) mit b x h liegt.
    static Fenstergriff ueberlappt(std::int32_t x, std::int32_t y, std::int32_t b, std::int32_t h) {
        Rechteck r{0, 0, b, h};
        aussenrechteck_berechnen(r, stil::ueberlappt, 0);
        return anlegen({x + r.links, y + r.oben, x + r.rechts, y + r.unten}, stil::ueberlappt);
    }
    static std::uint32_t schirmpunkt(std::int32_t x, std::int32_t y) {
        return ez::schirmbild({x, y, x + 1, y + 1})[0] & 0xFFFFFFu;
    }
};

}  // namespace

// Wie Windows 10: die sichtbaren Grenzen sind links, rechts und unten um den unsichtbaren
// Ziehrand kleiner als das Fensterrechteck; die Abbildung des Klientbereichs in ein Bild dieser
// Grenzen schneidet genau Rahmen und Titelleiste ab.
TEST_F(Desktop, RahmenWieWindows10) {
    const Fenstergriff f = ueberlappt(160, 160, 640, 360);
    Rechteck w, g, k;
    ASSERT_TRUE(fensterrechteck(f, w));
    ASSERT_TRUE(gelungen(rahmengrenzen(f, g)));
    EXPECT_EQ(w, (Rechteck{152, 129, 808, 528}));
    EXPECT_EQ(g, (Rechteck{159, 129, 801, 521}));
    ASSERT_TRUE(klientrechteck(f, k));
    Punkt p;
    ASSERT_TRUE(klient_zu_schirm(f, p));
    // Ein Aufnahmebild hat die Groesse der Grenzen; der Klientbereich liegt darin bei (1, 31).
    EXPECT_EQ(p.x - g.links, 1);
    EXPECT_EQ(p.y - g.oben, 31);
    EXPECT_EQ(g.rechts - (p.x + k.breite()), 1);
    EXPECT_EQ(g.unten - (p.y + k.hoehe()), 1);

    // Auf dem Schirm: unsichtbarer Rand zeigt den Desktop, dann Rahmen, Titel, Klientbereich.
    neu_malen_lassen(f, false);
    hilfe::pumpen(0.02);
    EXPECT_EQ(schirmpunkt(155, 300), ez::desktopfarbe);
    EXPECT_EQ(schirmpunkt(159, 300), ez::rahmenfarbe);
    EXPECT_EQ(schirmpunkt(400, 140), ez::titelfarbe);
    EXPECT_EQ(schirmpunkt(160 + 20, 160 + 20), 0xC82828u);  // Fleck 1
    EXPECT_EQ(schirmpunkt(400, 525), ez::desktopfarbe);
}

TEST_F(Desktop, VerhuelltesFensterBleibtSichtbarAberFehltAufDemSchirm) {
    const Fenstergriff unten = anlegen({0, 0, 400, 400});
    const Fenstergriff f = anlegen({100, 100, 300, 300});
    hilfe::pumpen(0.02);
    ASSERT_TRUE(ez::fenster_verhuellen(f, true));
    std::uint32_t v = 0;
    ASSERT_TRUE(gelungen(verhuellung(f, v)));
    EXPECT_EQ(v, 2u);
    EXPECT_TRUE(fenster_sichtbar(f));
    EXPECT_EQ(fenster_am_punkt({200, 200}), unten);
    EXPECT_EQ(schirmpunkt(120, 5), schirmpunkt(120, 150));  // der Hintergrund von 'unten'
    ez::fenster_verhuellen(f, false);
    EXPECT_EQ(fenster_am_punkt({200, 200}), f);

    ez::stoerung_setzen("DwmGetWindowAttribute", e_fail);
    EXPECT_EQ(verhuellung(f, v), e_fail);
}

// Ein Klick durch die Ueberlagerung aktiviert das Spiel: es kommt oben in seine Schicht,
// also ueber die Ueberlagerung.
TEST_F(Desktop, KlickDurchDieUeberlagerungAktiviertDasFensterDarunter) {
    const Fenstergriff spiel = anlegen({100, 100, 500, 400});
    const Fenstergriff anderes = anlegen({600, 100, 800, 300});
    const Fenstergriff ueber =
        anlegen({100, 100, 500, 400}, stil::aufklapp,
                exstil::nicht_aktivieren | exstil::geschichtet | exstil::durchsichtig | exstil::werkzeug);
    schichtattribute_setzen(ueber, 0, 255, schicht_alpha);
    EXPECT_EQ(fenster_darueber(spiel), anderes);

    EXPECT_EQ(ez::klicken({300, 250}), spiel);
    EXPECT_EQ(vordergrundfenster(), spiel);
    EXPECT_EQ(oberstes_fenster(), spiel);
    EXPECT_EQ(fenster_darunter(spiel), ueber);

    // Fenster mit WS_EX_NOACTIVATE oder MA_NOACTIVATE werden durch Klicks nicht aktiviert.
    const Fenstergriff still = anlegen({600, 500, 700, 600}, stil::aufklapp, exstil::nicht_aktivieren);
    EXPECT_EQ(ez::klicken({650, 550}), still);
    EXPECT_EQ(vordergrundfenster(), spiel);
    mausaktivierung_antwort = static_cast<int>(maus_nicht_aktivieren);
    EXPECT_EQ(ez::klicken({700, 200}), anderes);
    EXPECT_EQ(vordergrundfenster(), spiel);
    EXPECT_EQ(ez::klicken({1500, 900}), 0u);
}

// Der Lagedurchgang mit dem, was nur der Ersatz kann: ein Klick durch das Bild holt das Spiel
// nach oben, der naechste Durchgang legt das Bild wieder direkt darueber; ein verhuelltes Spiel
// (anderer virtueller Desktop) versteckt es einmal.
TEST_F(Desktop, LagedurchgangNachKlickUndVerhuellen) {
    hilfe::Grafik g;
    ASSERT_TRUE(hilfe::grafik_anlegen(g));
    const Fenstergriff spiel = ueberlappt(200, 150, 480, 300);
    Ueberlagerung u;
    std::string text;
    ASSERT_TRUE(u.anlegen(g.geraet.get(), g.fabrik.get(), text)) << text;
    const Rechteck innen{200, 150, 680, 450};
    auto durchgang = [&] {
        std::uint32_t verhuellt = 0;
        const bool anzeigen = gelungen(verhuellung(spiel, verhuellt)) && verhuellt == 0;
        return u.lage_nachfuehren(spiel, innen, anzeigen).aenderungen;
    };
    EXPECT_EQ(durchgang(), lage_bit::gezeigt | lage_bit::verschoben);
    ASSERT_EQ(fenster_darueber(spiel), u.fenster);

    EXPECT_EQ(ez::klicken({440, 300}), spiel) << "der Klick geht durch das Bild";
    EXPECT_EQ(vordergrundfenster(), spiel);
    EXPECT_EQ(fenster_darunter(spiel), u.fenster);
    const LageErgebnis r = u.lage_nachfuehren(spiel, innen, true);
    EXPECT_EQ(r.aenderungen, lage_bit::reihenfolge);
    EXPECT_TRUE(r.omsi_ueber_bild);
    EXPECT_EQ(fenster_darueber(spiel), u.fenster);
    EXPECT_EQ(vordergrundfenster(), spiel);

    ASSERT_TRUE(ez::fenster_verhuellen(spiel, true));
    EXPECT_EQ(durchgang(), lage_bit::versteckt);
    EXPECT_EQ(durchgang(), 0u);
    ez::fenster_verhuellen(spiel, false);
    EXPECT_EQ(durchgang(), lage_bit::gezeigt);
    EXPECT_EQ(fenster_darueber(spiel), u.fenster);
    u.freigeben();
}

// Ein Fenster mit Bildkette zeigt sein letztes Bild gestreckt auf den Klientbereich.
TEST_F(Desktop, PraesentiertesBildGestrecktImKlientbereich) {
    const Fenstergriff f = anlegen({200, 200, 400, 300});
    const std::uint8_t bild[] = {0, 0, 255, 255, 0, 255, 0, 255,      // rot, gruen
                                 255, 0, 0, 255, 255, 255, 255, 255};  // blau, weiss
    ez::praesentation_melden(f, 2, 2, bild, 8);
    EXPECT_EQ(schirmpunkt(200, 200), 0xFF0000u);
    EXPECT_EQ(schirmpunkt(299, 249), 0xFF0000u);
    EXPECT_EQ(schirmpunkt(300, 249), 0x00FF00u);
    EXPECT_EQ(schirmpunkt(299, 250), 0x0000FFu);
    EXPECT_EQ(schirmpunkt(399, 299), 0xFFFFFFu);
    fenster_zerstoeren(f);
    EXPECT_EQ(schirmpunkt(300, 250), ez::desktopfarbe);
    ez::praesentation_melden(f, 2, 2, bild, 8);  // an ein verschwundenes Fenster: nichts
    EXPECT_EQ(schirmpunkt(300, 250), ez::desktopfarbe);
}

TEST_F(Desktop, GeschichtetErstMitAttributenUndMitAlpha) {
    const Fenstergriff f = anlegen({0, 0, 100, 100}, stil::aufklapp, exstil::geschichtet);
    const std::uint8_t weiss[] = {255, 255, 255, 255};
    ez::praesentation_melden(f, 1, 1, weiss, 4);
    EXPECT_EQ(schirmpunkt(50, 50), ez::desktopfarbe);
    ASSERT_TRUE(schichtattribute_setzen(f, 0, 255, schicht_alpha));
    EXPECT_EQ(schirmpunkt(50, 50), 0xFFFFFFu);
    ASSERT_TRUE(schichtattribute_setzen(f, 0, 128, schicht_alpha));
    const std::uint32_t p = schirmpunkt(50, 50);
    EXPECT_NEAR(static_cast<int>(p >> 16), (255 * 128 + 0x20 * 127) / 255, 1);
}

TEST_F(Desktop, WeitererBildschirm) {
    const Monitorgriff zwei = ez::monitor_hinzufuegen({1920, 0, 4480, 1440}, 144);
    EXPECT_EQ(zwei, 2u);
    Monitorangaben m;
    ASSERT_TRUE(monitor_angaben(zwei, m));
    EXPECT_FALSE(m.haupt);
    EXPECT_EQ(ez::schirmbild({1919, 10, 1921, 11}), (std::vector<std::uint32_t>{ez::desktopfarbe, ez::desktopfarbe}));
    Anzeigemodus modus;
    ASSERT_TRUE(anzeigemodus_lesen(m.geraetename, modus));
    EXPECT_EQ(modus.bildfrequenz, 144u);
    EXPECT_EQ(modus.breite, 2560u);
    const Fenstergriff f = anlegen({1800, 100, 2400, 500});  // groesstenteils auf dem zweiten
    EXPECT_EQ(monitor_zum_fenster(f, monitor_sonst_naechster), zwei);
    EXPECT_EQ(monitor_am_punkt({5000, 100}, monitor_sonst_naechster), zwei);
    EXPECT_EQ(monitor_am_punkt({-50, 100}, monitor_sonst_naechster), 1u);
    EXPECT_EQ(monitor_am_punkt({1000, 1200}, monitor_sonst_haupt), 1u);
    ez::desktop_zuruecksetzen();
    EXPECT_FALSE(monitor_angaben(zwei, m));
    ASSERT_TRUE(monitor_angaben(1, m));
    EXPECT_EQ(m.bereich, (Rechteck{0, 0, 1920, 1080}));
    EXPECT_EQ(m.geraetename, u"\\\\.\\DISPLAY1");
    ASSERT_TRUE(anzeigemodus_lesen(m.geraetename, modus));
    EXPECT_EQ(modus.bildfrequenz, 60u);
}

// Fenster eines anderen Prozesses: die Suche nimmt nur die des gesuchten.
TEST_F(Desktop, SucheNurImGesuchtenProzess) {
    const std::uint32_t omsi = 4242;
    const Fenstergriff fremd = ueberlappt(0, 30, 1024, 768);
    EXPECT_EQ(omsi_fenster_finden(omsi), 0u);
    const Fenstergriff spiel = ueberlappt(100, 100, 800, 600);
    ASSERT_TRUE(ez::fenster_prozess_setzen(spiel, omsi));
    EXPECT_EQ(fenster_prozess(spiel), omsi);
    EXPECT_EQ(omsi_fenster_finden(omsi), spiel);
    EXPECT_EQ(omsi_fenster_finden(hilfe::eigene_kennung()), fremd);
    ez::fenster_verhuellen(spiel, true);  // verhuellt zaehlt wie bei Windows noch als sichtbar
    EXPECT_EQ(omsi_fenster_finden(omsi), spiel);
}

// Fensterfunktionen laufen auf dem Faden, der das Fenster angelegt hat.
TEST_F(Desktop, NachrichtenGehenAnDenFadenDesFensters) {
    std::atomic<Fenstergriff> f{0};
    std::atomic<bool> fertig{false};
    std::atomic<int> zeitgeber_im_faden{0};
    std::thread faden([&] {
        f = anlegen({0, 0, 50, 50});
        zeitgeber_setzen(f, 9, 10);
        while (!fertig) {
            nachricht_abwarten(nullptr, 20, alle_eingaben);
            Nachricht n;
            while (nachricht_holen(n)) {
                if (n.nachricht == nachricht::zeitgeber) ++zeitgeber_im_faden;
                nachricht_verteilen(n);
            }
        }
        fenster_zerstoeren(f);
    });
    while (!f) schlafen(1);
    schlafen(100);
    Nachricht n;
    int hier = 0;
    while (nachricht_holen(n)) ++hier;
    EXPECT_EQ(hier, 0);
    EXPECT_FALSE(fenster_zerstoeren(f)) << "nur der eigene Faden darf zerstoeren";
    EXPECT_TRUE(fenster_gibt_es(f));
    fertig = true;
    faden.join();
    EXPECT_GT(zeitgeber_im_faden, 0);
    EXPECT_FALSE(fenster_gibt_es(f));
}

TEST_F(Desktop, GestoertesAnlegen) {
    ez::stoerung_setzen("CreateWindowExW", aus_win32(8));
    Fensteranlage a;
    a.klasse = u"KranichDesktopTest";
    Fenstergriff f = 77;
    EXPECT_EQ(fenster_anlegen(a, f), aus_win32(8));
    EXPECT_EQ(f, 0u);
    a.klasse = u"GibtEsNicht";
    EXPECT_EQ(fenster_anlegen(a, f), aus_win32(1407));

    // Das Ersatzfenster endet dann sofort, sagt warum und meldet keinen Erfolg.
    ez::stoerung_setzen("CreateWindowExW", aus_win32(8));
    const double anfang = sekunden();
    testing::internal::CaptureStdout();
    EXPECT_EQ(ersatzfenster_zeigen(5), 9);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Ersatzfenster nicht anlegbar: " + fehlertext(aus_win32(8)) + "\n");
    EXPECT_LT(sekunden() - anfang, 1.0);
}

TEST(Probebild, HintergrundBleibtFuerJedeBreiteImBereich) {
    for (std::int32_t b : {1, 2, 3, 7, 99, 100, 101, 640, 1921, 100000, 30000000}) {
        for (std::int32_t x : {0, 1, b / 2, b - 2, b - 1}) {
            if (x < 0 || x >= b) continue;
            const Probefarbe c = probebild_hintergrund(x, b);
            EXPECT_GE(c.rot, 20) << b << " " << x;
            EXPECT_LT(c.rot, 120) << b << " " << x;
            EXPECT_EQ(c.gruen, 30);
            EXPECT_EQ(c.blau, 40);
        }
    }
}

// Schmale Fenster: das Quadrat liegt teils oder ganz draussen, gemalt wird trotzdem ohne Fehler.
TEST_F(Desktop, ProbebildInSchmalenFenstern) {
    for (std::int32_t b : {1, 60, 300, 519, 520}) {
        const Fenstergriff f = anlegen({0, 0, b, 240});
        neu_malen_lassen(f, true);
        fenster_auffrischen(f);
        hilfe::Schirmbild s;
        ASSERT_TRUE(hilfe::klient_greifen(f, s));
        const Probefarbe h = probebild_hintergrund(b - 1, b);
        EXPECT_EQ(s.bei(b - 1, 200), static_cast<std::uint32_t>(h.rot) << 16 | 30u << 8 | 40u) << b;
        fenster_zerstoeren(f);
    }
}

// Das ganze Schirmbild mit dem Ersatzfenster zum Ansehen (BILD_BILDER).
TEST_F(Desktop, SchirmbildMitErsatzfenster) {
    const Fenstergriff hinten = ueberlappt(100, 80, 500, 300);
    std::thread pruefer([&] {
        schlafen(400);
        hilfe::Schirmbild s;
        s.bereich = {0, 0, 1920, 1080};
        s.punkte = ez::schirmbild(s.bereich);
        hilfe::ablegen(s, "ersatz_schirm");
        // Das Probebild liegt im Klientbereich des Ersatzfensters, ueber dem anderen Fenster.
        EXPECT_EQ(s.bei(168 + 60, 191 + 50), 0xC82828u);
        EXPECT_EQ(s.bei(168 + 639 - 40, 191 + 359 - 35), 0xFAC800u);
    });
    EXPECT_EQ(ersatzfenster_zeigen(0.8), 0);
    pruefer.join();
    EXPECT_TRUE(fenster_gibt_es(hinten));
}
