// Die Aufnahme auf beiden Plattformen: sie laeuft und liefert ein Bild des Fensters, oder
// ihr Start scheitert mit einem ihrer Texte (Wine kennt Windows.Graphics.Capture nicht);
// beenden raeumt in beiden Faellen auf. Wo sie laufen muss (Ersatz, GDI-Aufnahme unter Wine,
// Windows), pruefen die Vertragstests, was sie liefert: das eigene Bild des Fensters ueber seine
// sichtbaren Grenzen, Groessen, Zeiten, Ereignisse aus einem eigenen Faden und Closed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "grafik/aufnahme.h"
#include "plattform/aufnahme.h"
#include "plattform/fenster.h"
#include "plattform/fenster_malen.h"
#include "plattform/gpu.h"
#include "plattform/system.h"
#include "protokoll/fehlertext.h"
#include "selbsttest/probebild.h"
#include "tests/plattform/gpu_hilfen.h"
#include "tests/plattform/grab.h"
#include "tests/plattform/hilfen.h"

using namespace plattform;

namespace {

// Unter Wine laeuft die Aufnahme ueber GDI; ihr Vertrag wird im eigenen Testprogramm mit einem
// Compositor geprueft (aufnahme_gdi), nicht neben den Lagetests, die ohne ihn laufen.
bool muss_laufen() {
#ifdef KRANICH_GDI_AUFNAHMEVERTRAG
    return true;
#else
    return !hilfe::unter_wine();
#endif
}

std::intptr_t probefunktion(Fenstergriff f, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    return fenster_standard(f, n, w, l);
}

bool beginnt_mit(const std::string& text, const char* anfang) { return text.rfind(anfang, 0) == 0; }

TEST(Aufnahme, LaeuftOderScheitertMitEigenemText) {
    Ref<Fabrik> fabrik;
    Ref<Adapter> adapter;
    Ref<Grafikgeraet> geraet;
    Ref<Grafikkontext> kontext;
    std::uint32_t stufe = 0;
    const std::uint32_t stufen[] = {stufe_11_0, stufe_10_1, stufe_10_0};
    ASSERT_TRUE(gelungen(fabrik_anlegen(fabrik)));
    ASSERT_TRUE(gelungen(fabrik->adapter_aufzaehlen(0, adapter)));
    ASSERT_TRUE(gelungen(geraet_anlegen(adapter.get(), anlegen_bgra, stufen, 3, geraet, stufe, kontext)));

    Fensterklasse klasse;
    klasse.name = u"KranichAufnahmeProbe";
    klasse.funktion = probefunktion;
    klasse_anmelden(klasse);
    Fensteranlage anlage;
    anlage.klasse = klasse.name;
    anlage.stil = stil::aufklapp | stil::sichtbar;
    anlage.x = 30;
    anlage.y = 30;
    anlage.breite = 80;
    anlage.hoehe = 60;
    Fenstergriff fenster = 0;
    fenster_anlegen(anlage, fenster);
    ASSERT_NE(fenster, 0u);

    Aufnahme aufnahme;
    std::string text;
    const bool laeuft = aufnahme.starten(geraet.get(), fenster, text);
    EXPECT_TRUE(laeuft || !muss_laufen()) << text;
    if (laeuft) {
        ASSERT_TRUE(aufnahme.ereignis);
        Ref<Textur> textur;
        std::int32_t breite = 0, hoehe = 0;
        std::int64_t zeit = 0;
        bool da = false;
        for (int i = 0; i < 100 && !da; ++i) {
            aufnahme.ereignis->warten(50);
            da = aufnahme.naechstes_bild(textur, breite, hoehe, zeit);
        }
        ASSERT_TRUE(da);
        EXPECT_GE(breite, 1);
        EXPECT_GE(hoehe, 1);
        Texturbeschreibung b;
        textur->beschreibung(b);
        EXPECT_EQ(b.format, format_b8g8r8a8_unorm);
        EXPECT_LE(breite, static_cast<std::int32_t>(b.breite));
        aufnahme.bild_freigeben();
    } else {
        EXPECT_TRUE(beginnt_mit(text, "Geraet nicht an die Aufnahme uebergebbar: ") ||
                    beginnt_mit(text, "Fenster nicht aufnehmbar: ") ||
                    beginnt_mit(text, "Aufnahme laesst sich nicht starten"))
            << text;
    }
    aufnahme.beenden();
    EXPECT_FALSE(aufnahme.geraet);
    EXPECT_FALSE(aufnahme.vorrat);
    EXPECT_FALSE(aufnahme.ereignis);
    aufnahme.beenden();
    fenster_zerstoeren(fenster);
}

// Ohne beschriebenen Fehler ist die Meldung der Systemtext des Codes, ohne Leerraum am Ende,
// wie ihn auch fehlertext anhaengt.
TEST(Aufnahme, LaufzeitfehlerOhneBeschreibungGibtDenSystemtext) {
    for (Ergebnis code : {e_fail, e_invalidarg, e_accessdenied}) {
        const std::string meldung = utf8(laufzeitfehler_meldung(code));
        ASSERT_FALSE(meldung.empty()) << std::hex << code;
        EXPECT_NE(meldung.back(), '\n');
        EXPECT_NE(meldung.back(), ' ');
        EXPECT_EQ(fehlertext(code), fehlertext(code).substr(0, 10) + " " + meldung);
    }
}

// --- Vertrag der laufenden Aufnahme ----------------------------------------------------------

// 0x00RRGGBB, wie die Punkte der Textur ohne das vierte Byte
constexpr std::uint32_t rot = 0x00C02010u, blau = 0x001030D0u, gruen = 0x0020B040u, gruen2 = 0x0030A050u;

// Die Farbe je Fenster; die Fenster malen auf dem Faden des Tests.
std::map<Fenstergriff, std::uint32_t>& farben() {
    static std::map<Fenstergriff, std::uint32_t> f;
    return f;
}

std::intptr_t farbfunktion(Fenstergriff f, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    if (n == nachricht::hintergrund) return 1;
    if (n == nachricht::malen) {
        Ref<Zeichenflaeche> flaeche;
        if (gelungen(malen_beginnen(f, flaeche))) {
            Rechteck r;
            klientrechteck(f, r);
            const std::uint32_t c = farben()[f];
            flaeche->rechteck_fuellen(r, farbe((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
        }
        return 0;
    }
    return fenster_standard(f, n, w, l);
}

std::int64_t jetzt_100ns() {
    const std::int64_t stand = zaehler_stand(), frequenz = zaehler_frequenz();
    return stand / frequenz * 10000000 + stand % frequenz * 10000000 / frequenz;
}

class Aufnahmevertrag : public ::testing::Test {
protected:
    void SetUp() override {
        if (!muss_laufen()) GTEST_SKIP() << "Windows.Graphics.Capture fehlt unter Wine";
        Ref<Fabrik> fabrik;
        Ref<Adapter> adapter;
        std::uint32_t stufe = 0;
        const std::uint32_t stufen[] = {stufe_11_0, stufe_10_1, stufe_10_0};
        ASSERT_TRUE(gelungen(fabrik_anlegen(fabrik)));
        ASSERT_TRUE(gelungen(fabrik->adapter_aufzaehlen(0, adapter)));
        ASSERT_TRUE(gelungen(geraet_anlegen(adapter.get(), anlegen_bgra, stufen, 3, geraet, stufe, kontext)));
        // Wie das Programm: die Aufnahme legt ihre Bilder aus anderen Faeden auf das Geraet.
        Ref<Mehrfadenschutz> schutz;
        if (gelungen(geraet->mehrfadenschutz_abfragen(schutz)) && schutz) schutz->schutz_setzen(true);
        Fensterklasse k;
        k.name = u"KranichAufnahmeVertrag";
        k.funktion = farbfunktion;
        klasse_anmelden(k);
    }
    void TearDown() override {
        aufnahme.beenden();
        for (Fenstergriff f : fenster_) fenster_zerstoeren(f);
        farben().clear();
    }

    Fenstergriff fenster(const Rechteck& r, std::uint32_t stil, std::uint32_t exstil, std::uint32_t rgb) {
        Fensteranlage a;
        a.klasse = u"KranichAufnahmeVertrag";
        a.titel = u"Aufnahmevertrag";
        a.stil = stil;
        a.exstil = exstil;
        a.x = r.links;
        a.y = r.oben;
        a.breite = r.breite();
        a.hoehe = r.hoehe();
        Fenstergriff f = 0;
        EXPECT_TRUE(gelungen(fenster_anlegen(a, f)));
        if (!f) return 0;
        farben()[f] = rgb;
        fenster_.push_back(f);
        fenster_zeigen(f, zeigen::ohne_aktivieren);
        fenster_auffrischen(f);
        return f;
    }
    void farbe_setzen(Fenstergriff f, std::uint32_t rgb) {
        farben()[f] = rgb;
        neu_malen_lassen(f, false);
        fenster_auffrischen(f);
    }

    struct Bild {
        Ref<Textur> textur;
        std::int32_t breite = 0, hoehe = 0;
        std::int64_t zeit = 0;
    };
    // Nimmt Bilder (und pumpt Nachrichten), bis eines 'passt'; false nach fuenf Sekunden.
    // 'zwischendurch' laeuft vor jedem Versuch.
    template <class F>
    bool bild_bis(Bild& b, F passt, const std::function<void()>& zwischendurch = {}) {
        const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < ende) {
            if (zwischendurch) zwischendurch();
            hilfe::pumpen(0);
            if (aufnahme.ereignis) aufnahme.ereignis->warten(20);
            if (aufnahme.naechstes_bild(b.textur, b.breite, b.hoehe, b.zeit) && passt(b)) return true;
        }
        return false;
    }

    using Punkte = gpu_probe::Punkte;
    Punkte lesen(Textur& t) { return gpu_probe::punkte_lesen(*geraet, *kontext, t); }

    Ref<Grafikgeraet> geraet;
    Ref<Grafikkontext> kontext;
    Aufnahme aufnahme;
    std::string text;

private:
    std::vector<Fenstergriff> fenster_;
};

// Das Bild ist so gross wie die sichtbaren Grenzen, zeigt das Fenster selbst (auch wo ein
// anderes darueber liegt) und traegt eine Zeit auf der Basis des Leistungszaehlers.
TEST_F(Aufnahmevertrag, BildIstDasFensterSelbstUeberSeineSichtbarenGrenzen) {
    const Fenstergriff f = fenster({200, 150, 520, 390}, stil::ueberlappt, 0, rot);
    ASSERT_NE(f, 0u);
    Punkt klient;
    ASSERT_TRUE(klient_zu_schirm(f, klient));
    // Ein fremdes Fenster ueber der Mitte des Klientbereichs.
    ASSERT_NE(fenster({klient.x + 60, klient.y + 40, klient.x + 160, klient.y + 120}, stil::aufklapp,
                      exstil::immer_oben, blau),
              0u);
    hilfe::pumpen(0.3);
    Rechteck grenzen;
    ASSERT_TRUE(gelungen(rahmengrenzen(f, grenzen)));

    const std::int64_t vorher = jetzt_100ns();
    ASSERT_TRUE(aufnahme.starten(geraet.get(), f, text)) << text;
    Bild b;
    ASSERT_TRUE(bild_bis(b, [](const Bild&) { return true; }));
    const std::int64_t nachher = jetzt_100ns();

    EXPECT_EQ(b.breite, grenzen.breite());
    EXPECT_EQ(b.hoehe, grenzen.hoehe());
    Texturbeschreibung d;
    b.textur->beschreibung(d);
    EXPECT_EQ(d.format, format_b8g8r8a8_unorm);
    EXPECT_GE(static_cast<std::int32_t>(d.breite), b.breite);
    EXPECT_GE(static_cast<std::int32_t>(d.hoehe), b.hoehe);
    EXPECT_GE(b.zeit, vorher);
    EXPECT_LE(b.zeit, nachher);

    // Klientpunkte relativ zur linken oberen Ecke der sichtbaren Grenzen.
    const Punkte p = lesen(*b.textur);
    ASSERT_FALSE(p.werte.empty());
    const std::int32_t kx = klient.x - grenzen.links, ky = klient.y - grenzen.oben;
    EXPECT_EQ(p.bei(kx + 5, ky + 5), rot);
    EXPECT_EQ(p.bei(kx + 100, ky + 80), rot) << "das verdeckende Fenster ist im Bild";
    ASSERT_GT(ky, 0);
    EXPECT_NE(p.bei(kx / 2, ky / 2), rot) << "Titelleiste fehlt";
    aufnahme.bild_freigeben();
}

// Groessere und kleinere Fenster: der Vorrat folgt, die nutzbare Groesse ist die des Fensters,
// und sie ist ganz mit seinem Bild gefuellt.
TEST_F(Aufnahmevertrag, GroesseFolgtDemFenster) {
    const Fenstergriff f = fenster({300, 200, 420, 290}, stil::aufklapp, 0, gruen);
    ASSERT_NE(f, 0u);
    hilfe::pumpen(0.2);
    ASSERT_TRUE(aufnahme.starten(geraet.get(), f, text)) << text;
    Bild b;
    ASSERT_TRUE(bild_bis(b, [](const Bild& x) { return x.breite == 120 && x.hoehe == 90; }));
    aufnahme.bild_freigeben();

    struct Fall {
        std::int32_t breite, hoehe;
    };
    for (const Fall fall : {Fall{260, 170}, Fall{100, 70}, Fall{100, 120}}) {
        SCOPED_TRACE(std::to_string(fall.breite) + "x" + std::to_string(fall.hoehe));
        ASSERT_TRUE(fenster_setzen(f, 0, 300, 200, fall.breite, fall.hoehe,
                                   lage::ohne_reihenfolge | lage::ohne_aktivieren));
        // Der Ersatz liefert nur, wenn sich das Bild aendert, auch nach dem Neuanlegen des Vorrats:
        // das Fenster wechselt darum zwischen zwei Gruentoenen.
        int wechsel = 0;
        ASSERT_TRUE(bild_bis(
            b, [&](const Bild& x) { return x.breite == fall.breite && x.hoehe == fall.hoehe; },
            [&] { farbe_setzen(f, ++wechsel % 2 ? gruen2 : gruen); }));
        const Punkte p = lesen(*b.textur);
        ASSERT_FALSE(p.werte.empty());
        EXPECT_TRUE(p.bei(0, 0) == gruen || p.bei(0, 0) == gruen2) << std::hex << p.bei(0, 0);
        EXPECT_EQ(p.bei(b.breite - 1, b.hoehe - 1), p.bei(0, 0));
        aufnahme.bild_freigeben();
    }
}

// Ein Fenster gleicher Groesse, das sein Bild wechselt: jedes spaetere Bild zeigt den neuen Stand,
// auch wenn der Vorrat die Puffer zurueckgegebener Bilder wieder fuellt.
TEST_F(Aufnahmevertrag, SpaetereBilderZeigenDenNeuenStand) {
    const Fenstergriff f = fenster({260, 180, 420, 300}, stil::aufklapp, 0, rot);
    ASSERT_NE(f, 0u);
    hilfe::pumpen(0.2);
    ASSERT_TRUE(aufnahme.starten(geraet.get(), f, text)) << text;
    for (const std::uint32_t farbe : {blau, rot, gruen, blau, rot, gruen}) {
        farbe_setzen(f, farbe);
        Bild b;
        EXPECT_TRUE(bild_bis(b, [&](const Bild& x) {
            const Punkte p = lesen(*x.textur);
            return !p.werte.empty() && p.bei(0, 0) == farbe && p.bei(x.breite / 2, x.hoehe / 2) == farbe &&
                   p.bei(x.breite - 1, x.hoehe - 1) == farbe;
        })) << std::hex << farbe;
        aufnahme.bild_freigeben();
    }
}

// Ein Fenster, das sich nicht aendert, liefert nach seinem ersten Bild (fast) keine neuen, wie
// Windows nur nach einer Aenderung liefert: die Kette laeuft dann nicht. (Die GDI-Aufnahme frischt
// ein stehendes Bild hoechstens alle 0,5 s auf; ohne den Vergleich kaemen hier Dutzende.) Die
// naechste Aenderung kommt wieder an.
TEST_F(Aufnahmevertrag, StehendesFensterLiefertKaumBilder) {
    const Fenstergriff f = fenster({260, 180, 420, 300}, stil::aufklapp, 0, gruen);
    ASSERT_NE(f, 0u);
    hilfe::pumpen(0.2);
    ASSERT_TRUE(aufnahme.starten(geraet.get(), f, text)) << text;
    Bild b;
    ASSERT_TRUE(bild_bis(b, [](const Bild&) { return true; }));
    aufnahme.bild_freigeben();
    int bilder = 0;
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < ende) {
        hilfe::pumpen(0);
        if (aufnahme.ereignis) aufnahme.ereignis->warten(10);
        if (aufnahme.naechstes_bild(b.textur, b.breite, b.hoehe, b.zeit)) ++bilder;
        aufnahme.bild_freigeben();
    }
    EXPECT_LE(bilder, 5);
    farbe_setzen(f, rot);
    EXPECT_TRUE(bild_bis(b, [&](const Bild& x) {
        const Punkte p = lesen(*x.textur);
        return !p.werte.empty() && p.bei(x.breite / 2, x.hoehe / 2) == rot;
    }));
}

// Ein Fenster, das verschwindet, meldet sich ueber Closed, auch wenn niemand Bilder abholt und
// der Vorrat voll ist.
TEST_F(Aufnahmevertrag, ZerstoertesFensterWecktUndMeldetGeschlossen) {
    const Fenstergriff f = fenster({240, 180, 360, 260}, stil::aufklapp, 0, blau);
    ASSERT_NE(f, 0u);
    hilfe::pumpen(0.2);
    ASSERT_TRUE(aufnahme.starten(geraet.get(), f, text)) << text;
    ASSERT_TRUE(aufnahme.ereignis);
    ASSERT_EQ(aufnahme.ereignis->warten(5000), warten_signalisiert);  // das erste Bild
    hilfe::pumpen(0.2);                                               // der Vorrat fuellt sich
    EXPECT_FALSE(aufnahme.geschlossen);

    ASSERT_TRUE(fenster_zerstoeren(f));
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!aufnahme.geschlossen && std::chrono::steady_clock::now() < ende) aufnahme.ereignis->warten(50);
    EXPECT_TRUE(aufnahme.geschlossen);
}

// Die Empfaenger laufen auf einem Faden der Aufnahme, nicht auf dem des Aufrufers; nach dem
// Abmelden laeuft keiner mehr, und ein gerade laufender ist beim Ruecksprung fertig.
TEST_F(Aufnahmevertrag, EmpfaengerAufEigenemFadenUndNieNachDemAbmelden) {
    struct Zaehler final : Ereignisempfaenger {
        std::atomic<int> aufrufe{0};
        std::atomic<bool> laeuft{false};
        std::atomic<bool> fremder_faden{true};
        std::thread::id test = std::this_thread::get_id();
        void ausgeloest() override {
            laeuft = true;
            if (std::this_thread::get_id() == test) fremder_faden = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(15));  // macht Aufrufe beim Abmelden wahrscheinlich
            ++aufrufe;
            laeuft = false;
        }
    };
    const Fenstergriff f = fenster({260, 160, 380, 250}, stil::aufklapp, 0, rot);
    ASSERT_NE(f, 0u);
    hilfe::pumpen(0.2);

    Ref<Dxgigeraet> dxgi;
    ASSERT_TRUE(gelungen(geraet->dxgigeraet_abfragen(dxgi)));
    Ref<Aufnahmegeraet> huelle;
    ASSERT_TRUE(gelungen(aufnahmegeraet_anlegen(geraet.get(), dxgi.get(), huelle)));
    Ref<Elementfabrik> fabrik;
    ASSERT_TRUE(gelungen(elementfabrik_holen(fabrik)));
    Ref<Aufnahmeelement> element;
    ASSERT_TRUE(gelungen(fabrik->fuer_fenster(f, element)));
    ASSERT_TRUE(element);
    GroesseInt32 groesse;
    ASSERT_TRUE(gelungen(element->groesse(groesse)));
    EXPECT_EQ(groesse, (GroesseInt32{120, 90}));
    Ref<Bildvorrat> vorrat;
    ASSERT_TRUE(gelungen(bildvorrat_frei_anlegen(huelle.get(), pixelformat_b8g8r8a8, 2, groesse, vorrat)));
    Ref<Aufnahmesitzung> sitzung;
    ASSERT_TRUE(gelungen(vorrat->sitzung_anlegen(element.get(), sitzung)));
    auto zaehler = neu<Zaehler>();
    Anmeldemarke marke = 0;
    ASSERT_TRUE(gelungen(vorrat->bild_angekommen_anmelden(zaehler, marke)));
    EXPECT_NE(marke, 0);
    ASSERT_TRUE(gelungen(sitzung->starten()));

    // Bilder abholen und das Fenster wechseln lassen, damit weitere kommen.
    int wechsel = 0;
    auto weiter = [&] {
        Ref<Aufnahmebild> bild;
        while (gelungen(vorrat->naechstes_bild(bild)) && bild) bild->schliessen();
        farbe_setzen(f, ++wechsel % 2 ? blau : rot);
        hilfe::pumpen(0.01);
    };
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (zaehler->aufrufe < 4 && std::chrono::steady_clock::now() < ende) weiter();
    ASSERT_GE(zaehler->aufrufe, 4);
    EXPECT_TRUE(zaehler->fremder_faden);

    EXPECT_TRUE(gelungen(vorrat->bild_angekommen_abmelden(marke)));
    EXPECT_FALSE(zaehler->laeuft) << "Abmelden kehrte waehrend eines Aufrufs zurueck";
    const int bis_dahin = zaehler->aufrufe;
    for (int i = 0; i < 20; ++i) weiter();
    EXPECT_EQ(zaehler->aufrufe, bis_dahin);

    EXPECT_TRUE(gelungen(sitzung->schliessen()));
    EXPECT_TRUE(gelungen(vorrat->schliessen()));
}

// Das Fenster eines anderen Prozesses, wie OMSI fuer das Programm: das Ersatzfenster des
// Programms, aufgenommen mit seinem Probebild, auch wo ein Fenster dieses Prozesses darueber
// liegt (wie die Ueberlagerung ueber dem Spiel); endet das Programm, meldet sich Closed.
// Nur unter Windows sieht ein Prozess die Fenster eines anderen.
TEST_F(Aufnahmevertrag, FensterEinesAnderenProzesses) {
    const auto programm = hilfe::eigenes_programm().parent_path().parent_path().parent_path() / "Kranich-Bild.exe";
    const std::uint32_t kind = hilfe::programm_starten(programm.string(), {"--ersatzfenster", "3"});
    if (kind == 0) GTEST_SKIP() << "kein zweiter Prozess mit gemeinsamem Desktop";
    const Fenstergriff spiel = hilfe::fenster_des_prozesses(kind, "KranichBildErsatzOmsi", 10);
    ASSERT_NE(spiel, 0u);
    schlafen(500);  // erst malen lassen
    // Ein eigenes Fenster ueber den beiden linken Flecken. Unter Wine liest die GDI-Aufnahme das
    // Fenster eines anderen Prozesses vom X-Server: ohne Fensterbilder abseits des Schirms
    // (werkzeuge/mit-fensterbildern) kaemen diese Flecken schwarz.
    Punkt oben_links{0, 0};
    ASSERT_TRUE(klient_zu_schirm(spiel, oben_links));
    ASSERT_NE(fenster({oben_links.x + 10, oben_links.y + 10, oben_links.x + 210, oben_links.y + 90}, stil::aufklapp,
                      exstil::immer_oben, blau),
              0u);
    hilfe::pumpen(0.3);

    ASSERT_TRUE(aufnahme.starten(geraet.get(), spiel, text)) << text;
    Bild b;
    ASSERT_TRUE(bild_bis(b, [](const Bild&) { return true; }));
    Rechteck grenzen;
    Punkt klient;
    ASSERT_TRUE(gelungen(rahmengrenzen(spiel, grenzen)));
    ASSERT_TRUE(klient_zu_schirm(spiel, klient));
    EXPECT_EQ(b.breite, grenzen.breite());
    EXPECT_EQ(b.hoehe, grenzen.hoehe());
    const Punkte p = lesen(*b.textur);
    ASSERT_FALSE(p.werte.empty());
    auto soll = [](Probefarbe c) { return static_cast<std::uint32_t>(c.rot) << 16 | c.gruen << 8 | c.blau; };
    for (const Probefleck& fl : probebild_flecken)
        EXPECT_EQ(p.bei(klient.x - grenzen.links + fl.links + fl.breite / 2,
                        klient.y - grenzen.oben + fl.oben + fl.hoehe / 2),
                  soll(fl.farbe))
            << fl.links;
    aufnahme.bild_freigeben();

    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!aufnahme.geschlossen && std::chrono::steady_clock::now() < ende) aufnahme.ereignis->warten(50);
    EXPECT_TRUE(aufnahme.geschlossen);
    EXPECT_EQ(hilfe::programm_abwarten(kind, 10000), 0);
}

#ifdef KRANICH_GDI_AUFNAHMEVERTRAG
// Ohne Compositor liest GDI unter Wine vom Fenster eines anderen Prozesses, was auf dem Schirm
// darueber liegt - unter der Ueberlagerung deren eigenes Bild. Der Start scheitert dann mit einem
// Hinweis, was fehlt, und liefert kein einziges Bild. (Laeuft nur ohne Compositor, siehe
// aufnahme_gdi_ohne_compositor.)
class OhneCompositor : public Aufnahmevertrag {};

TEST_F(OhneCompositor, StartAmFremdenFensterScheitertMitHinweis) {
    const auto programm = hilfe::eigenes_programm().parent_path().parent_path().parent_path() / "Kranich-Bild.exe";
    const std::uint32_t kind = hilfe::programm_starten(programm.string(), {"--ersatzfenster", "5"});
    ASSERT_NE(kind, 0u);
    const Fenstergriff spiel = hilfe::fenster_des_prozesses(kind, "KranichBildErsatzOmsi", 10);
    ASSERT_NE(spiel, 0u);
    schlafen(500);  // erst malen lassen

    EXPECT_FALSE(aufnahme.starten(geraet.get(), spiel, text));
    EXPECT_TRUE(beginnt_mit(text, "Aufnahme laesst sich nicht starten: 0xA0040001 Wine liest das Spiel unter der "
                                  "Ueberlagerung nicht (kein Compositor"))
        << text;
    Bild b;
    EXPECT_FALSE(bild_bis(b, [](const Bild&) { return true; }));
    aufnahme.beenden();
    EXPECT_FALSE(aufnahme.vorrat);
    // Die Marke der Probe ist fort: kein Fenster dieses Prozesses bleibt sichtbar.
    int eigene = 0;
    fenster_aufzaehlen(
        [](Fenstergriff f, void* k) {
            if (fenster_prozess(f) == hilfe::eigene_kennung() && fenster_sichtbar(f)) ++*static_cast<int*>(k);
            return true;
        },
        &eigene);
    EXPECT_EQ(eigene, 0);
    EXPECT_EQ(hilfe::programm_abwarten(kind, 10000), 0);
}
#endif

}  // namespace
