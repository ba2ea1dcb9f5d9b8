// Was die Fensterschicht verspricht, gegen beide Umsetzungen: nativ gegen den Ersatz-Desktop,
// unter Wine gegen user32, gdi32 und dwmapi. Rahmengroessen unterscheiden sich zwischen Wine
// und Windows; geprueft werden Beziehungen.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "plattform/ereignis.h"
#include "plattform/fenster.h"
#include "plattform/fenster_malen.h"
#include "protokoll/fehlertext.h"
#include "selbsttest/ersatzfenster.h"
#include "selbsttest/probebild.h"
#include "start/omsi_fenster.h"
#include "tests/plattform/fenster_anlage.h"
#include "tests/plattform/grab.h"
#include "tests/plattform/hilfen.h"

using namespace plattform;

namespace {

constexpr const char16_t* probeklasse = u"KranichTestProbe";
constexpr const char16_t* durchklasse = u"KranichTestDurchlaessig";

std::intptr_t durchlaessig(Fenstergriff f, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    if (n == nachricht::treffertest) return treffer_durchlaessig;
    return probebild_fensterfunktion(f, n, w, l);
}

std::atomic<int> benutzernachrichten{0};
std::intptr_t zaehlend(Fenstergriff f, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    if (n == nachricht::benutzer + 7) {
        benutzernachrichten += static_cast<int>(w);
        return 0;
    }
    return probebild_fensterfunktion(f, n, w, l);
}

class Fenster : public testing::Test {
protected:
    static void SetUpTestSuite() {
        klasse_anmelden({probeklasse, probebild_fensterfunktion, 0, true});
        klasse_anmelden({durchklasse, durchlaessig, 0, true});
        klasse_anmelden({u"KranichTestZaehler", zaehlend, 0, true});
    }
    void TearDown() override {
        for (Fenstergriff f : angelegt_)
            if (fenster_gibt_es(f)) fenster_zerstoeren(f);
        hilfe::pumpen(0.02);
    }

    // Ein Fenster mit dem Aussenrechteck r, gezeigt ohne Aktivierung (ausser 'versteckt').
    Fenstergriff anlegen(const Rechteck& r, std::uint32_t s = stil::aufklapp, std::uint32_t ex = 0,
                         const char16_t* klasse = probeklasse, bool versteckt = false) {
        const Fenstergriff f = probefenster::anlegen(klasse, r, s, ex, !versteckt, u"Kranich Fenstertest");
        if (f) angelegt_.push_back(f);
        return f;
    }

    // Die eigenen Fenster in der Reihenfolge von oben nach unten.
    std::vector<Fenstergriff> reihenfolge() const {
        struct K {
            const std::vector<Fenstergriff>* eigene;
            std::vector<Fenstergriff> liste;
        } k{&angelegt_, {}};
        fenster_aufzaehlen(
            [](Fenstergriff f, void* p) {
                auto& k = *static_cast<K*>(p);
                if (std::find(k.eigene->begin(), k.eigene->end(), f) != k.eigene->end()) k.liste.push_back(f);
                return true;
            },
            &k);
        return k.liste;
    }

    static void nach(Fenstergriff f, Fenstergriff danach) {
        EXPECT_TRUE(fenster_setzen(f, danach, 0, 0, 0, 0, lage::ohne_ort | lage::ohne_groesse | lage::ohne_aktivieren));
    }

    std::vector<Fenstergriff> angelegt_;
};

bool immer_oben(Fenstergriff f) { return (fenster_exstil(f) & exstil::immer_oben) != 0; }

}  // namespace

TEST_F(Fenster, ReihenfolgeUndSchichten) {
    const Fenstergriff a = anlegen({50, 50, 250, 200}), b = anlegen({60, 60, 260, 210});
    const Fenstergriff c = anlegen({70, 70, 270, 220});
    using V = std::vector<Fenstergriff>;
    EXPECT_EQ(reihenfolge(), (V{c, b, a})) << "neue Fenster liegen oben";
    EXPECT_EQ(fenster_darueber(b), c);
    EXPECT_EQ(fenster_darunter(b), a);

    nach(a, einfuegen_oben);
    EXPECT_EQ(reihenfolge(), (V{a, c, b}));
    nach(b, a);  // direkt unter a
    EXPECT_EQ(reihenfolge(), (V{a, b, c}));
    EXPECT_EQ(fenster_darueber(b), a);
    EXPECT_EQ(fenster_darunter(b), c);

    // In die Schicht "immer oben" und wieder heraus.
    nach(c, einfuegen_immer_oben);
    EXPECT_TRUE(immer_oben(c));
    EXPECT_EQ(reihenfolge(), (V{c, a, b}));
    nach(b, einfuegen_oben);  // oben in seiner Schicht, also unter c
    EXPECT_EQ(reihenfolge(), (V{c, b, a}));
    EXPECT_FALSE(immer_oben(b));
    nach(a, einfuegen_immer_oben);
    EXPECT_EQ(reihenfolge(), (V{a, c, b}));
    nach(c, a);  // innerhalb der Schicht "immer oben" unter a
    EXPECT_EQ(reihenfolge(), (V{a, c, b}));
    EXPECT_TRUE(immer_oben(c));
    nach(a, einfuegen_nicht_immer_oben);  // verlaesst die Schicht, oben unter ihr
    EXPECT_FALSE(immer_oben(a));
    EXPECT_EQ(reihenfolge(), (V{c, a, b}));
    nach(c, einfuegen_nicht_immer_oben);
    EXPECT_EQ(reihenfolge(), (V{c, a, b}));
    EXPECT_FALSE(immer_oben(c));
    nach(c, einfuegen_nicht_immer_oben);  // wirkungslos bei einem normalen Fenster
    EXPECT_EQ(reihenfolge(), (V{c, a, b}));
    nach(c, einfuegen_unten);
    EXPECT_EQ(reihenfolge(), (V{a, b, c}));
    EXPECT_EQ(wurzelfenster(b), b);
}

// Einfuegen hinter ein Fenster der anderen Schicht: die Schicht folgt der Stelle.
TEST_F(Fenster, EinfuegenUeberDieSchichtgrenze) {
    const Fenstergriff n1 = anlegen({50, 50, 250, 200}), n2 = anlegen({60, 60, 260, 210});
    const Fenstergriff o1 = anlegen({70, 70, 270, 220}), o2 = anlegen({80, 80, 280, 230});
    nach(o1, einfuegen_immer_oben);
    nach(o2, einfuegen_immer_oben);
    using V = std::vector<Fenstergriff>;
    ASSERT_EQ(reihenfolge(), (V{o2, o1, n2, n1}));

    // Die Schicht folgt der Stelle: hinter dem letzten Fenster "immer oben" bleibt ein normales
    // Fenster normal, zwischen zwei Fenstern "immer oben" wird es selbst eines.
    nach(n1, o1);
    EXPECT_FALSE(immer_oben(n1));
    EXPECT_EQ(reihenfolge(), (V{o2, o1, n1, n2}));
    nach(n1, einfuegen_nicht_immer_oben);
    ASSERT_EQ(reihenfolge(), (V{o2, o1, n1, n2}));
    nach(n1, o2);
    EXPECT_TRUE(immer_oben(n1));
    EXPECT_EQ(reihenfolge(), (V{o2, n1, o1, n2}));
    nach(n1, einfuegen_nicht_immer_oben);
    ASSERT_EQ(reihenfolge(), (V{o2, o1, n1, n2}));

    // Ein Fenster "immer oben" hinter ein normales: es verliert die Schicht.
    nach(o2, n2);
    EXPECT_FALSE(immer_oben(o2));
    EXPECT_EQ(reihenfolge(), (V{o1, n1, n2, o2}));

    // Ganz nach unten verliert die Schicht ebenfalls.
    nach(o1, einfuegen_unten);
    EXPECT_FALSE(immer_oben(o1));
    EXPECT_EQ(reihenfolge(), (V{n1, n2, o2, o1}));
}

// Was die Platzierung der Ueberlagerung braucht: Aktivieren holt ein Fenster nach oben in seiner
// Schicht, nie ueber die Schicht "immer oben"; Verstecken und Zeigen ohne Reihenfolge lassen es an
// seinem Platz; HWND_TOP mit SWP_NOACTIVATE ordnet, ohne zu aktivieren.
TEST_F(Fenster, AktivierenUndZeigenInDerSchicht) {
    const Fenstergriff a = anlegen({50, 50, 250, 200}), b = anlegen({60, 60, 260, 210});
    const Fenstergriff t = anlegen({70, 70, 270, 220}, stil::aufklapp, exstil::immer_oben);
    using V = std::vector<Fenstergriff>;
    ASSERT_TRUE(immer_oben(t));
    ASSERT_EQ(reihenfolge(), (V{t, b, a}));

    const std::uint32_t ohne_lage = lage::ohne_ort | lage::ohne_groesse;
    EXPECT_TRUE(fenster_setzen(a, einfuegen_oben, 0, 0, 0, 0, ohne_lage));  // aktiviert
    EXPECT_EQ(vordergrundfenster(), a);
    EXPECT_EQ(reihenfolge(), (V{t, a, b}));
    EXPECT_FALSE(immer_oben(a));

    const std::uint32_t still = ohne_lage | lage::ohne_reihenfolge | lage::ohne_aktivieren;
    EXPECT_TRUE(fenster_setzen(b, 0, 0, 0, 0, 0, still | lage::verstecken));
    EXPECT_FALSE(fenster_sichtbar(b));
    EXPECT_EQ(reihenfolge(), (V{t, a, b}));
    EXPECT_TRUE(fenster_setzen(b, 0, 0, 0, 0, 0, still | lage::zeigen));
    EXPECT_TRUE(fenster_sichtbar(b));
    EXPECT_EQ(reihenfolge(), (V{t, a, b}));
    EXPECT_EQ(vordergrundfenster(), a);

    EXPECT_TRUE(fenster_setzen(b, einfuegen_oben, 0, 0, 0, 0, ohne_lage | lage::ohne_aktivieren | lage::zeigen));
    EXPECT_EQ(reihenfolge(), (V{t, b, a}));
    EXPECT_EQ(vordergrundfenster(), a);

    // Ein Fenster "immer oben" kommt beim Aktivieren ganz nach oben, ueber ein anderes seiner Schicht.
    const Fenstergriff t2 = anlegen({80, 80, 280, 230}, stil::aufklapp, exstil::immer_oben);
    ASSERT_EQ(reihenfolge(), (V{t2, t, b, a}));
    EXPECT_TRUE(fenster_setzen(t, einfuegen_oben, 0, 0, 0, 0, ohne_lage));
    EXPECT_EQ(reihenfolge(), (V{t, t2, b, a}));
    EXPECT_TRUE(immer_oben(t));
}

TEST_F(Fenster, SichtbarMinimiertWiederhergestellt) {
    const Fenstergriff f = anlegen({100, 100, 500, 400}, stil::ueberlappt, 0, probeklasse, true);
    EXPECT_TRUE(fenster_gibt_es(f));
    EXPECT_FALSE(fenster_sichtbar(f));
    EXPECT_FALSE(fenster_zeigen(f, zeigen::ohne_aktivieren));  // vorher unsichtbar
    EXPECT_TRUE(fenster_sichtbar(f));
    Rechteck vorher, k;
    ASSERT_TRUE(fensterrechteck(f, vorher));
    EXPECT_EQ(vorher, (Rechteck{100, 100, 500, 400}));

    fenster_zeigen(f, zeigen::minimieren);
    hilfe::pumpen(0.05);
    EXPECT_TRUE(fenster_minimiert(f));
    EXPECT_TRUE(fenster_sichtbar(f));  // minimiert heisst nicht unsichtbar
    EXPECT_EQ(omsi_fenster_finden(hilfe::eigene_kennung()), 0u);

    fenster_zeigen(f, zeigen::wiederherstellen);
    hilfe::pumpen(0.05);
    EXPECT_FALSE(fenster_minimiert(f));
    Rechteck nachher;
    ASSERT_TRUE(fensterrechteck(f, nachher));
    EXPECT_EQ(nachher, vorher);
    EXPECT_EQ(omsi_fenster_finden(hilfe::eigene_kennung()), f);

    fenster_zeigen(f, zeigen::verstecken);
    EXPECT_FALSE(fenster_sichtbar(f));
    EXPECT_TRUE(klientrechteck(f, k));
    EXPECT_TRUE(fenster_zerstoeren(f));
    EXPECT_FALSE(fenster_gibt_es(f));
    EXPECT_FALSE(fensterrechteck(f, k));
}

TEST_F(Fenster, RahmenKlientUndAussenmass) {
    Rechteck r{0, 0, 640, 360};
    ASSERT_TRUE(aussenrechteck_berechnen(r, stil::ueberlappt, 0));
    EXPECT_LT(r.links, 0);
    EXPECT_LT(r.oben, r.links) << "die Titelleiste macht den oberen Rand breiter";
    EXPECT_GT(r.rechts, 640);
    EXPECT_GT(r.unten, 360);
    const Fenstergriff f = anlegen({160 + r.links, 160 + r.oben, 160 + r.rechts, 160 + r.unten}, stil::ueberlappt);
    Rechteck k, w;
    ASSERT_TRUE(klientrechteck(f, k));
    EXPECT_EQ(k, (Rechteck{0, 0, 640, 360}));
    Punkt p{0, 0};
    ASSERT_TRUE(klient_zu_schirm(f, p));
    EXPECT_EQ(p.x, 160);
    EXPECT_EQ(p.y, 160);
    ASSERT_TRUE(fensterrechteck(f, w));
    Rechteck grenzen;
    if (gelungen(rahmengrenzen(f, grenzen))) {  // unter Wine nicht vorhanden
        EXPECT_LE(w.links, grenzen.links);
        EXPECT_LE(w.oben, grenzen.oben);
        EXPECT_GE(w.rechts, grenzen.rechts);
        EXPECT_GE(w.unten, grenzen.unten);
        EXPECT_LE(grenzen.links, p.x);
        EXPECT_LE(grenzen.oben, p.y);
    }
    std::uint32_t verhuellt = 99;
    if (gelungen(verhuellung(f, verhuellt))) {
        EXPECT_EQ(verhuellt, 0u);
    }

    // Ein Aufklappfenster ohne Rahmen ist ganz Klientbereich.
    const Fenstergriff q = anlegen({10, 20, 110, 70});
    ASSERT_TRUE(klientrechteck(q, k));
    EXPECT_EQ(k, (Rechteck{0, 0, 100, 50}));
    ASSERT_TRUE(fensterrechteck(q, w));
    EXPECT_EQ(w, (Rechteck{10, 20, 110, 70}));
    ASSERT_TRUE(fenster_setzen(q, 0, 30, 40, 200, 120, lage::ohne_reihenfolge | lage::ohne_aktivieren));
    ASSERT_TRUE(fensterrechteck(q, w));
    EXPECT_EQ(w, (Rechteck{30, 40, 230, 160}));
    Rechteck leer{0, 0, 100, 50};
    ASSERT_TRUE(aussenrechteck_berechnen(leer, stil::aufklapp, 0));
    EXPECT_EQ(leer, (Rechteck{0, 0, 100, 50}));
}

TEST_F(Fenster, FensterAmPunktUebergehtDurchklickbares) {
    const Fenstergriff unten = anlegen({300, 300, 700, 600});
    const Punkt mitte{500, 450};
    EXPECT_EQ(fenster_am_punkt(mitte), unten);

    // Geschichtet und durchsichtig wie die Ueberlagerung: Klicks gehen hindurch.
    const Fenstergriff ueber = anlegen(
        {350, 350, 650, 550}, stil::aufklapp,
        exstil::nicht_aktivieren | exstil::geschichtet | exstil::durchsichtig | exstil::werkzeug, durchklasse, true);
    schichtattribute_setzen(ueber, 0, 255, schicht_alpha);
    fenster_zeigen(ueber, zeigen::ohne_aktivieren);
    EXPECT_EQ(fenster_darueber(unten), ueber);
    EXPECT_EQ(fenster_am_punkt(mitte), unten);

    // Ein gewoehnliches Fenster, das HTTRANSPARENT antwortet, laesst ebenfalls durch.
    const Fenstergriff antwortet = anlegen({400, 400, 600, 500}, stil::aufklapp, 0, durchklasse);
    EXPECT_EQ(fenster_darueber(ueber), antwortet);
    EXPECT_EQ(fenster_am_punkt(mitte), unten);

    // Ein gewoehnliches Fenster faengt den Punkt.
    const Fenstergriff deckel = anlegen({450, 420, 550, 480});
    EXPECT_EQ(wurzelfenster(fenster_am_punkt(mitte)), deckel);
    fenster_zeigen(deckel, zeigen::verstecken);
    EXPECT_EQ(fenster_am_punkt(mitte), unten);
    EXPECT_NE(fenster_am_punkt({310, 310}), ueber);

    // WS_EX_TRANSPARENT allein, ohne Schicht, macht ein Fenster nicht durchklickbar.
    const Fenstergriff nur_durchsichtig = anlegen({360, 360, 640, 540}, stil::aufklapp, exstil::durchsichtig);
    EXPECT_EQ(fenster_am_punkt(mitte), nur_durchsichtig);
}

TEST_F(Fenster, ProzessKlasseTitelVordergrund) {
    const Fenstergriff f = anlegen({200, 200, 600, 500}, stil::ueberlappt);
    EXPECT_EQ(fenster_prozess(f), hilfe::eigene_kennung());
    EXPECT_EQ(fenster_prozess(0), 0u);
    char puffer[64];
    EXPECT_EQ(klassenname(f, puffer, sizeof puffer), 16);
    EXPECT_STREQ(puffer, "KranichTestProbe");
    char kurz[8];
    klassenname(f, kurz, sizeof kurz);
    EXPECT_STREQ(kurz, "Kranich");  // abgeschnitten, mit Null abgeschlossen
    fenstertitel(f, puffer, sizeof puffer);
    EXPECT_STREQ(puffer, "Kranich Fenstertest");
    EXPECT_EQ(klasse_anmelden({probeklasse, probebild_fensterfunktion, 0, true}), aus_win32(1410));

    EXPECT_TRUE(vordergrund_setzen(f));
    EXPECT_EQ(vordergrundfenster(), f);
    EXPECT_EQ(reihenfolge().front(), f);

    // Namen ausserhalb von ASCII kommen in UTF-8 ins Protokoll, abgeschnitten nur vor ganzen Zeichen.
    klasse_anmelden({u"KranichTestGr\u00fc\u00dfe", probebild_fensterfunktion, 0, true});
    const Fenstergriff umlaut = probefenster::anlegen(u"KranichTestGr\u00fc\u00dfe", {220, 220, 500, 400},
                                                      stil::aufklapp, 0, true, u"\u00dcbersicht \u2013 Fahrplan");
    angelegt_.push_back(umlaut);
    EXPECT_EQ(klassenname(umlaut, puffer, sizeof puffer), 18);
    EXPECT_STREQ(puffer, "KranichTestGr\xC3\xBC\xC3\x9F" "e");
    char knapp[15];  // 14 Bytes Platz: "KranichTestGr" und ein Byte des "ue" passen, das Zeichen nicht
    EXPECT_EQ(klassenname(umlaut, knapp, sizeof knapp), 13);
    EXPECT_STREQ(knapp, "KranichTestGr");
    EXPECT_EQ(fenstertitel(umlaut, puffer, sizeof puffer), 23);
    EXPECT_STREQ(puffer, "\xC3\x9C" "bersicht \xE2\x80\x93 Fahrplan");
}

// Was aktiviert (Vordergrund und oben in der Schicht) und was nicht.
TEST_F(Fenster, Aktivierung) {
    const Fenstergriff a = anlegen({50, 50, 250, 200}), b = anlegen({60, 60, 260, 210});
    EXPECT_NE(vordergrundfenster(), a);
    EXPECT_NE(vordergrundfenster(), b);
    fenster_zeigen(a, zeigen::anzeigen);  // schon sichtbar: nichts geschieht
    EXPECT_NE(vordergrundfenster(), a);
    EXPECT_EQ(reihenfolge().front(), b);

    // SetWindowPos ohne SWP_NOACTIVATE aktiviert, auch mit SWP_NOZORDER.
    EXPECT_TRUE(fenster_setzen(a, 0, 0, 0, 0, 0, lage::ohne_ort | lage::ohne_groesse | lage::ohne_reihenfolge));
    EXPECT_EQ(vordergrundfenster(), a);
    EXPECT_EQ(reihenfolge().front(), a);

    // Ein verstecktes Fenster, mit SW_SHOW gezeigt, kommt nach vorn.
    fenster_zeigen(b, zeigen::verstecken);
    fenster_zeigen(b, zeigen::anzeigen);
    EXPECT_EQ(vordergrundfenster(), b);
    EXPECT_EQ(reihenfolge().front(), b);

    // Versteckt oder zerstoert: ein anderes Fenster wird aktiv.
    fenster_zeigen(b, zeigen::verstecken);
    EXPECT_EQ(vordergrundfenster(), a);
    fenster_zeigen(b, zeigen::anzeigen);
    fenster_zerstoeren(b);
    EXPECT_EQ(vordergrundfenster(), a);

    // WS_EX_NOACTIVATE haelt das Programm selbst nicht ab; das System aber waehlt ein solches
    // Fenster nicht, wenn das aktive verschwindet.
    const Fenstergriff c = anlegen({60, 60, 260, 210}, stil::aufklapp, exstil::nicht_aktivieren, probeklasse, true);
    fenster_zeigen(c, zeigen::ohne_aktivieren);
    EXPECT_EQ(vordergrundfenster(), a);
    EXPECT_EQ(reihenfolge().front(), c);
    fenster_zeigen(c, zeigen::verstecken);
    fenster_zeigen(c, zeigen::anzeigen);
    EXPECT_EQ(vordergrundfenster(), c);
    fenster_zeigen(c, zeigen::verstecken);
    EXPECT_EQ(vordergrundfenster(), a);

    // Ein minimiertes Fenster hat keinen Klientbereich.
    fenster_zeigen(a, zeigen::minimieren);
    hilfe::pumpen(0.05);
    Rechteck k{1, 1, 2, 2};
    EXPECT_TRUE(klientrechteck(a, k));
    EXPECT_EQ(k.breite(), 0);
    EXPECT_EQ(k.hoehe(), 0);
}

TEST_F(Fenster, NachrichtenZeitgeberUndWarten) {
    const Fenstergriff f = anlegen({10, 10, 60, 60}, stil::aufklapp, 0, u"KranichTestZaehler");
    hilfe::pumpen(0.05);
    Nachricht n;
    while (nachricht_holen(n)) nachricht_verteilen(n);

    // Ein Faden ohne Fenster und Nachrichten: das Warten laeuft ab.
    std::uint32_t leer = 0;
    std::thread([&] { leer = nachricht_abwarten(nullptr, 20, alle_eingaben); }).join();
    EXPECT_EQ(leer, warten_zeitablauf);

    // Eine eingestellte Nachricht weckt und erreicht die Fensterfunktion.
    benutzernachrichten = 0;
    ASSERT_TRUE(nachricht_einstellen(f, nachricht::benutzer + 7, 5, 0));
    EXPECT_EQ(nachricht_abwarten(nullptr, 1000, alle_eingaben), warten_signalisiert);
    ASSERT_TRUE(nachricht_holen(n));
    EXPECT_EQ(n.fenster, f);
    EXPECT_EQ(n.nachricht, nachricht::benutzer + 7u);
    nachricht_verteilen(n);
    EXPECT_EQ(benutzernachrichten, 5);

    // Ein Ereignis aus einem anderen Faden weckt mit Index 0; es setzt sich selbst zurueck.
    Ref<Ereignis> e;
    ASSERT_TRUE(gelungen(ereignis_anlegen(e)));
    std::thread t([&] {
        schlafen(30);
        e->setzen();
    });
    EXPECT_EQ(nachricht_abwarten(e.get(), 5000, alle_eingaben), warten_signalisiert);
    t.join();
    EXPECT_EQ(e->warten(0), warten_zeitablauf);
    e->setzen();
    EXPECT_EQ(e->warten(0), warten_signalisiert);

    // Mit Ereignis meldet eine Nachricht den Index 1.
    ASSERT_TRUE(nachricht_einstellen(f, nachricht::benutzer + 7, 1, 0));
    EXPECT_EQ(nachricht_abwarten(e.get(), 1000, alle_eingaben), warten_signalisiert + 1);
    while (nachricht_holen(n)) nachricht_verteilen(n);

    // Zeitgeber: WM_TIMER mit der Kennung, nicht vor der Zeit.
    ASSERT_TRUE(zeitgeber_setzen(f, 3, 40));
    const double anfang = sekunden();
    bool gekommen = false;
    while (!gekommen && sekunden() < anfang + 2) {
        nachricht_abwarten(nullptr, 100, alle_eingaben);
        while (nachricht_holen(n)) {
            if (n.nachricht == nachricht::zeitgeber && n.fenster == f && n.w == 3) gekommen = true;
            else nachricht_verteilen(n);
        }
    }
    EXPECT_TRUE(gekommen);
    EXPECT_GE(sekunden() - anfang, 0.03);
    EXPECT_TRUE(zeitgeber_loeschen(f, 3));

    // WM_QUIT mit seinem Code.
    ende_einstellen(42);
    bool ende = false;
    while (nachricht_holen(n)) {
        if (n.nachricht == nachricht::ende) {
            ende = true;
            EXPECT_EQ(n.w, 42u);
        }
    }
    EXPECT_TRUE(ende);
}

TEST_F(Fenster, Bildschirme) {
    const Monitorgriff haupt = monitor_am_punkt({0, 0}, monitor_sonst_haupt);
    ASSERT_NE(haupt, 0u);
    Monitorangaben m;
    ASSERT_TRUE(monitor_angaben(haupt, m));
    EXPECT_TRUE(m.haupt);
    EXPECT_EQ(m.bereich.links, 0);
    EXPECT_EQ(m.bereich.oben, 0);
    EXPECT_FALSE(m.geraetename.empty());
    Anzeigemodus modus;
    ASSERT_TRUE(anzeigemodus_lesen(m.geraetename, modus));
    EXPECT_EQ(static_cast<std::int32_t>(modus.breite), m.bereich.breite());
    EXPECT_EQ(static_cast<std::int32_t>(modus.hoehe), m.bereich.hoehe());
    EXPECT_GE(modus.farbtiefe, 24u);

    const Fenstergriff f = anlegen({100, 100, 300, 300});
    EXPECT_EQ(monitor_zum_fenster(f, monitor_sonst_naechster), haupt);
    EXPECT_EQ(monitor_am_punkt({-100000, -100000}, monitor_sonst_keiner), 0u);
    EXPECT_NE(monitor_am_punkt({-100000, -100000}, monitor_sonst_naechster), 0u);
}

// Das Probebild auf dem Schirm, Punkt fuer Punkt: Flecken, Eckfleck, Hintergrundspalten, Linie.
TEST_F(Fenster, ProbebildAufDemSchirm) {
    Rechteck r{0, 0, 640, 360};
    aussenrechteck_berechnen(r, stil::ueberlappt, 0);
    const Fenstergriff f =
        anlegen({160 + r.links, 160 + r.oben, 160 + r.rechts, 160 + r.unten}, stil::ueberlappt, exstil::immer_oben);
    fenster_auffrischen(f);
    hilfe::pumpen(0.3);
    if (!hilfe::frei_sichtbar(f)) GTEST_SKIP() << "ein anderes Programm verdeckt das Fenster";
    hilfe::Schirmbild s;
    ASSERT_TRUE(hilfe::klient_greifen(f, s));
    hilfe::ablegen(s, "probebild");
    const std::int32_t w = s.bereich.breite(), h = s.bereich.hoehe();
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 360);
    auto soll = [](Probefarbe c) { return static_cast<std::uint32_t>(c.rot) << 16 | c.gruen << 8 | c.blau; };
    auto hintergrund = [&](std::int32_t x) { return soll(probebild_hintergrund(x, w)); };

    for (const Probefleck& fl : probebild_flecken) {
        int falsch = 0;
        for (std::int32_t y = fl.oben; y < fl.oben + fl.hoehe; ++y)
            for (std::int32_t x = fl.links; x < fl.links + fl.breite; ++x) falsch += s.bei(x, y) != soll(fl.farbe);
        EXPECT_EQ(falsch, 0) << "Fleck bei " << fl.links;
        // Rechte und untere Kante gehoeren nicht dazu.
        EXPECT_EQ(s.bei(fl.links + fl.breite, fl.oben + 5), hintergrund(fl.links + fl.breite));
        EXPECT_EQ(s.bei(fl.links + 5, fl.oben + fl.hoehe), hintergrund(fl.links + 5));
        EXPECT_EQ(s.bei(fl.links - 1, fl.oben + 5), hintergrund(fl.links - 1));
    }
    const Rechteck ecke = probebild_eckfleck(w, h);
    int falsch = 0;
    for (std::int32_t y = ecke.oben; y < ecke.unten; ++y)
        for (std::int32_t x = ecke.links; x < ecke.rechts; ++x) falsch += s.bei(x, y) != soll(probebild_eckfarbe);
    EXPECT_EQ(falsch, 0);
    EXPECT_EQ(s.bei(ecke.rechts, ecke.oben), hintergrund(ecke.rechts));
    EXPECT_EQ(s.bei(ecke.links, ecke.unten), hintergrund(ecke.links));

    // Jede Spalte hat ihren Hintergrund, oben ueber den Flecken und unten links unter der Linie.
    falsch = 0;
    for (std::int32_t x = 0; x < w; ++x) falsch += s.bei(x, 5) != hintergrund(x) || s.bei(x, h - 5) != hintergrund(x);
    EXPECT_EQ(falsch, 0);
    EXPECT_EQ(hintergrund(0) >> 16, 20u);
    EXPECT_EQ(hintergrund(w - 1) >> 16, 119u);

    // Die Linie: weiss auf ihrer Mitte, Hintergrund vier Punkte daneben.
    const std::uint32_t weiss = 0xFFFFFF;
    int mitte_falsch = 0, daneben_falsch = 0;
    for (int i = 5; i <= 95; i += 5) {
        const std::int32_t x = 30 + 390 * i / 100, y = 130 + 170 * i / 100;
        mitte_falsch += s.bei(x, y) != weiss;
        daneben_falsch += s.bei(x, y - 4) != hintergrund(x) || s.bei(x, y + 4) != hintergrund(x);
    }
    EXPECT_EQ(mitte_falsch, 0);
    EXPECT_EQ(daneben_falsch, 0);
    // Das weisse Quadrat.
    EXPECT_EQ(s.bei(516, 216), weiss);
    EXPECT_EQ(s.bei(523, 223), weiss);
    EXPECT_EQ(s.bei(524, 220), hintergrund(524));
    EXPECT_EQ(s.bei(515, 220), hintergrund(515));
}

// GetDC eines Fensters liest seinen Klientbereich, mit dem Nullpunkt in dessen oberer linker Ecke;
// ein Griff ohne Fenster gibt keine Zeichenflaeche.
TEST_F(Fenster, FensterflaecheLiestDenKlientbereich) {
    Rechteck r{0, 0, 640, 360};
    aussenrechteck_berechnen(r, stil::ueberlappt, 0);
    const Fenstergriff f =
        anlegen({160 + r.links, 160 + r.oben, 160 + r.rechts, 160 + r.unten}, stil::ueberlappt, exstil::immer_oben);
    fenster_auffrischen(f);
    hilfe::pumpen(0.3);
    if (!hilfe::frei_sichtbar(f)) GTEST_SKIP() << "ein anderes Programm verdeckt das Fenster";
    Ref<Zeichenflaeche> flaeche;
    ASSERT_TRUE(gelungen(fenster_flaeche_holen(f, flaeche)));
    Ref<Speicherbild> dib;
    ASSERT_TRUE(gelungen(dib_anlegen(*flaeche, 2, 1, dib)));
    const Probefleck& fl = probebild_flecken[0];
    const Rechteck ecke = probebild_eckfleck(640, 360);
    EXPECT_TRUE(dib->uebertragen(0, 0, 1, 1, *flaeche, fl.links + fl.breite / 2, fl.oben + fl.hoehe / 2, blt_kopieren));
    EXPECT_TRUE(dib->uebertragen(1, 0, 1, 1, *flaeche, ecke.links + 2, ecke.oben + 2, blt_kopieren));
    gdi_leeren();
    auto rgb = [](Probefarbe c) { return static_cast<std::uint32_t>(c.rot) << 16 | c.gruen << 8 | c.blau; };
    ASSERT_NE(dib->punkte(), nullptr);
    EXPECT_EQ(dib->punkte()[0] & 0xFFFFFF, rgb(fl.farbe));
    EXPECT_EQ(dib->punkte()[1] & 0xFFFFFF, rgb(probebild_eckfarbe));

    fenster_zerstoeren(f);
    Ref<Zeichenflaeche> ohne;
    EXPECT_FALSE(gelungen(fenster_flaeche_holen(f, ohne)));
}

// Die Fenstersuche mit Fenstern des eigenen Prozesses.
TEST_F(Fenster, SucheNachDemSpielfenster) {
    const std::uint32_t ich = hilfe::eigene_kennung();
    Rechteck r{0, 0, 300, 200};
    aussenrechteck_berechnen(r, stil::ueberlappt, 0);
    auto aussen = [](std::int32_t x, std::int32_t y, std::int32_t b, std::int32_t h) {
        Rechteck q{0, 0, b, h};
        aussenrechteck_berechnen(q, stil::ueberlappt, 0);
        return Rechteck{x + q.links, y + q.oben, x + q.rechts, y + q.oben + q.hoehe()};
    };
    anlegen(aussen(100, 100, 300, 200), stil::ueberlappt);  // Startbild
    EXPECT_EQ(omsi_fenster_finden(ich), 0u);
    anlegen(aussen(100, 100, 319, 600), stil::ueberlappt);  // zu schmal
    anlegen(aussen(100, 100, 800, 239), stil::ueberlappt);  // zu niedrig
    EXPECT_EQ(omsi_fenster_finden(ich), 0u);
    EXPECT_EQ(omsi_fenster_finden(ich + 1), 0u);

    const Fenstergriff spiel = anlegen(aussen(150, 150, 320, 240), stil::ueberlappt);
    EXPECT_EQ(omsi_fenster_finden(ich), spiel);
    // Ein groesseres Werkzeugfenster zaehlt nicht, ein groesseres verstecktes auch nicht.
    anlegen(aussen(200, 200, 700, 500), stil::ueberlappt, exstil::werkzeug);
    anlegen(aussen(200, 200, 700, 500), stil::ueberlappt, 0, probeklasse, true);
    EXPECT_EQ(omsi_fenster_finden(ich), spiel);

    // Gleich grosse Fenster: das hoehere gewinnt.
    const Fenstergriff a = anlegen(aussen(50, 50, 640, 480), stil::ueberlappt);
    const Fenstergriff b = anlegen(aussen(60, 60, 640, 480), stil::ueberlappt);
    EXPECT_EQ(omsi_fenster_finden(ich), b);
    nach(a, einfuegen_oben);
    EXPECT_EQ(omsi_fenster_finden(ich), a);
    fenster_zeigen(a, zeigen::minimieren);
    hilfe::pumpen(0.05);
    EXPECT_EQ(omsi_fenster_finden(ich), b);

    // Die Meldung, mit dem Hinweis auf "immer oben".
    testing::internal::CaptureStdout();
    omsi_fenster_melden(b);
    nach(b, einfuegen_immer_oben);
    omsi_fenster_melden(b);
    const std::string aus = testing::internal::GetCapturedStdout();
    EXPECT_NE(aus.find("OMSI-Fenster: Klasse KranichTestProbe, 640x480\n"), std::string::npos) << aus;
    EXPECT_NE(aus.find("OMSI-Fenster: Klasse KranichTestProbe, 640x480, immer oben (Vollbild?)\n"), std::string::npos)
        << aus;
}

namespace {
// Das Fenster des Ersatzfensters (Klasse KranichBildErsatzOmsi), sonst 0.
Fenstergriff ersatzfenster_finden() {
    Fenstergriff treffer = 0;
    fenster_aufzaehlen(
        [](Fenstergriff g, void* p) {
            char k[64];
            klassenname(g, k, sizeof k);
            if (std::string(k) == "KranichBildErsatzOmsi") *static_cast<Fenstergriff*>(p) = g;
            return true;
        },
        &treffer);
    return treffer;
}
}  // namespace

// Das Ersatzfenster zeigt das Probebild, solange es laeuft, und endet von selbst mit 0.
TEST(Ersatzfenster, ZeigtDasProbebildUndEndet) {
    std::atomic<bool> gefunden{false};
    std::atomic<int> falsche_flecken{-1};
    hilfe::Schirmbild s;
    std::thread pruefer([&] {
        schlafen(700);
        const Fenstergriff f = ersatzfenster_finden();
        if (!f) return;
        gefunden = true;
        char titel[64];
        fenstertitel(f, titel, sizeof titel);
        EXPECT_STREQ(titel, "Ersatz-OMSI (Kranich Bildprobe)");
        EXPECT_EQ(fenster_stil(f) & stil::ueberlappt, stil::ueberlappt);
        Rechteck k;
        EXPECT_TRUE(klientrechteck(f, k));
        EXPECT_EQ(k, (Rechteck{0, 0, 640, 360}));
        Rechteck w;
        EXPECT_TRUE(fensterrechteck(f, w));
        EXPECT_EQ(w.links, 160);
        EXPECT_EQ(w.oben, 160);
        if (!hilfe::frei_sichtbar(f)) {
            falsche_flecken = 0;  // verdeckt von einem anderen Programm: nichts zu vergleichen
            return;
        }
        if (!hilfe::klient_greifen(f, s)) return;
        int falsch = 0;
        for (const Probefleck& fl : probebild_flecken) {
            const std::uint32_t ist = s.bei(fl.links + fl.breite / 2, fl.oben + fl.hoehe / 2);
            falsch += ist != (static_cast<std::uint32_t>(fl.farbe.rot) << 16 | fl.farbe.gruen << 8 | fl.farbe.blau);
        }
        falsche_flecken = falsch;
    });
    const double anfang = sekunden();
    EXPECT_EQ(ersatzfenster_zeigen(1.5), 0);
    const double dauer = sekunden() - anfang;
    pruefer.join();
    EXPECT_GE(dauer, 1.5);
    EXPECT_LT(dauer, 5.0);
    EXPECT_TRUE(gefunden);
    EXPECT_EQ(falsche_flecken, 0);
    hilfe::ablegen(s, "ersatzfenster");
}

// Schliesst jemand das Fenster, endet die Anzeige vor der Zeit, ebenfalls mit 0.
TEST(Ersatzfenster, EndetWennDasFensterGeschlossenWird) {
    std::thread schliesser([] {
        for (int i = 0; i < 200; ++i) {
            schlafen(20);
            const Fenstergriff f = ersatzfenster_finden();
            if (f) {
                nachricht_einstellen(f, nachricht::schliessen, 0, 0);
                return;
            }
        }
    });
    const double anfang = sekunden();
    EXPECT_EQ(ersatzfenster_zeigen(30), 0);
    schliesser.join();
    EXPECT_LT(sekunden() - anfang, 10.0);
}

// Das Programm selbst mit --ersatzfenster: ein Schirmgriff waehrend es laeuft zeigt das Probebild
// im Klientbereich seines Fensters. Nur unter Windows sieht ein Prozess die Fenster eines anderen.
TEST(Ersatzfenster, ProgrammZeigtDasProbebild) {
    const auto programm = hilfe::eigenes_programm().parent_path().parent_path().parent_path() / "Kranich-Bild.exe";
    const std::uint32_t kind = hilfe::programm_starten(programm.string(), {"--ersatzfenster", "2.5"});
    if (kind == 0) GTEST_SKIP() << "kein zweiter Prozess mit gemeinsamem Desktop";
    const Fenstergriff spiel = hilfe::fenster_des_prozesses(kind, "KranichBildErsatzOmsi", 10);
    ASSERT_NE(spiel, 0u);
    // Dasselbe Fenster findet auch die Suche nach dem Spielfenster, mit dem Prozess des Programms.
    EXPECT_EQ(omsi_fenster_finden(kind), spiel);
    schlafen(500);  // erst malen lassen
    if (!hilfe::frei_sichtbar(spiel)) {
        hilfe::programm_abwarten(kind, 10000);
        GTEST_SKIP() << "ein anderes Programm verdeckt das Fenster";
    }
    hilfe::Schirmbild s;
    ASSERT_TRUE(hilfe::klient_greifen(spiel, s));
    hilfe::ablegen(s, "programm_ersatzfenster");
    auto soll = [](Probefarbe c) { return static_cast<std::uint32_t>(c.rot) << 16 | c.gruen << 8 | c.blau; };
    for (const Probefleck& fl : probebild_flecken)
        EXPECT_EQ(s.bei(fl.links + fl.breite / 2, fl.oben + fl.hoehe / 2), soll(fl.farbe)) << fl.links;
    const Rechteck ecke = probebild_eckfleck(s.bereich.breite(), s.bereich.hoehe());
    EXPECT_EQ(s.bei(ecke.links + 5, ecke.oben + 5), soll(probebild_eckfarbe));
    EXPECT_EQ(s.bei(300, 5), soll(probebild_hintergrund(300, s.bereich.breite())));
    EXPECT_EQ(hilfe::programm_abwarten(kind, 10000), 0);
}
