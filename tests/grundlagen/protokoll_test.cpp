#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "plattform/ersatz/text.h"
#include "plattform/system.h"
#include "protokoll/fehlertext.h"
#include "protokoll/protokoll.h"
#include "tests/grundlagen/kindlauf.h"

namespace {
std::string lesen(const std::string& pfad) {
    std::ifstream f(pfad, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
const std::regex vorsatz_zeile(R"(\d\d:\d\d:\d\d\.\d\d\d .*)");
}  // namespace

TEST(Protokoll, UmgeleitetOhneZeitDateiMitZeit) {
    const std::string datei = frischer_ordner("protokoll") + "/k.log";
    for (bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "Terminal" : "Pipe");
        const auto e = im_kind(
            [&] {
                Protokoll::datei_oeffnen(plattform::utf16_wandeln(datei));
                Protokoll::zeile("Hallo %d", 42);
                return 0;
            },
            terminal);
        const auto zeilen = e.zeilen();
        ASSERT_EQ(zeilen.size(), 1u);
        if (terminal) EXPECT_TRUE(std::regex_match(zeilen[0], std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d Hallo 42)")));
        else EXPECT_EQ(zeilen[0], "Hallo 42");
    }
    // Die Datei haengt an und traegt immer die Zeit.
    const std::string inhalt = lesen(datei);
    const std::regex zwei(R"(\d\d:\d\d:\d\d\.\d\d\d Hallo 42\n\d\d:\d\d:\d\d\.\d\d\d Hallo 42\n)");
    EXPECT_TRUE(std::regex_match(inhalt, zwei)) << inhalt;
}

TEST(Protokoll, LangeZeileWirdBei1023BytesGeschnitten) {
    const std::string lang(3000, 'x');
    const auto e = im_kind([&] {
        Protokoll::zeile("%s", lang.c_str());
        Protokoll::zeile("danach");
        return 0;
    });
    EXPECT_EQ(e.ausgabe, std::string(1023, 'x') + "\ndanach\n");
}

// Faellt der Schnitt mitten in ein UTF-8-Zeichen, faellt das ganze Zeichen weg: Zeile und
// Spurtext bleiben gueltiges UTF-8.
TEST(Protokoll, SchnittTeiltKeinZeichen) {
    struct Fall {
        std::string vorn, zeichen;
    };
    const Fall faelle[] = {{"", "x"},       {"", "\xC3\xA4"},  {"a", "\xC3\xA4"},  {"", "\xE2\x82\xAC"},
                           {"a", "\xE2\x82\xAC"}, {"ab", "\xE2\x82\xAC"}, {"a", "\xF0\x9F\x9A\x8C"},
                           {"ab", "\xF0\x9F\x9A\x8C"}, {"abc", "\xF0\x9F\x9A\x8C"}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.vorn + f.zeichen);
        std::string text = f.vorn;
        while (text.size() < 3000) text += f.zeichen;
        const auto e = im_kind([&] {
            setenv("BILD_SPUR", "1", 1);
            Protokoll::zeile("%s", text.c_str());
            Protokoll::spur("%s", text.c_str());
            return 0;
        });
        // So viele ganze Zeichen, wie in 1023 (Zeile) und 511 Bytes (Spur) passen.
        auto ganz = [&](std::size_t platz) {
            return text.substr(0, f.vorn.size() + (platz - f.vorn.size()) / f.zeichen.size() * f.zeichen.size());
        };
        EXPECT_EQ(e.ausgabe, ganz(1023) + "\nspur: " + ganz(511) + "\n");
    }
}

// Jede Meldung bleibt eine Zeile, auf der Konsole wie in der Datei: Steuerzeichen kommen
// sichtbar hinein, gewoehnliche Zeichen (auch Umlaute und Backslashes) unveraendert.
TEST(Protokoll, SteuerzeichenWerdenSichtbar) {
    const std::pair<std::string, std::string> faelle[] = {
        {"a\nb", "a\\nb"},
        {"Unbekannte Angabe: x\n12:00:00.000 Ende: OMSI beendet.",
         "Unbekannte Angabe: x\\n12:00:00.000 Ende: OMSI beendet."},
        {"\r\t", "\\r\\t"},
        {"\x1B[2J\x7F\x01", "\\x1B[2J\\x7F\\x01"},
        {"nel\xC2\x85 ls\xE2\x80\xA8 ps\xE2\x80\xA9", "nel\\u0085 ls\\u2028 ps\\u2029"},
        {"C:\\Spiele\\OMSI 2 \xC3\xA4\xE2\x82\xAC \xC2\xA0", "C:\\Spiele\\OMSI 2 \xC3\xA4\xE2\x82\xAC \xC2\xA0"},
    };
    const std::string datei = frischer_ordner("steuerzeichen") + "/k.log";
    for (const auto& fall : faelle) {
        const std::string& aus = fall.second;
        SCOPED_TRACE(aus);
        const auto e = im_kind([&] {
            Protokoll::datei_oeffnen(plattform::utf16_wandeln(datei));
            Protokoll::zeile("%s", fall.first.c_str());
            return 0;
        });
        EXPECT_EQ(e.ausgabe, aus + "\n");
    }
    std::ifstream f(datei);
    int zeilen = 0;
    for (std::string z; std::getline(f, z);) ++zeilen;
    EXPECT_EQ(zeilen, static_cast<int>(std::size(faelle)));

    // Am Ende der 1023 Bytes kommt ein Ersatz ganz oder gar nicht.
    for (std::size_t vorn : {1018u, 1019u, 1020u, 1021u, 1022u}) {
        const std::string text = std::string(vorn, 'x') + "\x01" + "yyyy";
        const auto e = im_kind([&] {
            Protokoll::zeile("%s", text.c_str());
            return 0;
        });
        const std::string erwartet = vorn + 4 <= 1023
                                         ? std::string(vorn, 'x') + "\\x01" + std::string(1023 - vorn - 4, 'y')
                                         : std::string(vorn, 'x');
        EXPECT_EQ(e.ausgabe, erwartet + "\n") << vorn;
    }
}

TEST(Protokoll, UnschreibbareDateiLaesstNurDieKonsole) {
    const auto e = im_kind([] {
        Protokoll::datei_oeffnen(u"/gibt/es/nicht/k.log");
        Protokoll::zeile("weiter");
        return 0;
    });
    EXPECT_EQ(e.ausgabe, "weiter\n");

    // Ein Rohr ohne Leser haelt den Start nicht auf.
    const std::string rohr = frischer_ordner("rohr") + "/k.log";
    ASSERT_EQ(mkfifo(rohr.c_str(), 0600), 0);
    const auto r = im_kind([&] {
        alarm(5);
        Protokoll::datei_oeffnen(plattform::utf16_wandeln(rohr));
        Protokoll::zeile("weiter");
        return 0;
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.ausgabe, "weiter\n");
}

TEST(Protokoll, SpurBudgetAusBildSpur) {
    struct Fall {
        const char* wert;  // nullptr: nicht gesetzt
        int zeilen;
        bool danach_an = false;  // reicht das Budget ueber alle Zeilen hinaus
    };
    const Fall faelle[] = {{nullptr, 0}, {"", 0}, {"0", 400}, {"abc", 400}, {"1", 400}, {"5000", 5000},
                           {"12345678901234567890", 400}, {"4294967296", 6000, true}, {"-99999999999", 400}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.wert ? f.wert : "(fehlt)");
        const auto e = im_kind([&] {
            if (f.wert) setenv("BILD_SPUR", f.wert, 1);
            else unsetenv("BILD_SPUR");
            const bool an = Protokoll::spur_an();
            for (int i = 0; i < 6000; ++i) Protokoll::spur("Schritt %d", i);
            return an == (f.zeilen > 0) && Protokoll::spur_an() == f.danach_an ? 0 : 1;
        });
        EXPECT_EQ(e.code, 0);
        const auto zeilen = e.zeilen();
        ASSERT_EQ(static_cast<int>(zeilen.size()), f.zeilen);
        if (!zeilen.empty()) {
            EXPECT_EQ(zeilen.front(), "spur: Schritt 0");
            EXPECT_EQ(zeilen.back(), "spur: Schritt " + std::to_string(f.zeilen - 1));
        }
    }
}

TEST(Protokoll, SpurtextWirdBei511BytesGeschnitten) {
    const std::string lang(800, 'y');
    const auto e = im_kind([&] {
        setenv("BILD_SPUR", "1", 1);
        Protokoll::spur("%s", lang.c_str());
        return 0;
    });
    EXPECT_EQ(e.ausgabe, "spur: " + std::string(511, 'y') + "\n");
}

TEST(Fehlertext, ErsatzKenntSeineCodes) {
    EXPECT_EQ(fehlertext(0x80070057u), "0x80070057 The parameter is incorrect.");
    EXPECT_EQ(fehlertext(std::int32_t(-2147467259)), "0x80004005 Unspecified error");
}

// Der Ersatz liest UTF-8 (Argumente, Umgebung, Prozessnamen) wie Windows: Ungueltiges wird
// U+FFFD. Ueberlange Formen duerfen sich nicht in ein anderes Zeichen verwandeln, vor allem
// nicht in eine Null, die einen Pfad oder ein Argument heimlich abschnitte.
TEST(Text, UngueltigesUtf8WirdErsatzzeichen) {
    const std::pair<std::string, std::u16string> faelle[] = {
        {"a\xC3\xA4" "b", u"a\u00E4b"},
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\U0010FFFF"},  // die groessten gueltigen
        {"a\xE0\x80\x80z", u"a\uFFFD\uFFFD\uFFFDz"},              // ueberlange Null
        {"\xC0\x80", u"\uFFFD\uFFFD"},
        {"\xE0\x81\xBF", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},                    // Ersatzhaelfte
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},          // ueber U+10FFFF
        {"\xF5\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xFF\x80\x80z", u"\uFFFD\uFFFD\uFFFDz"},
        {"\xE2\x82z", u"\uFFFDz"},                                    // abgebrochen
        {"\xF0\x9F\x9A", u"\uFFFD"},
    };
    for (const auto& [ein, aus] : faelle) {
        SCOPED_TRACE(ein);
        EXPECT_EQ(plattform::utf16_wandeln(ein), aus);
    }
}

// Bytes von Linux (Argumente, Pfade) kommen unveraendert zurueck; ein ungueltiges Byte wird eine
// einzelne Ersatzhaelfte, die im Protokoll als U+FFFD erscheint.
TEST(Text, LinuxBytesUmkehrbar) {
    const std::pair<std::string, std::u16string> faelle[] = {
        {"/tmp/a\xC3\xA4\xF0\x9F\x9A\x8C", u"/tmp/a\u00E4\U0001F68C"},
        {"a\xFFz", u"a\xDCFFz"},
        {"a\xE0\x80\x80z", u"a\xDCE0\xDC80\xDC80z"},
        {"\xE2\x82z", u"\xDCE2\xDC82z"},
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"\xF0\x9F\x9A", u"\xDCF0\xDC9F\xDC9A"},
        {"\xC3\xC3\xA4", u"\xDCC3\u00E4"},
        {"\xEF\xBF\xBD", u"\uFFFD"},  // ein echtes U+FFFD bleibt eines
    };
    for (const auto& [ein, aus] : faelle) {
        SCOPED_TRACE(ein);
        const std::u16string breit = plattform::ersatz::umkehrbar_utf16(ein);
        EXPECT_EQ(breit, aus);
        EXPECT_EQ(plattform::ersatz::umkehrbar_bytes(breit), ein);
    }
    EXPECT_EQ(utf8(plattform::ersatz::umkehrbar_utf16("a\xFFz")), "a\xEF\xBF\xBDz");
    // Alle Folgen aus zwei Bytes kommen unveraendert zurueck.
    for (int x = 0; x < 256; ++x)
        for (int y = 1; y < 256; ++y) {
            const std::string zwei{static_cast<char>(x ? x : 'a'), static_cast<char>(y)};
            ASSERT_EQ(plattform::ersatz::umkehrbar_bytes(plattform::ersatz::umkehrbar_utf16(zwei)), zwei);
        }
}

TEST(Uhr, SekundenBeginnenBeiNullUndSteigen) {
    const double a = sekunden();
    EXPECT_LT(a, 0.1);
    plattform::schlafen(20);
    const double b = sekunden();
    EXPECT_GE(b - a, 0.015);
}
