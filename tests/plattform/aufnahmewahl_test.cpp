// Die Wahl der Aufnahme im Windows-Bau: Windows.Graphics.Capture, wo das System es bietet; GDI
// nur unter Wine ohne den Dienst; auf einem echten Windows ohne Dienst bleibt es beim Dienst (dort
// endet der Start am Tor der Aufnahme).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "plattform/system.h"
#include "plattform/windows/aufnahmewege.h"

using namespace plattform;

namespace {

TEST(Aufnahmewahl, GdiNurUnterWineOhneDienst) {
    struct Fall {
        bool dienst, wine;
        Aufnahmeweg weg;
    };
    const Fall faelle[] = {
        {true, false, Aufnahmeweg::dienst},   // Windows 10 ab 1903, Windows 11
        {false, false, Aufnahmeweg::dienst},  // Windows vor 1903: das Tor endet mit Code 2
        {true, true, Aufnahmeweg::dienst},    // Wine mit einem Anbieter der Aufnahmeklassen
        {false, true, Aufnahmeweg::gdi},      // Wine, wie es ist
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(aufnahmeweg_waehlen(f.dienst, f.wine), f.weg) << "dienst " << f.dienst << ", wine " << f.wine;
}

// Unter gamescope (Steam Deck im Spielmodus) sagt eine Startzeile, dass die Ueberlagerung dort
// nicht geprueft ist; ohne Wine (ein echtes Windows hat kein gamescope) und ohne gamescope nichts.
TEST(Aufnahmewahl, HinweisNurUnterWineInGamescope) {
    EXPECT_EQ(sitzungshinweis(false, false), "");
    EXPECT_EQ(sitzungshinweis(false, true), "");
    EXPECT_EQ(sitzungshinweis(true, false), "");
    const std::string hinweis = sitzungshinweis(true, true);
    EXPECT_EQ(hinweis.rfind("Sitzung: gamescope (Steam Deck im Spielmodus) - ", 0), 0u) << hinweis;
    EXPECT_NE(hinweis.find("nicht geprueft"), std::string::npos) << hinweis;
    EXPECT_NE(hinweis.find("Desktop-Modus"), std::string::npos) << hinweis;
}

// Wine erkennt das Programm an wine_get_version; verbirgt Wine die Funktion (Wine-Staging kann
// das), an seinen Schluesseln in der Registry. Ein echtes Windows hat keins von beiden.
TEST(Aufnahmewahl, WineAuchOhneVersionsfunktion) {
    struct Fall {
        const char* version;
        bool schluessel;
        std::string beschreibung;
    };
    const Fall faelle[] = {
        {"10.0", false, "10.0"},
        {"10.0", true, "10.0"},
        {"", true, "?"},
        {nullptr, true, "ohne Versionsangabe"},   // Wine mit verborgenen Funktionen
        {nullptr, false, ""},                     // Windows
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(wine_beschreiben(f.version, f.schluessel), f.beschreibung)
            << (f.version ? f.version : "ohne Funktion") << ", Schluessel " << f.schluessel;
    // Dieses Wine hat die Schluessel und seinen Anzeigetreiber: verbaerge es die Funktion, fiele es
    // trotzdem auf.
    EXPECT_TRUE(wine_schluessel_da());
    EXPECT_TRUE(wine_treiber_da());
}

// Ausweichen auf GDI nur unter Wine, nur vom Dienst und nur, wenn der Fehler sagt, dass der Dienst
// nicht wirklich da ist; ein Dienst, der ablehnt, gilt wie auf Windows.
TEST(Aufnahmewahl, AusweichenNurWennDerDienstUnterWineFehlt) {
    struct Fall {
        Aufnahmeweg weg;
        bool wine;
        std::uint32_t fehler;
        bool ausweichen;
    };
    const Fall faelle[] = {
        {Aufnahmeweg::dienst, true, 0x80004001u, true},   // E_NOTIMPL
        {Aufnahmeweg::dienst, true, 0x80004002u, true},   // E_NOINTERFACE
        {Aufnahmeweg::dienst, true, 0x80040154u, true},   // REGDB_E_CLASSNOTREG
        {Aufnahmeweg::dienst, true, 0x80040111u, true},   // CLASS_E_CLASSNOTAVAILABLE
        {Aufnahmeweg::dienst, true, 0x8007007Fu, true},   // Funktion fehlt (CreateDirect3D11DeviceFromDXGIDevice)
        {Aufnahmeweg::dienst, true, 0x8007007Eu, true},   // Bibliothek fehlt
        {Aufnahmeweg::dienst, true, 0x80070005u, false},  // Zugriff verweigert
        {Aufnahmeweg::dienst, true, 0x8007000Eu, false},  // kein Speicher
        {Aufnahmeweg::dienst, true, 0x80070057u, false},  // falsches Fenster
        {Aufnahmeweg::dienst, true, 0x80004005u, false},  // unbestimmt
        {Aufnahmeweg::dienst, false, 0x80004001u, false}, // Windows
        {Aufnahmeweg::dienst, false, 0x80040154u, false},
        {Aufnahmeweg::gdi, true, 0x80004001u, false},     // schon GDI
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(ausweichen_noetig(f.weg, f.wine, code(f.fehler)), f.ausweichen)
            << std::hex << f.fehler << (f.wine ? " unter Wine" : " Windows")
            << (f.weg == Aufnahmeweg::gdi ? ", GDI" : ", Dienst");
}

// Hier laeuft Wine: die Wahl folgt dem, was der Dienst selbst sagt, bleibt dieselbe, und die Proben
// und die Startzeile sagen sie.
TEST(Aufnahmewahl, UnterWineEinmalGewaehltUndGenannt) {
    bool dienst_da = false;
    if (!gelungen(dienst::aufnahme_unterstuetzt(dienst_da))) dienst_da = false;
    const Aufnahmewahl& w = aufnahmewahl();
    ASSERT_FALSE(w.wine.empty()) << "laeuft nicht unter Wine";
    EXPECT_EQ(w.weg, aufnahmeweg_waehlen(dienst_da, true));
    EXPECT_EQ(&aufnahmewahl(), &w);

    bool moeglich = false;
    ASSERT_TRUE(gelungen(aufnahme_unterstuetzt(moeglich)));
    EXPECT_TRUE(moeglich);
    const std::string beschreibung = aufnahmeweg_beschreibung();
    if (w.weg == Aufnahmeweg::gdi) {
        EXPECT_EQ(beschreibung, "ueber GDI unter Wine " + w.wine + " (Windows.Graphics.Capture fehlt)");
        for (const char16_t* e : {u"IsCursorCaptureEnabled", u"IsBorderRequired", u"MinUpdateInterval"}) {
            bool da = false;
            EXPECT_TRUE(gelungen(eigenschaft_vorhanden(u"Windows.Graphics.Capture.GraphicsCaptureSession", e, da)));
            EXPECT_TRUE(da);
        }
    } else {
        EXPECT_EQ(beschreibung, "ueber Windows.Graphics.Capture unter Wine " + w.wine);
    }
}

}  // namespace
