// Was die Systemdienste versprechen, geprueft gegen beide Umsetzungen: nativ gegen den
// Ersatz, unter Wine gegen die echten Windows-Aufrufe. Geprueft werden Beziehungen,
// keine Zahlen, die zwischen Wine und Windows verschieden sind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plattform/system.h"
#include "protokoll/fehlertext.h"
#include "start/omsi.h"
#include "tests/plattform/grab.h"
#include "tests/plattform/hilfen.h"

using namespace plattform;
namespace fs = std::filesystem;

namespace {

fs::path tempordner() {
    fs::path p = fs::temp_directory_path() / ("kranich-plattform-" + std::to_string(hilfe::eigene_kennung()));
    fs::create_directories(p);
    return p;
}

Breittext breit(const fs::path& p) { return utf16_wandeln(p.string()); }

void schreiben(const fs::path& p, const std::string& inhalt) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << inhalt;
}

}  // namespace

TEST(Uhr, ZaehlerLaeuftVorwaertsUndSchlafenDauert) {
    ASSERT_GT(zaehler_frequenz(), 0);
    const auto a = zaehler_stand();
    schlafen(60);
    const auto b = zaehler_stand();
    const double vergangen = static_cast<double>(b - a) / static_cast<double>(zaehler_frequenz());
    EXPECT_GE(vergangen, 0.05);
    EXPECT_LT(vergangen, 5.0);

    const Ortszeit t = ortszeit_lesen();
    EXPECT_TRUE(t.stunde >= 0 && t.stunde < 24 && t.minute >= 0 && t.minute < 60 && t.sekunde >= 0 &&
                t.sekunde < 61 && t.millisekunde >= 0 && t.millisekunde < 1000);
}

TEST(Text, Utf8HinUndZurueck) {
    const std::string text = "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x9A\x8C";  // "Gruesse" mit Umlauten und einem Bus
    const Breittext b = utf16_wandeln(text);
    EXPECT_EQ(b.size(), 8u);  // der Bus braucht ein Ersatzpaar
    EXPECT_EQ(utf8_wandeln(b), text);
    EXPECT_EQ(utf8_wandeln(Breittext{}), "");
    EXPECT_EQ(utf8_wandeln(Breittext(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Umgebung, FehltVorhandenUndZuLang) {
    Breittext wert;
    hilfe::umgebung_setzen("KRANICH_PROBE", nullptr);
    EXPECT_FALSE(umgebung_lesen(u"KRANICH_PROBE", wert));
    char puffer[16] = {};
    EXPECT_EQ(umgebung_lesen_a("KRANICH_PROBE", puffer, sizeof puffer), 0u);

    hilfe::umgebung_setzen("KRANICH_PROBE", "abc");
    ASSERT_TRUE(umgebung_lesen(u"KRANICH_PROBE", wert));
    EXPECT_EQ(wert, u"abc");
    EXPECT_EQ(umgebung_lesen_a("KRANICH_PROBE", puffer, sizeof puffer), 3u);
    EXPECT_STREQ(puffer, "abc");

    // Leer ist nicht fehlend, auch direkt nach einer Frage nach einer fehlenden Variable.
    hilfe::umgebung_setzen("KRANICH_PROBE", "");
    EXPECT_FALSE(umgebung_lesen(u"KRANICH_PROBE_FEHLT", wert));
    wert = u"alt";
    ASSERT_TRUE(umgebung_lesen(u"KRANICH_PROBE", wert));
    EXPECT_EQ(wert, u"");
    EXPECT_EQ(umgebung_lesen_a("KRANICH_PROBE", puffer, sizeof puffer), 0u);

    hilfe::umgebung_setzen("KRANICH_PROBE", "0123456789abcdefghij");
    // Passt nicht: die Antwort ist die noetige Groesse samt Ende, groesser als der Puffer.
    EXPECT_EQ(umgebung_lesen_a("KRANICH_PROBE", puffer, sizeof puffer), 21u);
    hilfe::umgebung_setzen("KRANICH_PROBE", nullptr);
}

TEST(Dateien, LesenMitVollerFreigabe) {
    const fs::path p = tempordner() / "lesen.ini";
    schreiben(p, "bild_an=1\n");
    {
        std::ofstream offen(p, std::ios::binary | std::ios::app);  // ein anderer schreibt gerade
        Ref<Lesedatei> d;
        ASSERT_TRUE(gelungen(datei_oeffnen(breit(p), d)));
        std::uint64_t groesse = 0;
        ASSERT_TRUE(d->groesse(groesse));
        EXPECT_EQ(groesse, 10u);
        std::string inhalt(16, '\0');
        std::uint32_t gelesen = 0;
        ASSERT_TRUE(d->lesen(inhalt.data(), 16, gelesen));
        EXPECT_EQ(gelesen, 10u);
        EXPECT_EQ(inhalt.substr(0, gelesen), "bild_an=1\n");
    }
    Ref<Lesedatei> d;
    EXPECT_EQ(datei_oeffnen(breit(tempordner() / "fehlt.ini"), d), aus_win32(2));
    EXPECT_FALSE(d);
    EXPECT_FALSE(gelungen(datei_oeffnen(Breittext{}, d)));
}

TEST(Dateien, StandFolgtAenderungen) {
    const fs::path p = tempordner() / "zeit.ini";
    fs::remove(p);
    EXPECT_EQ(datei_stand(breit(p)), Dateistand{});
    EXPECT_EQ(datei_stand(Breittext{}), Dateistand{});
    schreiben(p, "a");
    const Dateistand s1 = datei_stand(breit(p));
    EXPECT_GT(s1.zeit, 116444736000000000ull);  // nach 1970, in 100 ns seit 1601
    EXPECT_EQ(s1.groesse, 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    schreiben(p, "bild_an=1");
    const Dateistand s2 = datei_stand(breit(p));
    EXPECT_GT(s2.zeit, s1.zeit);
    EXPECT_EQ(s2.groesse, 9u);
    fs::remove(p);
    EXPECT_EQ(datei_stand(breit(p)), Dateistand{});
}

// Der Melder sieht, was an seiner Datei geschieht (Schreiben, Loeschen, Anlegen), und nur das: das
// Protokoll im selben Ordner meldet er nicht. Meldungen kommen spaeter an (unter Wine ueber den
// wineserver); gewartet wird auf sie, und ein zweiter Melder auf dem Protokoll zeigt, wann alles
// bis dahin angekommen ist.
TEST(Dateien, MelderSiehtNurSeineDatei) {
    const fs::path ordner = tempordner() / "melder";
    fs::remove_all(ordner);
    fs::create_directories(ordner);
    const fs::path datei = ordner / "settings.ini", protokoll = ordner / "kranich.log";
    schreiben(datei, "a");
    Ref<Dateimelder> melder, am_protokoll;
    ASSERT_TRUE(gelungen(dateimelder_anlegen(breit(datei), melder)));
    ASSERT_TRUE(gelungen(dateimelder_anlegen(breit(protokoll), am_protokoll)));
    const auto gemeldet = [](Dateimelder& m) {
        for (int i = 0; i < 1000; ++i) {
            if (m.abholen()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    // Schreibt ins Protokoll und wartet, bis dessen Melder es sah: was vorher geschah, ist dann
    // auch beim Melder der Datei angekommen. Antwort: ob der etwas meldete.
    const auto nach_dem_protokoll = [&] {
        schreiben(protokoll, "Zeile\n");
        EXPECT_TRUE(gemeldet(*am_protokoll));
        return melder->abholen();
    };
    EXPECT_FALSE(nach_dem_protokoll());
    schreiben(datei, "bild_an=1\n");
    EXPECT_TRUE(gemeldet(*melder));
    nach_dem_protokoll();
    fs::remove(datei);
    EXPECT_TRUE(gemeldet(*melder));
    nach_dem_protokoll();
    schreiben(datei, "bild_an=0\n");
    EXPECT_TRUE(gemeldet(*melder));
    nach_dem_protokoll();
    EXPECT_FALSE(nach_dem_protokoll());
    EXPECT_TRUE(melder->lauscht());

    Ref<Dateimelder> ohne_ordner;
    EXPECT_FALSE(gelungen(dateimelder_anlegen(breit(ordner / "fehlt" / "x.ini"), ohne_ordner)));
    EXPECT_FALSE(ohne_ordner);
    melder.freigeben();
    am_protokoll.freigeben();
    fs::remove_all(ordner);
}

// Dieselbe Datei erkennt man an ihrer Kennung, nicht an der Schreibweise ihres Pfads.
TEST(Dateien, KennungGleichFuerJedeSchreibweise) {
    const fs::path o = tempordner() / "kennung";
    fs::create_directories(o / "unter");
    schreiben(o / "a.ini", "bild_an=1\n");
    schreiben(o / "b.ini", "bild_an=1\n");
    Dateikennung a, umweg, b, verknuepft;
    ASSERT_TRUE(datei_kennung(breit(o / "a.ini"), a));
    ASSERT_TRUE(datei_kennung(breit(o / "unter" / ".." / "." / "a.ini"), umweg));
    ASSERT_TRUE(datei_kennung(breit(o / "b.ini"), b));
    EXPECT_EQ(a, umweg);
    EXPECT_FALSE(a == b);
    std::error_code f;
    fs::create_hard_link(o / "a.ini", o / "harter-link.ini", f);
    if (!f) {
        ASSERT_TRUE(datei_kennung(breit(o / "harter-link.ini"), verknuepft));
        EXPECT_EQ(a, verknuepft);
    }
    // Auch eine offene Datei, etwa das laufende Protokoll, hat ihre Kennung.
    std::FILE* offen = datei_anhaengen(breit(o / "b.ini"));
    ASSERT_NE(offen, nullptr);
    Dateikennung b_offen;
    EXPECT_TRUE(datei_kennung(breit(o / "b.ini"), b_offen));
    EXPECT_EQ(b, b_offen);
    std::fclose(offen);

    Dateikennung keine;
    EXPECT_FALSE(datei_kennung(breit(o / "fehlt.ini"), keine));
    EXPECT_FALSE(datei_kennung(u"", keine));
}

TEST(Dateien, AnhaengenUndUnschreibbarerPfad) {
    const fs::path p = tempordner() / "protokoll.log";
    fs::remove(p);
    for (const char* zeile : {"eins\n", "zwei\n"}) {
        std::FILE* f = datei_anhaengen(breit(p));
        ASSERT_NE(f, nullptr);
        std::fputs(zeile, f);
        std::fclose(f);
    }
    std::ifstream in(p, std::ios::binary);
    std::string inhalt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(inhalt, "eins\nzwei\n");
    EXPECT_EQ(datei_anhaengen(breit(tempordner() / "gibt-es-nicht" / "x.log")), nullptr);
}

// Anlegen ersetzt eine vorhandene Datei ganz; solange sie offen ist, darf sie niemand sonst
// oeffnen; Loeschen meldet eine fehlende Datei als ERROR_FILE_NOT_FOUND.
TEST(Dateien, AnlegenSchreibenLoeschen) {
    const fs::path p = tempordner() / "angelegt.ini";
    schreiben(p, "alter, laengerer Inhalt");
    {
        Ref<Schreibdatei> d;
        ASSERT_TRUE(gelungen(datei_anlegen(breit(p), d)));
        std::uint32_t geschrieben = 0;
        ASSERT_TRUE(d->schreiben("a=1\r\n", 5, geschrieben));
        EXPECT_EQ(geschrieben, 5u);
        // Ohne Freigabe: ein zweites Oeffnen scheitert unter Windows; Linux kennt keine Sperre dafuer.
        Ref<Schreibdatei> zweite;
        if (pfadtrenner() == u'\\') {
            EXPECT_FALSE(gelungen(datei_anlegen(breit(p), zweite)));
        }
    }
    std::ifstream in(p, std::ios::binary);
    std::string inhalt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    EXPECT_EQ(inhalt, "a=1\r\n");
    EXPECT_TRUE(gelungen(datei_loeschen(breit(p))));
    EXPECT_FALSE(fs::exists(p));
    EXPECT_EQ(datei_loeschen(breit(p)), aus_win32(2));
    Ref<Schreibdatei> d;
    EXPECT_FALSE(gelungen(datei_anlegen(breit(tempordner() / "gibt-es-nicht" / "x.ini"), d)));
    EXPECT_FALSE(d);
}

TEST(Dateien, ZwischenordnerEndetMitTrenner) {
    const Breittext z = zwischenordner();
    ASSERT_FALSE(z.empty());
    EXPECT_EQ(z.back(), pfadtrenner());
    EXPECT_TRUE(fs::is_directory(utf8_wandeln(z)));
}

// Die Protokolldatei teilt sich das Programm mit dem Launcher: jede Zeile landet am Ende, keine
// ueberschreibt eine andere.
namespace {
std::vector<std::string> zeilen_von(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> alle;
    for (std::string zeile; std::getline(in, zeile);) alle.push_back(zeile);
    return alle;
}
}  // namespace

TEST(Dateien, ZweiSchreiberHaengenAbwechselndAn) {
    const fs::path p = tempordner() / "abwechselnd.log";
    fs::remove(p);
    std::FILE* a = datei_anhaengen(breit(p));
    std::FILE* b = datei_anhaengen(breit(p));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (const auto& [f, text] : {std::pair{a, "a1\n"}, {b, "b1\n"}, {a, "a2\n"}, {b, "b2\n"}}) {
        std::fputs(text, f);
        std::fflush(f);
    }
    std::fclose(a);
    std::fclose(b);
    EXPECT_EQ(zeilen_von(p), (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
    fs::remove(p);
}

TEST(Dateien, ZweiSchreiberHaengenGleichzeitigAnOhneVerlust) {
    // Windows legt jede Schreibung eines reinen Anhaengegriffs selbst ans Ende; Wine sucht wie die
    // C-Bibliothek erst das Ende und schreibt dann, dort gehen hier Zeilen verloren.
    if (hilfe::unter_wine()) GTEST_SKIP() << "Wine haengt nicht in einem Schritt an";
    const fs::path p = tempordner() / "gleichzeitig.log";
    fs::remove(p);
    constexpr int zeilen = 2000;
    auto schreiber = [&](char kennung) {
        std::FILE* f = datei_anhaengen(breit(p));
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < zeilen; ++i) {
            std::fprintf(f, "%c%05d\n", kennung, i);
            std::fflush(f);
        }
        std::fclose(f);
    };
    std::thread ta(schreiber, 'x');
    std::thread tb(schreiber, 'y');
    ta.join();
    tb.join();

    int naechste_x = 0, naechste_y = 0;
    for (const std::string& z : zeilen_von(p)) {
        ASSERT_EQ(z.size(), 6u) << z;
        int& naechste = z[0] == 'x' ? naechste_x : naechste_y;
        ASSERT_EQ(std::stoi(z.substr(1)), naechste) << z;
        ++naechste;
    }
    EXPECT_EQ(naechste_x, zeilen);
    EXPECT_EQ(naechste_y, zeilen);
    fs::remove(p);
}

TEST(Einzelinstanz, ZweitesAnlegenMeldetVorhanden) {
    // Ein Name je Lauf: gleichzeitige Testlaeufe teilen sich sonst die Sperre.
    const Breittext name = u"Local\\Kranich-Bild-Probe-" + utf16_wandeln(std::to_string(hilfe::eigene_kennung()));
    bool schon_da = true;
    ASSERT_TRUE(gelungen(einzelinstanz_anlegen(name.c_str(), schon_da)));
    EXPECT_FALSE(schon_da);
    ASSERT_TRUE(gelungen(einzelinstanz_anlegen(name.c_str(), schon_da)));
    EXPECT_TRUE(schon_da);
}

TEST(Prozesse, SucheNachNameUndEnde) {
    // Eine Kopie dieses Testprogramms unter dem Namen des Spiels, in anderer Schreibweise.
    const fs::path kopie = tempordner() / "OmSi.ExE";
    fs::copy_file(hilfe::eigenes_programm(), kopie, fs::copy_options::overwrite_existing);
    const std::uint32_t kennung = hilfe::starten(kopie, 1500);
    ASSERT_NE(kennung, 0u);
    schlafen(300);  // bis der Prozess seinen Namen traegt

    Ref<Prozessliste> liste;
    ASSERT_TRUE(gelungen(prozessliste_anlegen(liste)));
    Prozesseintrag e;
    bool gefunden = false, selbst = false;
    std::uint32_t erster_omsi = 0;
    for (bool weiter = liste->erster(e); weiter; weiter = liste->naechster(e)) {
        if (e.kennung == kennung) gefunden = e.name == u"OmSi.ExE";
        if (e.kennung == hilfe::eigene_kennung()) selbst = true;
        Breittext klein = e.name;
        for (auto& z : klein)
            if (z >= u'A' && z <= u'Z') z = static_cast<char16_t>(z - u'A' + u'a');
        if (!erster_omsi && klein == u"omsi.exe") erster_omsi = e.kennung;
    }
    EXPECT_TRUE(gefunden);
    EXPECT_TRUE(selbst);
    // Laufen andere Tests gleichzeitig mit einem "Omsi.exe", gilt der erste der Liste.
    EXPECT_EQ(omsi_suchen(), erster_omsi);
    EXPECT_NE(erster_omsi, 0u);

    Ref<Prozess> p;
    ASSERT_TRUE(gelungen(prozess_oeffnen(zugriff_synchronisieren | zugriff_abfrage_begrenzt, kennung, p)));
    EXPECT_FALSE(prozess_beendet(*p));
    EXPECT_EQ(p->warten(10000), warten_signalisiert);
    EXPECT_TRUE(prozess_beendet(*p));
    hilfe::einsammeln(kennung);

    Ref<Prozess> keiner;
    EXPECT_FALSE(gelungen(prozess_oeffnen(zugriff_synchronisieren, 0, keiner)));
}

// Der Notausgang beendet den Prozess auch dann, wenn der Hauptfaden mitten in der C-Bibliothek
// haengt und deren Sperre haelt, sofort mit seinem Code und ohne atexit-Aufrufe oder Aufraeumen
// der DLLs (die an genau dieser Sperre haengen blieben). Nur unter Windows startet der Test ein
// zweites Programm; auf dem Ersatz prueft das die Ueberwachung mit _exit.
TEST(Prozesse, SofortBeendenHaengtNichtUndRaeumtNichtAuf) {
    const fs::path marke = tempordner() / ("sofort-" + std::to_string(hilfe::eigene_kennung()));
    fs::remove(marke);
    const std::uint32_t kind =
        hilfe::programm_starten(hilfe::eigenes_programm().string(), {"--sofort-beenden", marke.string()});
    if (kind == 0) GTEST_SKIP() << "nur mit Windows-Prozessen";
    EXPECT_EQ(hilfe::programm_abwarten(kind, 10000), 8);
    EXPECT_FALSE(fs::exists(marke)) << "atexit lief";
}

TEST(Fehlertext, CodeZuerstDannOhneNachlaufendeLeerzeichen) {
    for (std::uint32_t c : {0x80070057u, 0x80070002u, 0x80004005u, 0x887A0005u}) {
        const std::string t = fehlertext(c);
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", c);
        ASSERT_EQ(t.substr(0, 10), hex);
        if (t.size() > 10) {
            EXPECT_EQ(t[10], ' ');
            EXPECT_NE(t.back(), ' ');
            EXPECT_NE(t.back(), '\n');
            EXPECT_NE(t.back(), '\r');
        }
    }
    EXPECT_EQ(fehlertext(0x8123ABCDu), "0x8123ABCD");
}

TEST(Windows, VersionUndKonsole) {
    Versionsangabe v;
    ASSERT_TRUE(rtl_version(v));
    EXPECT_GE(v.haupt, 6u);
    EXPECT_GT(v.build, 0u);
    // ctest leitet die Ausgabe um: keine Konsole.
    EXPECT_FALSE(ausgabe_ist_konsole());
    EXPECT_TRUE(gelungen(com_starten()));
}

// Das DPI-Bewusstsein, das der Prozess wirklich hat. Der Ersatz kennt keine Skalierung: er meldet
// "pro Bildschirm" und tut nichts. Unter Windows je ein frischer Prozess (die Vorgabe eines
// Prozesses laesst sich nur einmal festlegen), dessen Vorgabe vorher festgelegt wird wie durch eine
// Kompatibilitaetseinstellung; danach muss der Faden, der die Fenster anlegt, pro Bildschirm sein.
TEST(Dpi, FadenIstDanachProBildschirm) {
    const auto code = [](Dpibewusstsein vorher, Dpibewusstsein jetzt, bool prozess) {
        return 1000 + static_cast<int>(vorher) * 100 + static_cast<int>(jetzt) * 10 + (prozess ? 1 : 0);
    };
#ifndef _WIN32
    const Dpilage lage = dpi_bewusstsein_sichern();
    EXPECT_EQ(lage.vorher, Dpibewusstsein::pro_bildschirm);
    EXPECT_EQ(lage.jetzt, Dpibewusstsein::pro_bildschirm);
    EXPECT_FALSE(lage.prozess);
    (void)code;
#else
    using enum Dpibewusstsein;
    struct Fall {
        const char* vorgabe;
        int code;
    };
    const Fall faelle[] = {
        // Nichts festgelegt: der ganze Prozess wird pro Bildschirm.
        {"frei", code(keins, pro_bildschirm, true)},
        // Festgelegt (so wirkt eine Kompatibilitaetseinstellung): nur der Faden laesst sich umstellen.
        {"keins", code(keins, pro_bildschirm, false)},
        {"system", code(system, pro_bildschirm, false)},
        // Wie das Manifest es verlangt: nichts zu tun.
        {"pro", code(pro_bildschirm, pro_bildschirm, false)},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.vorgabe);
        const std::uint32_t kind = hilfe::programm_starten(hilfe::eigenes_programm().string(), {"--dpi", f.vorgabe});
        ASSERT_NE(kind, 0u);
        EXPECT_EQ(hilfe::programm_abwarten(kind, 10000), f.code);
    }
#endif
}
