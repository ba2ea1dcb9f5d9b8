// Was beide Grafikschichten gleich koennen muessen (Ersatz auf Vulkan, Windows auf DXGI und
// Direct3D 11, unter Wine geprueft): Fabrik und Adapter, Geraet, Texturen der Kette, Ansichten,
// Leeren, Kopien, Zuruecklesen, Zeitabfragen. Ohne Shaderprogramme: die uebersetzt jede
// Plattform anders, und Wines Uebersetzer kennt nicht alles.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "grafik/geraet.h"
#include "plattform/fenster.h"
#include "plattform/gpu.h"
#include "plattform/system.h"
#include "tests/plattform/gpu_hilfen.h"

using namespace plattform;

namespace {

class GpuKonformitaet : public gpu_probe::Geraetetest {};

TEST_F(GpuKonformitaet, FabrikAdapterUndAusgaengeEndenMitNichtGefunden) {
    Ref<Fabrik2> fabrik2;
    EXPECT_EQ(fabrik->als_fabrik2(fabrik2), s_ok);
    EXPECT_TRUE(fabrik2);
    Adapterbeschreibung b;
    EXPECT_EQ(adapter->beschreibung(b), s_ok);
    EXPECT_EQ(b.beschreibung.find(u'\0'), Breittext::npos);
    std::uint32_t i = 1;
    Ref<Adapter> weiterer;
    Ergebnis e;
    while ((e = fabrik->adapter_aufzaehlen(i, weiterer)) == s_ok && i < 64) ++i;
    EXPECT_EQ(e, dxgi_error_not_found);
    EXPECT_FALSE(weiterer);
    std::uint32_t j = 0;
    Ref<Ausgabe> ausgabe;
    while ((e = adapter->ausgabe_aufzaehlen(j, ausgabe)) == s_ok && j < 64) {
        Ausgabebeschreibung a;
        ASSERT_EQ(ausgabe->beschreibung(a), s_ok);
        EXPECT_NE(a.monitor, 0u);
        ++j;
    }
    EXPECT_EQ(e, dxgi_error_not_found);
}

TEST_F(GpuKonformitaet, GeraetMitStufeUndGesundemEntfernungsgrund) {
    EXPECT_GE(stufe, stufe_10_0);
    EXPECT_LE(stufe, stufe_11_1);
    EXPECT_EQ(geraet->entfernungsgrund(), s_ok);
    Ref<Grafikkontext> derselbe;
    geraet->unmittelbarer_kontext(derselbe);
    EXPECT_EQ(derselbe.get(), kontext.get());
    // Die wahlweisen Schnittstellen: vorhanden oder sauber als fehlend gemeldet.
    Ref<Mehrfadenschutz> schutz;
    Ergebnis e = geraet->mehrfadenschutz_abfragen(schutz);
    EXPECT_TRUE(e == s_ok || e == e_nointerface);
    if (schutz) schutz->schutz_setzen(true);
    Ref<Dxgigeraet> dxgi;
    e = geraet->dxgigeraet_abfragen(dxgi);
    EXPECT_TRUE(e == s_ok || e == e_nointerface);
    if (dxgi) {
        EXPECT_EQ(dxgi->hoechste_bildlatenz_setzen(1), s_ok);
    }
}

TEST_F(GpuKonformitaet, TexturenDerKetteMitAnsichtenUndBeschreibung) {
    const std::uint32_t formate[] = {format_b8g8r8a8_unorm, format_r8g8_unorm,  format_r8g8b8a8_unorm,
                                     format_r16g16b16a16_float, format_r32_float, format_r8_unorm};
    for (std::uint32_t f : formate) {
        SCOPED_TRACE(f);
        auto t = textur(7, 3, f);
        ASSERT_TRUE(t);
        Texturbeschreibung b;
        t->beschreibung(b);
        EXPECT_EQ(b.breite, 7u);
        EXPECT_EQ(b.hoehe, 3u);
        EXPECT_EQ(b.format, f);
        Ref<Zielansicht> z;
        Ref<Quellansicht> q;
        EXPECT_EQ(geraet->zielansicht_anlegen(t.get(), z), s_ok);
        EXPECT_EQ(geraet->quellansicht_anlegen(t.get(), q), s_ok);
    }
    Abtasterbeschreibung lin, punkt;
    lin.filter = filter_linear_mip_punkt;
    punkt.filter = filter_punkt;
    Ref<Abtaster> a, p;
    EXPECT_EQ(geraet->abtaster_anlegen(lin, a), s_ok);
    EXPECT_EQ(geraet->abtaster_anlegen(punkt, p), s_ok);
    Pufferbeschreibung pb;
    pb.groesse = 160;
    pb.bindung = bindung_konstanten;
    Ref<Puffer> puffer;
    ASSERT_EQ(geraet->puffer_anlegen(pb, nullptr, puffer), s_ok);
    float werte[40] = {};
    kontext->unterressource_schreiben(puffer.get(), 0, nullptr, werte, 0, 0);
}

TEST_F(GpuKonformitaet, LeerenSchreibtJedesFormatInSeinerByteFolge) {
    const float farbe[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    struct Fall {
        std::uint32_t format, bpp;
        std::vector<std::uint8_t> erwartet;
    };
    std::vector<std::uint8_t> r32(4);
    std::memcpy(r32.data(), &farbe[0], 4);
    Fall faelle[] = {
        {format_b8g8r8a8_unorm, 4, {191, 128, 64, 255}},
        {format_r8g8b8a8_unorm, 4, {64, 128, 191, 255}},
        {format_r8g8_unorm, 2, {64, 128}},
        {format_r8_unorm, 1, {64}},
        {format_r16g16b16a16_float, 8, {0x00, 0x34, 0x00, 0x38, 0x00, 0x3A, 0x00, 0x3C}},
        {format_r32_float, 4, r32},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.format);
        auto t = textur(3, 2, f.format);
        Ref<Zielansicht> z;
        ASSERT_EQ(geraet->zielansicht_anlegen(t.get(), z), s_ok);
        kontext->ziel_leeren(z.get(), farbe);
        auto px = lesen(t.get());
        ASSERT_EQ(px.size(), 6u * f.bpp);
        for (int i = 0; i < 6; ++i)
            for (std::uint32_t k = 0; k < f.bpp; ++k)
                EXPECT_NEAR(px[i * f.bpp + k], f.erwartet[k], 1) << "Punkt " << i << " Byte " << k;
    }
}

TEST_F(GpuKonformitaet, KopienUndAktualisierungenLandenAnIhrerStelle) {
    // Quelle 4 x 4 (R8), Punkt (x, y) = 10 + 4y + x; unveraenderlich mit Zeilenabstand 8.
    std::uint8_t daten[4 * 8] = {};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) daten[y * 8 + x] = std::uint8_t(10 + 4 * y + x);
    auto quelle = textur(4, 4, format_r8_unorm, daten, 8, bindung_shaderquelle, nutzung_unveraenderlich);
    auto ziel = textur(4, 4, format_r8_unorm);
    Ref<Zielansicht> z;
    ASSERT_EQ(geraet->zielansicht_anlegen(ziel.get(), z), s_ok);
    const float null[4] = {0, 0, 0, 0};
    kontext->ziel_leeren(z.get(), null);
    Kasten k;
    k.links = 1;
    k.oben = 2;
    k.rechts = 4;
    k.unten = 4;
    kontext->bereich_kopieren(ziel.get(), 0, 0, 1, 0, quelle.get(), 0, &k);
    const std::uint8_t erwartet[16] = {0, 0, 0, 0, 19, 20, 21, 0, 23, 24, 25, 0, 0, 0, 0, 0};
    EXPECT_EQ(lesen(ziel.get()), std::vector<std::uint8_t>(erwartet, erwartet + 16));

    // Ganze Textur ersetzen, dann als Ganzes kopieren.
    std::uint8_t neu[4 * 4 * 4];
    for (int i = 0; i < 64; ++i) neu[i] = std::uint8_t(3 * i);
    auto a = textur(4, 4, format_b8g8r8a8_unorm);
    auto b = textur(4, 4, format_b8g8r8a8_unorm);
    kontext->unterressource_schreiben(a.get(), 0, nullptr, neu, 16, 0);
    kontext->ressource_kopieren(b.get(), a.get());
    EXPECT_EQ(lesen(b.get()), std::vector<std::uint8_t>(neu, neu + 64));
    kontext->abschicken();
}

TEST_F(GpuKonformitaet, ZeitstempelUmEineArbeitSteigen) {
    Ref<Abfrage> klammer, anfang, ende;
    ASSERT_EQ(geraet->abfrage_anlegen(abfrage_zeitstempel_unterbrechung, klammer), s_ok);
    ASSERT_EQ(geraet->abfrage_anlegen(abfrage_zeitstempel, anfang), s_ok);
    ASSERT_EQ(geraet->abfrage_anlegen(abfrage_zeitstempel, ende), s_ok);
    auto t = textur(64, 64, format_r8g8b8a8_unorm);
    Ref<Zielansicht> z;
    ASSERT_EQ(geraet->zielansicht_anlegen(t.get(), z), s_ok);
    kontext->beginnen(klammer.get());
    kontext->beenden(anfang.get());
    const float farbe[4] = {1, 0, 0, 1};
    for (int i = 0; i < 10; ++i) kontext->ziel_leeren(z.get(), farbe);
    kontext->beenden(ende.get());
    kontext->beenden(klammer.get());
    kontext->abschicken();

    // Wie die Messung im Programm: nachfragen, bis die Antwort nicht mehr S_FALSE ist.
    auto holen = [&](Abfrage* a, void* daten, std::uint32_t groesse) {
        Ergebnis e = abfrage_nicht_fertig;
        for (int i = 0; i < 5000 && e == abfrage_nicht_fertig; ++i) {
            e = kontext->daten_holen(a, daten, groesse, 0);
            if (e == abfrage_nicht_fertig) schlafen(1);
        }
        return e;
    };
    Zeitstempelunterbrechung u;
    ASSERT_EQ(holen(klammer.get(), &u, sizeof u), s_ok);
    std::uint64_t a = 0, b = 0;
    ASSERT_EQ(holen(anfang.get(), &a, 8), s_ok);
    ASSERT_EQ(holen(ende.get(), &b, 8), s_ok);
    if (!u.unterbrochen) {
        EXPECT_GT(u.frequenz, 0u);
        EXPECT_GE(b, a);
    }
}

// Das Geraet des Programms auf dem Hauptbildschirm, wie die Leistungsmessung es anlegt.
TEST(GeraetKonformitaet, AmHauptbildschirm) {
    Geraet g;
    std::string fehler = "unberuehrt";
    ASSERT_TRUE(g.anlegen(monitor_am_punkt(Punkt{0, 0}, monitor_sonst_haupt), fehler)) << fehler;
    EXPECT_EQ(fehler, "unberuehrt");
    EXPECT_TRUE(g.geraet && g.kontext && g.fabrik);
    EXPECT_GE(g.stufe, stufe_10_0);
    EXPECT_TRUE(g.am_omsi_bildschirm);
    EXPECT_EQ(g.geraet->entfernungsgrund(), s_ok);
    // Anhalten wie beim Ende eines Laufs: Zustand loeschen und abschicken.
    g.kontext->zustand_loeschen();
    g.kontext->abschicken();
}

}  // namespace
