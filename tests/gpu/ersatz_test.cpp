// Die Ersatz-Grafikkarte zeichnet nach den Regeln von Direct3D 11, soweit die
// Konformitaetstests (tests/plattform/gpu_zeichnen_test.cpp) es nicht schon auf beiden
// Plattformen pruefen: discard (auch fuer die Schablone), Quelle zugleich Ziel, Kopien, Zeit,
// Bildkette, Faeden, und was Direct3D 11 bei Tiefe und Schablone abweist.
#include <atomic>
#include <cstring>
#include <thread>

#include "plattform/ersatz/praesentation.h"
#include "tests/gpu/hilfen.h"

using namespace plattform;
using probe::Programm;

namespace {

class Zeichnen : public probe::Gpu {};

TEST_F(Zeichnen, DiscardLaesstDasZielUnberuehrt) {
    auto t = textur(2, 2, format_r8g8b8a8_unorm);
    auto z = ziel(t.get());
    const float farbe[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    kontext->ziel_leeren(z.get(), farbe);
    vorbereiten(z.get(), 2, 2);
    auto p = verwerfen_ps();
    kontext->pixelprogramm_setzen(p.get());
    const float verwerfen[4] = {1, 1, 1, -1};
    kontext->unterressource_schreiben(durchgang.get(), 0, nullptr, verwerfen, 0, 0);
    kontext->zeichnen(3, 0);
    auto px = lesen(t.get());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(px[i * 4 + 0], 51);
        EXPECT_EQ(px[i * 4 + 1], 102);
        EXPECT_EQ(px[i * 4 + 2], 153);
        EXPECT_EQ(px[i * 4 + 3], 204);
    }
}

// Die Kantenerkennung verwirft Punkte ohne Kante; nur die uebrigen markieren die Schablone.
TEST_F(Zeichnen, VerworfenePunkteSetzenKeineSchablone) {
    auto t = textur(3, 1, format_r8g8b8a8_unorm);
    auto z = ziel(t.get());
    auto tiefe = textur(3, 1, format_d24_unorm_s8_uint, nullptr, 0, bindung_tiefe);
    ASSERT_TRUE(tiefe);
    Ref<Tiefenansicht> ansicht;
    ASSERT_EQ(geraet->tiefenansicht_anlegen(tiefe.get(), ansicht), s_ok);
    kontext->tiefe_leeren(ansicht.get(), leeren_schablone, 1.0f, 0);
    Tiefenzustandsbeschreibung markieren, pruefen;
    markieren.tiefe_an = pruefen.tiefe_an = false;
    markieren.schablone_an = pruefen.schablone_an = true;
    markieren.vorn.bestanden = markieren.hinten.bestanden = schablone_ersetzen;
    pruefen.vorn.vergleich = pruefen.hinten.vergleich = vergleich_gleich;
    Ref<Tiefenzustand> z_markieren, z_pruefen;
    ASSERT_EQ(geraet->tiefenzustand_anlegen(markieren, z_markieren), s_ok);
    ASSERT_EQ(geraet->tiefenzustand_anlegen(pruefen, z_pruefen), s_ok);

    vorbereiten(z.get(), 3, 1);
    kontext->ziel_mit_tiefe_setzen(z.get(), ansicht.get());
    auto verwerfen = verwerfen_ps();
    kontext->pixelprogramm_setzen(verwerfen.get());
    kontext->tiefenzustand_setzen(z_markieren.get(), 1);
    const float behalten[4] = {0.2f, 0, 0, 1}, weg[4] = {0.6f, 0, 0, -1};
    for (int x = 0; x < 3; ++x) {  // der mittlere Punkt wird verworfen
        kontext->unterressource_schreiben(durchgang.get(), 0, nullptr, x == 1 ? weg : behalten, 0, 0);
        sichtbereich(float(x), 1, 1);
        kontext->zeichnen(3, 0);
    }
    auto wert = ps(gpu_probe::Programm::wert_ps);
    kontext->pixelprogramm_setzen(wert.get());
    kontext->tiefenzustand_setzen(z_pruefen.get(), 1);
    wechsel(1, 0, 0, 1);
    sichtbereich(0, 3, 1);
    kontext->zeichnen(3, 0);
    const auto px = lesen(t.get());
    ASSERT_EQ(px.size(), 12u);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[4], 0);  // nie gezeichnet, nicht markiert
    EXPECT_EQ(px[8], 255);
}

// Laesst sich der Rahmen aus Ziel und Tiefe einmal nicht anlegen (Vulkan ohne Speicher), faellt
// genau diese Zeichnung aus, und das wird gemeldet wie ein Fund der Pruefschichten. Der naechste
// Draw mit demselben Paar versucht es neu: ein gemerkter Fehlschlag hielte die Kantenglaettung, die
// als einzige mit Tiefe zeichnet, still und fuer immer aus.
TEST_F(Zeichnen, RahmenOhneSpeicherWirdGemeldetUndWiederVersucht) {
    auto t = textur(2, 1, format_r8g8b8a8_unorm);
    auto z = ziel(t.get());
    auto tiefe = textur(2, 1, format_d24_unorm_s8_uint, nullptr, 0, bindung_tiefe);
    ASSERT_TRUE(tiefe);
    Ref<Tiefenansicht> ansicht;
    ASSERT_EQ(geraet->tiefenansicht_anlegen(tiefe.get(), ansicht), s_ok);
    const float schwarz[4] = {0, 0, 0, 0};
    kontext->ziel_leeren(z.get(), schwarz);
    kontext->tiefe_leeren(ansicht.get(), leeren_tiefe | leeren_schablone, 1.0f, 0);
    vorbereiten(z.get(), 2, 1);
    kontext->ziel_mit_tiefe_setzen(z.get(), ansicht.get());
    auto wert = ps(gpu_probe::Programm::wert_ps);
    kontext->pixelprogramm_setzen(wert.get());
    wechsel(1, 0, 0, 1);

    ersatz::stoerung_setzen("vkCreateFramebuffer", e_outofmemory);
    const int vorher = ersatz::vulkan_pruefmeldungen();
    sichtbereich(0, 1, 1);
    kontext->zeichnen(3, 0);
    EXPECT_EQ(ersatz::vulkan_pruefmeldungen(), vorher + 1);
    meldungen_vorher += 1;  // diese eine Meldung ist gewollt
    sichtbereich(1, 1, 1);
    kontext->zeichnen(3, 0);
    ersatz::stoerungen_aufheben();
    const auto px = lesen(t.get());
    ASSERT_EQ(px.size(), 8u);
    EXPECT_EQ(px[0], 0) << "die Zeichnung ohne Rahmen hat doch gezeichnet";
    EXPECT_EQ(px[4], 255) << "nach einem Fehlschlag zeichnet nichts mehr mit diesem Paar";
}

// Direct3D 11 weist ab, was Wine durchlaesst: eine Tiefe mit Schablone, die zugleich Quelle
// sein soll (das ginge nur ueber ein Format ohne Typ), eine Tiefenansicht auf einer Farbtextur
// und Werte ausserhalb der Aufzaehlungen.
TEST_F(Zeichnen, TiefeAlsQuelleUndUngueltigeTiefenzustaendeWerdenAbgewiesen) {
    Texturbeschreibung b;
    b.breite = 4;
    b.hoehe = 2;
    b.format = format_d24_unorm_s8_uint;
    b.bindung = bindung_tiefe | bindung_shaderquelle;
    Ref<Textur> t;
    EXPECT_EQ(geraet->textur_anlegen(b, nullptr, t), e_invalidarg);
    EXPECT_FALSE(t);
    // Eine Farbtextur hat keine Tiefenansicht.
    auto farbe = textur(4, 2, format_r8g8b8a8_unorm);
    Ref<Tiefenansicht> ansicht;
    EXPECT_EQ(geraet->tiefenansicht_anlegen(farbe.get(), ansicht), e_invalidarg);
    EXPECT_FALSE(ansicht);

    const auto mit = [](auto aendern) {
        Tiefenzustandsbeschreibung z;
        z.schablone_an = true;
        aendern(z);
        return z;
    };
    const struct Fall {
        const char* name;
        Tiefenzustandsbeschreibung b;
    } faelle[] = {
        {"Tiefenvergleich 0", mit([](auto& z) { z.tiefe_vergleich = 0; })},
        {"Tiefenvergleich 9", mit([](auto& z) { z.tiefe_vergleich = 9; })},
        {"Schreibmaske 2", mit([](auto& z) { z.tiefe_schreibmaske = 2; })},
        {"Schritt 0", mit([](auto& z) { z.vorn.bestanden = 0; })},
        {"Schritt 9", mit([](auto& z) { z.hinten.fehlschlag = 9; })},
        {"Schablonenvergleich 0", mit([](auto& z) { z.hinten.vergleich = 0; })},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Ref<Tiefenzustand> z;
        EXPECT_EQ(geraet->tiefenzustand_anlegen(f.b, z), e_invalidarg);
        EXPECT_FALSE(z);
    }
    Ref<Tiefenzustand> gut;
    EXPECT_EQ(geraet->tiefenzustand_anlegen(mit([](auto&) {}), gut), s_ok);
}

TEST_F(Zeichnen, QuelleDieZugleichZielIstLiestAlsLeer) {
    auto t = textur(1, 1, format_r8g8b8a8_unorm);
    auto z = ziel(t.get());
    auto qa = quelle(t.get());
    const float weiss[4] = {1, 1, 1, 1};
    kontext->ziel_leeren(z.get(), weiss);
    vorbereiten(z.get(), 1, 1);
    Abtasterbeschreibung punkt;
    Ref<Abtaster> a;
    ASSERT_EQ(geraet->abtaster_anlegen(punkt, a), s_ok);
    Abtaster* ar[2] = {a.get(), a.get()};
    kontext->ps_abtaster_setzen(0, 2, ar);
    Quellansicht* qr = qa.get();
    kontext->ps_quellen_setzen(0, 1, &qr);
    auto p = ps(Programm::abtasten_ps);
    kontext->pixelprogramm_setzen(p.get());
    const float wert[4] = {0.5f, 0.5f, 1, 0};
    kontext->unterressource_schreiben(durchgang.get(), 0, nullptr, wert, 0, 0);
    kontext->zeichnen(3, 0);
    for (std::uint8_t b : lesen(t.get())) EXPECT_EQ(b, 0);
}

TEST_F(Zeichnen, BereichKopierenSetztDenKastenAnDieZielstelle) {
    std::uint8_t daten[4 * 4];
    for (int i = 0; i < 16; ++i) daten[i] = std::uint8_t(10 + i);
    auto q = textur(4, 4, format_r8_unorm, daten, 4);
    auto t = textur(4, 4, format_r8_unorm);
    Kasten k;
    k.links = 1;
    k.oben = 1;
    k.rechts = 3;
    k.unten = 3;
    kontext->bereich_kopieren(t.get(), 0, 0, 2, 0, q.get(), 0, &k);
    // Ein Kasten ueber den Rand der Quelle kopiert nichts.
    Kasten aussen = k;
    aussen.rechts = 5;
    kontext->bereich_kopieren(t.get(), 0, 0, 0, 0, q.get(), 0, &aussen);
    auto px = lesen(t.get());
    const std::uint8_t erwartet[16] = {0, 0, 0, 0, 0, 0, 0, 0, 15, 16, 0, 0, 19, 20, 0, 0};
    EXPECT_EQ(px, std::vector<std::uint8_t>(erwartet, erwartet + 16));
}

TEST_F(Zeichnen, TexturOhneAnfangsdatenIstSchwarzUndUpdateSubresourceErsetztSie) {
    auto t = textur(2, 2, format_b8g8r8a8_unorm);
    for (auto b : lesen(t.get())) EXPECT_EQ(b, 0);
    std::uint8_t daten[2 * 12] = {};  // Zeilenabstand 12 > 8
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 8; ++i) daten[y * 12 + i] = std::uint8_t(y * 8 + i + 1);
    kontext->unterressource_schreiben(t.get(), 0, nullptr, daten, 12, 0);
    auto px = lesen(t.get());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(px[i], i + 1);
}

TEST_F(Zeichnen, ZeitstempelSteigenUndUnterbrechungNenntDieFrequenz) {
    Ref<Abfrage> klammer, anfang, ende;
    ASSERT_EQ(geraet->abfrage_anlegen(abfrage_zeitstempel_unterbrechung, klammer), s_ok);
    ASSERT_EQ(geraet->abfrage_anlegen(abfrage_zeitstempel, anfang), s_ok);
    ASSERT_EQ(geraet->abfrage_anlegen(abfrage_zeitstempel, ende), s_ok);
    std::uint64_t wert = 0;
    EXPECT_LT(kontext->daten_holen(anfang.get(), &wert, 8, 0), 0) << "nie beendet";

    auto t = textur(64, 64, format_r8g8b8a8_unorm);
    auto z = ziel(t.get());
    kontext->beginnen(klammer.get());
    kontext->beenden(anfang.get());
    vorbereiten(z.get(), 64, 64);
    auto p = ps(Programm::uv_ps);
    kontext->pixelprogramm_setzen(p.get());
    for (int i = 0; i < 20; ++i) kontext->zeichnen(3, 0);
    kontext->beenden(ende.get());
    kontext->beenden(klammer.get());
    // Ohne Abschicken kann nichts fertig sein.
    EXPECT_EQ(kontext->daten_holen(ende.get(), &wert, 8, daten_nicht_abschicken), abfrage_nicht_fertig);

    Zeitstempelunterbrechung u;
    Ergebnis e;
    while ((e = kontext->daten_holen(klammer.get(), &u, sizeof u, 0)) == abfrage_nicht_fertig) {
    }
    ASSERT_EQ(e, s_ok);
    EXPECT_EQ(u.unterbrochen, 0);
    EXPECT_GT(u.frequenz, 0u);
    std::uint64_t a = 0, b = 0;
    ASSERT_EQ(kontext->daten_holen(anfang.get(), &a, 8, 0), s_ok);
    ASSERT_EQ(kontext->daten_holen(ende.get(), &b, 8, 0), s_ok);
    EXPECT_GT(b, a);
    EXPECT_LT(double(b - a) / double(u.frequenz), 60.0);
}

TEST_F(Zeichnen, BereitstellungstexturMitNichtWartenMeldetNochBeschaeftigt) {
    auto t = textur(32, 32, format_r8g8b8a8_unorm);
    Texturbeschreibung b;
    t->beschreibung(b);
    EXPECT_EQ(b.breite, 32u);
    EXPECT_EQ(b.format, format_r8g8b8a8_unorm);
    b.nutzung = nutzung_bereitstellung;
    b.bindung = 0;
    b.cpu_zugriff = cpu_lesen;
    Ref<Textur> bereit;
    ASSERT_EQ(geraet->textur_anlegen(b, nullptr, bereit), s_ok);
    kontext->ressource_kopieren(bereit.get(), t.get());
    Abbildung a;
    Ergebnis e = kontext->abbilden(bereit.get(), 0, abbilden_lesen, abbilden_nicht_warten, a);
    EXPECT_TRUE(e == dxgi_error_was_still_drawing || e == s_ok);
    if (e == s_ok) kontext->abbildung_loesen(bereit.get(), 0);
    ASSERT_EQ(kontext->abbilden(bereit.get(), 0, abbilden_lesen, 0, a), s_ok);
    EXPECT_EQ(a.zeilenabstand, 32u * 4);
    // Zweimal abbilden geht nicht.
    Abbildung zweite;
    EXPECT_LT(kontext->abbilden(bereit.get(), 0, abbilden_lesen, 0, zweite), 0);
    kontext->abbildung_loesen(bereit.get(), 0);
}

// --- Bildkette -------------------------------------------------------------------------
struct Empfangen {
    Fenstergriff fenster = 0;
    std::uint32_t breite = 0, hoehe = 0;
    std::vector<std::uint8_t> bgra;
};
Empfangen empfangen;

void empfaenger(Fenstergriff f, std::uint32_t b, std::uint32_t h, const std::uint8_t* bgra, std::size_t abstand) {
    empfangen.fenster = f;
    empfangen.breite = b;
    empfangen.hoehe = h;
    empfangen.bgra.clear();
    for (std::uint32_t y = 0; y < h; ++y) empfangen.bgra.insert(empfangen.bgra.end(), bgra + y * abstand, bgra + y * abstand + b * 4);
}

class Bildkette_ : public probe::Gpu {
protected:
    Bildkettenbeschreibung beschreibung(std::uint32_t tauschart = tausch_flip_verwerfen) {
        Bildkettenbeschreibung b;
        b.breite = b.hoehe = 16;
        b.tauschart = tauschart;
        return b;
    }
    Ref<Fabrik2> fabrik2() {
        Ref<Fabrik2> f;
        EXPECT_EQ(fabrik->als_fabrik2(f), s_ok);
        return f;
    }
};

TEST_F(Bildkette_, PresentReichtDasBildAnDenDesktop) {
    ersatz::praesentation_empfaenger_setzen(empfaenger);
    Ref<Bildkette> kette;
    ASSERT_EQ(fabrik2()->bildkette_anlegen(geraet.get(), 77, beschreibung(), kette), s_ok);
    ASSERT_EQ(kette->puffer_anpassen(0, 3, 2, format_unbekannt, 0), s_ok);
    Ref<Textur> rueck;
    ASSERT_EQ(kette->puffer_holen(0, rueck), s_ok);
    Texturbeschreibung b;
    rueck->beschreibung(b);
    EXPECT_EQ(b.breite, 3u);
    EXPECT_EQ(b.hoehe, 2u);
    EXPECT_EQ(b.format, format_b8g8r8a8_unorm);
    auto z = ziel(rueck.get());
    const float farbe[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    kontext->ziel_leeren(z.get(), farbe);
    ASSERT_EQ(kette->zeigen(0, 0), s_ok);
    EXPECT_EQ(empfangen.fenster, 77u);
    EXPECT_EQ(empfangen.breite, 3u);
    EXPECT_EQ(empfangen.hoehe, 2u);
    ASSERT_EQ(empfangen.bgra.size(), 3u * 2 * 4);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(empfangen.bgra[i * 4 + 0], 0);
        EXPECT_EQ(empfangen.bgra[i * 4 + 1], 128);
        EXPECT_EQ(empfangen.bgra[i * 4 + 2], 255);
    }
    ersatz::praesentation_empfaenger_setzen(nullptr);
}

TEST_F(Bildkette_, RegelnDerBildketteWieDxgi) {
    Ref<Bildkette> kette, zweite;
    // FLIP_DISCARD abschaltbar, FLIP_SEQUENTIAL geht dann.
    ersatz::grafikangebot().flip_verwerfen = false;
    EXPECT_LT(fabrik2()->bildkette_anlegen(geraet.get(), 5, beschreibung(), kette), 0);
    EXPECT_FALSE(kette);
    ASSERT_EQ(fabrik2()->bildkette_anlegen(geraet.get(), 5, beschreibung(tausch_flip_nacheinander), kette), s_ok);
    // Ein Fenster, eine Bildkette.
    EXPECT_EQ(fabrik2()->bildkette_anlegen(geraet.get(), 5, beschreibung(tausch_flip_nacheinander), zweite),
              e_accessdenied);
    // Solange eine Ansicht des Rueckpuffers lebt, scheitert ResizeBuffers.
    Ref<Textur> rueck;
    ASSERT_EQ(kette->puffer_holen(0, rueck), s_ok);
    auto z = ziel(rueck.get());
    EXPECT_EQ(kette->puffer_anpassen(0, 8, 8, format_unbekannt, 0), dxgi_error_invalid_call);
    z = nullptr;
    rueck = nullptr;
    EXPECT_EQ(kette->puffer_anpassen(0, 8, 8, format_unbekannt, 0), s_ok);
    EXPECT_EQ(fabrik->fenster_zuordnen(5, zuordnung_keine_fensteraenderung | zuordnung_kein_alt_enter), s_ok);
    EXPECT_EQ(ersatz::grafikangebot().zuordnung_fenster, 5u);
    EXPECT_EQ(ersatz::grafikangebot().zuordnung_flags, 3u);
    // Nach dem Loslassen ist das Fenster wieder frei.
    kette = nullptr;
    EXPECT_EQ(fabrik2()->bildkette_anlegen(geraet.get(), 5, beschreibung(tausch_flip_nacheinander), zweite), s_ok);
}

TEST_F(Bildkette_, EntferntesGeraetMeldetSichBeimPresent) {
    Ref<Bildkette> kette;
    ASSERT_EQ(fabrik2()->bildkette_anlegen(geraet.get(), 6, beschreibung(), kette), s_ok);
    EXPECT_EQ(geraet->entfernungsgrund(), s_ok);
    ersatz::geraet_entfernen(geraet.get(), dxgi_error_device_removed);
    EXPECT_EQ(kette->zeigen(0, 0), dxgi_error_device_removed);
    EXPECT_EQ(geraet->entfernungsgrund(), dxgi_error_device_removed);
}

}  // namespace

namespace {

// Die Aufnahme legt ihre Texturen auf einem eigenen Faden an, waehrend der Hauptfaden
// zeichnet und zuruecklesst: das Geraet ist fuer mehrere Faeden geschuetzt.
TEST_F(Zeichnen, ZweiFaedenTeilenSichDasGeraet) {
    std::atomic<bool> fertig{false};
    std::atomic<int> angelegt{0};
    std::thread aufnahme([&] {
        std::vector<std::uint8_t> bild(16 * 16 * 4);
        for (int i = 0; i < 40; ++i) {
            std::fill(bild.begin(), bild.end(), std::uint8_t(i));
            Texturbeschreibung b;
            b.breite = b.hoehe = 16;
            b.format = format_b8g8r8a8_unorm;
            b.bindung = bindung_shaderquelle;
            Anfangsdaten a{bild.data(), 16 * 4, 0};
            Ref<Textur> t;
            if (gelungen(geraet->textur_anlegen(b, &a, t))) ++angelegt;
        }
        fertig = true;
    });
    auto t = textur(4, 4, format_r8g8b8a8_unorm);
    auto z = ziel(t.get());
    auto p = ps(Programm::wert_ps);
    int runden = 0;
    while (!fertig || runden < 5) {
        vorbereiten(z.get(), 4, 4);
        kontext->pixelprogramm_setzen(p.get());
        const float wert[4] = {(runden % 200) / 255.0f, 0, 0, 1};
        kontext->unterressource_schreiben(durchgang.get(), 0, nullptr, wert, 0, 0);
        kontext->zeichnen(3, 0);
        auto px = lesen(t.get());
        ASSERT_EQ(px[0], runden % 200);
        ++runden;
    }
    aufnahme.join();
    EXPECT_EQ(angelegt, 40);
}

}  // namespace

namespace {

// Ein Bild der Kette (Leeren, viele Durchgaenge auf wechselnde Ziele, Zeitstempel) wird
// gesammelt und erst abgeschickt, wenn jemand auf ein Ergebnis wartet: so misst die
// Wandzeit je Bild dasselbe wie die GPU-Zeit.
TEST_F(Zeichnen, EinBildWirdInEinemStapelAbgeschickt) {
    Ref<Textur> t[3] = {textur(8, 8, format_r8g8b8a8_unorm), textur(4, 4, format_r32_float),
                        textur(8, 8, format_b8g8r8a8_unorm)};
    Ref<Zielansicht> z[3] = {ziel(t[0].get()), ziel(t[1].get()), ziel(t[2].get())};
    Ref<Abfrage> klammer, anfang, ende;
    ASSERT_EQ(geraet->abfrage_anlegen(abfrage_zeitstempel_unterbrechung, klammer), s_ok);
    ASSERT_EQ(geraet->abfrage_anlegen(abfrage_zeitstempel, anfang), s_ok);
    ASSERT_EQ(geraet->abfrage_anlegen(abfrage_zeitstempel, ende), s_ok);
    auto p = ps(Programm::wert_ps);
    kontext->abschicken();
    ersatz::Geraetezustand vorher, nachher;
    ASSERT_TRUE(ersatz::geraetezustand(geraet.get(), vorher));

    kontext->beginnen(klammer.get());
    kontext->beenden(anfang.get());
    const float null[4] = {0, 0, 0, 0};
    kontext->ziel_leeren(z[1].get(), null);
    for (int i = 0; i < 20; ++i) {
        vorbereiten(z[i % 3].get(), 4, 4);
        kontext->pixelprogramm_setzen(p.get());
        const float wert[4] = {i / 20.0f, 0, 0, 1};
        kontext->unterressource_schreiben(durchgang.get(), 0, nullptr, wert, 0, 0);
        kontext->zeichnen(3, 0);
    }
    kontext->beenden(ende.get());
    kontext->beenden(klammer.get());
    std::uint64_t wert = 0;
    EXPECT_EQ(kontext->daten_holen(ende.get(), &wert, 8, daten_nicht_abschicken), abfrage_nicht_fertig);
    ASSERT_TRUE(ersatz::geraetezustand(geraet.get(), nachher));
    EXPECT_EQ(nachher.abschickungen, vorher.abschickungen);
    while (kontext->daten_holen(ende.get(), &wert, 8, 0) == abfrage_nicht_fertig) {
    }
    ASSERT_TRUE(ersatz::geraetezustand(geraet.get(), nachher));
    EXPECT_EQ(nachher.abschickungen, vorher.abschickungen + 1);
}

}  // namespace
