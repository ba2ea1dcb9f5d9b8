// Geraet::anlegen auf der Ersatz-Grafikkarte: Wahl des Adapters am Bildschirm, Name und
// Softwareflag, der zweite Versuch ohne Stufe 11.1 und die Fehlertexte.
#include <gtest/gtest.h>

#include "grafik/geraet.h"
#include "plattform/ersatz/desktop/bedienung.h"
#include "plattform/ersatz/gpu/grafikangebot.h"
#include "plattform/ersatz/stoerung.h"

using namespace plattform;

namespace {

class GeraetAnlegen : public ::testing::Test {
protected:
    void SetUp() override {
        ersatz::stoerungen_aufheben();
        ersatz::grafikangebot_zuruecksetzen();
        meldungen = ersatz::vulkan_pruefmeldungen();
        ASSERT_TRUE(ersatz::vulkan_adapter(0, karte)) << "keine Vulkan-Karte";
    }
    void TearDown() override {
        ersatz::stoerungen_aufheben();
        ersatz::grafikangebot_zuruecksetzen();
        EXPECT_EQ(ersatz::vulkan_pruefmeldungen(), meldungen);
    }
    ersatz::Ersatzadapter adapter(const char16_t* name, std::vector<Monitorgriff> monitore, std::uint32_t flags = 0) {
        ersatz::Ersatzadapter a = karte;
        a.beschreibung = name;
        a.flags = flags;
        a.ausgaben.clear();
        for (Monitorgriff m : monitore) {
            ersatz::Ersatzausgabe aus;
            aus.monitor = m;
            a.ausgaben.push_back(aus);
        }
        return a;
    }
    std::u16string gewaehlt(Geraet& g) {
        ersatz::Geraetezustand z;
        EXPECT_TRUE(ersatz::geraetezustand(g.geraet.get(), z));
        return z.adapter;
    }
    ersatz::Ersatzadapter karte;
    int meldungen = 0;
};

TEST_F(GeraetAnlegen, VorgabeIstDieVulkanKarteMitAllenFeldern) {
    Geraet g;
    std::string fehler = "unberuehrt";
    ASSERT_TRUE(g.anlegen(1, fehler));
    EXPECT_EQ(fehler, "unberuehrt");
    EXPECT_TRUE(g.geraet && g.kontext && g.fabrik);
    EXPECT_EQ(g.stufe, stufe_11_1);
    EXPECT_FALSE(g.name.empty());
    EXPECT_TRUE(g.am_omsi_bildschirm);
    // lavapipe rechnet auf der CPU: die Zeile soll das ehrlich sagen.
    EXPECT_EQ(g.nur_software, (karte.flags & adapter_software) != 0);
    ersatz::Geraetezustand z;
    ASSERT_TRUE(ersatz::geraetezustand(g.geraet.get(), z));
    EXPECT_TRUE(z.mehrfadenschutz);
    EXPECT_EQ(z.bildlatenz, 1u);
    EXPECT_EQ(z.flags, anlegen_bgra);
    EXPECT_EQ(g.geraet->entfernungsgrund(), s_ok);
}

TEST_F(GeraetAnlegen, AdapterwahlNachBildschirm) {
    struct Fall {
        const char* was;
        std::vector<ersatz::Ersatzadapter> adapter;
        Monitorgriff monitor;
        std::u16string erwartet;
        bool am_bildschirm;
        bool software;
        std::string name;
    };
    auto unlesbar = adapter(u"Ohne Beschreibung", {2}, adapter_software);
    unlesbar.lesbar = false;
    auto ausgang_unlesbar = adapter(u"Erste", {2});
    ausgang_unlesbar.ausgaben[0].lesbar = false;
    Fall faelle[] = {
        {"Bildschirm am zweiten Adapter", {adapter(u"Erste", {1}), adapter(u"Zweite", {3, 2})}, 2, u"Zweite", true,
         false, "Zweite"},
        {"Bildschirm an keinem Ausgang", {adapter(u"Erste", {1}), adapter(u"Zweite", {2})}, 9, u"Erste", false, false,
         "Erste"},
        {"Adapter ohne Ausgang zuerst", {adapter(u"Erste", {}), adapter(u"Zweite", {1})}, 1, u"Zweite", true, false,
         "Zweite"},
        {"erster Treffer gewinnt", {adapter(u"Erste", {5}), adapter(u"Zweite", {5})}, 5, u"Erste", true, false,
         "Erste"},
        {"Softwareadapter", {adapter(u"Warp", {1}, adapter_software)}, 1, u"Warp", true, true, "Warp"},
        {"unlesbare Beschreibung", {unlesbar}, 2, u"Ohne Beschreibung", true, false, ""},
        {"unlesbarer Ausgang zaehlt nicht", {ausgang_unlesbar, adapter(u"Zweite", {2})}, 2, u"Zweite", true, false,
         "Zweite"},
        {"Name in UTF-8", {adapter(u"Gr\u00e4fik \u2013 1", {1})}, 1, u"Gr\u00e4fik \u2013 1", true, false,
         "Gr\xc3\xa4" "fik \xe2\x80\x93 1"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        ersatz::grafikangebot().adapter = f.adapter;
        Geraet g;
        std::string fehler;
        ASSERT_TRUE(g.anlegen(f.monitor, fehler)) << fehler;
        EXPECT_EQ(gewaehlt(g), f.erwartet);
        EXPECT_EQ(g.am_omsi_bildschirm, f.am_bildschirm);
        EXPECT_EQ(g.nur_software, f.software);
        EXPECT_EQ(g.name, f.name);
    }
}

TEST_F(GeraetAnlegen, OhneStufe11_1ZweiterVersuchMitDenUebrigenDrei) {
    ersatz::grafikangebot().stufe_11_1_bekannt = false;
    Geraet g;
    std::string fehler;
    ASSERT_TRUE(g.anlegen(1, fehler)) << fehler;
    EXPECT_LE(g.stufe, stufe_11_0);
    const auto& versuche = ersatz::grafikangebot().anlegeversuche;
    ASSERT_EQ(versuche.size(), 2u);
    EXPECT_EQ(versuche[0], (std::vector<std::uint32_t>{stufe_11_1, stufe_11_0, stufe_10_1, stufe_10_0}));
    EXPECT_EQ(versuche[1], (std::vector<std::uint32_t>{stufe_11_0, stufe_10_1, stufe_10_0}));
}

TEST_F(GeraetAnlegen, FehlschlaegeMitIhremText) {
    struct Fall {
        const char* was;
        const char* aufruf;  // gestoerter Aufruf; nullptr: Angebot stattdessen
        Ergebnis code;
        int anzahl;
        std::string anfang;
        std::size_t versuche;
    };
    const std::string karte_name = [&] {
        std::string s;
        for (char16_t c : karte.beschreibung) s.push_back(char(c));
        return s;
    }();
    Fall faelle[] = {
        {"Fabrik", "CreateDXGIFactory1", e_fail, 1, "DXGI nicht verfuegbar: 0x80004005", 0},
        {"IDXGIFactory2", "QueryInterface(IDXGIFactory2)", e_nointerface, 1, "DXGI nicht verfuegbar: 0x80004002", 0},
        {"keine Adapter", "EnumAdapters1", dxgi_error_not_found, -1, "keine Grafikkarte gefunden", 0},
        {"Geraet", "D3D11CreateDevice", dxgi_error_unsupported, 1,
         "Direct3D 11 laesst sich auf \"" + karte_name + "\" nicht anlegen: 0x887A0004", 1},
        // E_INVALIDARG auch beim zweiten Versuch: dessen Code zaehlt.
        {"zweimal E_INVALIDARG", "D3D11CreateDevice", e_invalidarg, 2,
         "Direct3D 11 laesst sich auf \"" + karte_name + "\" nicht anlegen: 0x80070057", 2},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        ersatz::grafikangebot_zuruecksetzen();
        ersatz::stoerungen_aufheben();
        ersatz::stoerung_setzen(f.aufruf, f.code, f.anzahl);
        Geraet g;
        std::string fehler;
        EXPECT_FALSE(g.anlegen(1, fehler));
        EXPECT_EQ(fehler.rfind(f.anfang, 0), 0u) << fehler;
        EXPECT_EQ(ersatz::grafikangebot().anlegeversuche.size(), f.versuche);
        EXPECT_FALSE(g.geraet);
        EXPECT_FALSE(g.kontext);
    }
}

TEST_F(GeraetAnlegen, AdapterUnterStufe10MitNamenInAnfuehrungszeichen) {
    auto alt = adapter(u"Alte Karte", {1});
    alt.hoechste_stufe = 0x9300;
    ersatz::grafikangebot().adapter = {alt};
    Geraet g;
    std::string fehler;
    EXPECT_FALSE(g.anlegen(1, fehler));
    EXPECT_EQ(fehler.rfind("Direct3D 11 laesst sich auf \"Alte Karte\" nicht anlegen: 0x", 0), 0u) << fehler;
    // Kein zweiter Versuch: nur E_INVALIDARG fuehrt dazu.
    EXPECT_EQ(ersatz::grafikangebot().anlegeversuche.size(), 1u);
    // Ein gescheitertes Anlegen darf Fabrik und Namen behalten.
    EXPECT_EQ(g.name, "Alte Karte");
}

TEST_F(GeraetAnlegen, KeinAdapterImAngebot) {
    ersatz::grafikangebot().adapter.clear();
    Geraet g;
    std::string fehler;
    EXPECT_FALSE(g.anlegen(1, fehler));
    EXPECT_EQ(fehler, "keine Grafikkarte gefunden");
}

TEST_F(GeraetAnlegen, FehlendeWahlweiseSchnittstellenSindKeinFehler) {
    ersatz::grafikangebot().mehrfadenschutz = false;
    ersatz::grafikangebot().dxgigeraet1 = false;
    Geraet g;
    std::string fehler;
    ASSERT_TRUE(g.anlegen(1, fehler)) << fehler;
    ersatz::Geraetezustand z;
    ASSERT_TRUE(ersatz::geraetezustand(g.geraet.get(), z));
    EXPECT_FALSE(z.mehrfadenschutz);
    EXPECT_EQ(z.bildlatenz, 3u);
}

TEST_F(GeraetAnlegen, ZweitesAnlegenErsetztAllesUndStufenTextStimmt) {
    Geraet g;
    std::string fehler;
    ASSERT_TRUE(g.anlegen(1, fehler));
    auto erstes = g.geraet;
    ASSERT_TRUE(g.anlegen(1, fehler));
    EXPECT_NE(erstes.get(), g.geraet.get());
    EXPECT_EQ(stufe_text(stufe_10_0), "10.0");
    EXPECT_EQ(stufe_text(stufe_10_1), "10.1");
    EXPECT_EQ(stufe_text(stufe_11_0), "11.0");
    EXPECT_EQ(stufe_text(stufe_11_1), "11.1");
    EXPECT_EQ(stufe_text(0x9300), "?");
}

// DXVK teilt beim ersten Ausgang und beim ersten Present durch die Bildwiederholrate des
// Bildschirms: bei 0 Hz endet der Prozess dort, auch wenn es nicht der Bildschirm des Spiels ist
// (die Suche nach dem Adapter zaehlt die Ausgaenge davor auf). Dann lieber ein Startfehler mit
// Grund; jede andere Rate, ein Bildschirm ohne lesbaren Modus und jede andere DXGI bleiben beim
// gewohnten Weg.
TEST_F(GeraetAnlegen, UnterDxvkEndetEinBildschirmMit0HzImStartfehler) {
    struct Fall {
        const char* was;
        bool dxvk;
        std::uint32_t hz;  // des zweiten Bildschirms; 99: ein Bildschirm, den das System nicht kennt
        bool spiel_auf_dem_ersten;  // das Spiel liegt auf dem ersten (60 Hz), nicht auf dem zweiten
        bool gelingt;
    };
    const Fall faelle[] = {
        {"DXVK, 0 Hz", true, 0, false, false},
        {"DXVK, 0 Hz auf dem anderen Bildschirm", true, 0, true, false},
        {"DXVK, 1 Hz (Vorgabe der Hardware)", true, 1, false, true},
        {"DXVK, 60 Hz", true, 60, false, true},
        {"DXVK, 60 Hz auf dem anderen Bildschirm", true, 60, true, true},
        {"Wines DXGI, 0 Hz", false, 0, false, true},
        {"DXVK, Bildschirm ohne Modus", true, 99, false, true},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        ersatz::desktop_zuruecksetzen();
        ersatz::grafikangebot_zuruecksetzen();
        const Monitorgriff m = f.hz == 99 ? Monitorgriff(77) : ersatz::monitor_hinzufuegen({1920, 0, 3840, 1080}, f.hz);
        ersatz::grafikangebot().adapter = {adapter(u"Erste", {1}), adapter(u"Zweite", {m})};
        ersatz::grafikangebot().dxvk = f.dxvk;
        Geraet g;
        std::string fehler = "unberuehrt";
        EXPECT_EQ(g.anlegen(f.spiel_auf_dem_ersten ? Monitorgriff(1) : m, fehler), f.gelingt) << fehler;
        if (f.gelingt) {
            EXPECT_EQ(fehler, "unberuehrt");
            // Die Adapterwahl bleibt, wie sie war: der Ausgang auf dem Bildschirm zaehlt.
            EXPECT_EQ(gewaehlt(g), f.spiel_auf_dem_ersten ? u"Erste" : u"Zweite");
        } else {
            EXPECT_EQ(fehler, "DXVK stuerzt auf einem Bildschirm ab, der 0 Hz meldet (Division durch 0 in seiner "
                              "dxgi.dll) - eine Anzeige mit Bildwiederholrate nehmen (nicht Xvfb) oder fuer dieses "
                              "Programm Wines eigenes Direct3D (ohne DXVK)");
            EXPECT_FALSE(g.geraet);
            EXPECT_TRUE(ersatz::grafikangebot().anlegeversuche.empty());
        }
    }
    ersatz::desktop_zuruecksetzen();
}

}  // namespace
