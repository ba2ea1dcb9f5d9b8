// Die Ueberwachung mit echten Ablaeufen auf dem Ersatz (Desktop, Aufnahme, Vulkan): Fehler beim
// Start, im Lauf und beim Aufraeumen, wie sie das Programm trifft.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plattform/ersatz/gpu/grafikangebot.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/fenster.h"
#include "plattform/gpu.h"
#include "protokoll/fehlertext.h"
#include "tests/aufsicht/szene.h"
#include "tests/grundlagen/kindlauf.h"

namespace {

using Zeilen = std::vector<std::string>;

// Die Zeilen, die mit einem dieser Anfaenge beginnen, in ihrer Reihenfolge: die Zeilen des Ablaufs
// selbst (Grafikkarte, Berichte) haengen von der Maschine ab.
Zeilen nur(const Zeilen& z, const std::vector<std::string>& anfaenge) {
    Zeilen aus;
    for (const auto& zeile : z)
        for (const auto& a : anfaenge)
            if (zeile.rfind(a, 0) == 0) {
                aus.push_back(zeile);
                break;
            }
    return aus;
}

const std::vector<std::string> aufsichtszeilen = {"probe: start", "probe: beenden", "probe: Ablauf", "Ende:",
                                                  "Aufnahme vorbei:", "Start fehlgeschlagen:", "Aufraeumen",
                                                  "Einstellungen:", "Zu viele"};

}  // namespace

TEST(EchterAblauf, StartScheitertMitSeinemCode) {
    struct Fall {
        const char* aufruf;
        int code;
        std::string anfang;
    };
    const Fall faelle[] = {{"D3D11CreateDevice", 3, "Start fehlgeschlagen: Direct3D 11 laesst sich auf "},
                           {"CreateForWindow", 4, "Start fehlgeschlagen: Fenster nicht aufnehmbar: "}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.aufruf);
        const std::string o = frischer_ordner("echt-start");
        const auto e = im_kind([&] {
            Szene s(o);
            s.echte_ablaeufe = true;
            spielfenster_anlegen(s.spiel.kennung());
            plattform::ersatz::stoerung_setzen(f.aufruf, plattform::e_outofmemory, -1);
            return s.fuehren();
        });
        EXPECT_EQ(e.code, f.code);
        const Zeilen z = nur(e.zeilen(), aufsichtszeilen);
        ASSERT_EQ(z.size(), 3u) << e.ausgabe;
        EXPECT_EQ(z[0], "probe: start 1, Schaerfen 0.35");
        EXPECT_EQ(z[1].rfind(f.anfang, 0), 0u) << z[1];
        EXPECT_NE(z[1].find(fehlertext(plattform::e_outofmemory)), std::string::npos) << z[1];
        EXPECT_EQ(z[2], "probe: beenden");
    }
}

TEST(EchterAblauf, NeustartsEinstellungenUndSpielende) {
    // Lauf 1 verliert die Grafikkarte, Lauf 2 bekommt neue Einstellungen und verliert dann sein
    // Fenster, Lauf 3 endet mit dem Spiel.
    const std::string o = frischer_ordner("echt-neustarts");
    const auto e = im_kind([&] {
        Szene s(o);
        s.echte_ablaeufe = true;
        plattform::Fenstergriff f = spielfenster_anlegen(s.spiel.kennung());
        s.buch.im_ablauf = [&](Ablauf& a, int lauf, int schritt) {
            if (lauf == 1 && schritt == 40) {
                plattform::ersatz::geraet_entfernen(a.geraet.geraet.get(), plattform::dxgi_error_device_hung);
                a.neu_zeichnen = true;
            }
            if (lauf == 2 && schritt == 40) einstellungen_schreiben(s.datei, "bild_an=1\nbild_schaerfe=60\n");
            if (lauf == 2 && schritt == 200) plattform::fenster_zerstoeren(f);
            if (lauf == 3 && schritt == 40) s.spiel.beenden();
        };
        int schlaefe = 0;
        s.takt.beim_schlafen = [&](std::uint32_t ms) {
            if (ms == 500 && ++schlaefe == 2) f = spielfenster_anlegen(s.spiel.kennung());
        };
        return s.fuehren();
    });
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(nur(e.zeilen(), aufsichtszeilen),
              (Zeilen{"probe: start 1, Schaerfen 0.35", "probe: beenden",
                      "Aufnahme vorbei: Grafikkarte zurueckgesetzt: " + fehlertext(plattform::dxgi_error_device_hung),
                      "probe: start 2, Schaerfen 0.35",
                      "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 60 %",
                      "probe: Ablauf hat Schaerfen 0.60, neu zeichnen ja", "probe: beenden",
                      "Aufnahme vorbei: OMSI-Fenster geschlossen", "probe: start 3, Schaerfen 0.60",
                      "probe: beenden", "Ende: OMSI beendet."}))
        << e.ausgabe;
    // Jeder Lauf schreibt am Ende seinen Bericht.
    const Zeilen z = e.zeilen();
    EXPECT_EQ(std::count(z.begin(), z.end(), "probe: bericht"), 3) << e.ausgabe;
}

TEST(EchterAblauf, HaengendesAufraeumenVorDemNeustartGibt8) {
    const std::string o = frischer_ordner("echt-notausgang");
    const auto e = im_kind([&] {
        Szene s(o);
        s.echte_ablaeufe = true;
        const plattform::Fenstergriff f = spielfenster_anlegen(s.spiel.kennung());
        s.buch.im_ablauf = [&](Ablauf&, int, int schritt) {
            if (schritt == 40) plattform::fenster_zerstoeren(f);
        };
        s.buch.beenden_haengt_in_lauf = 1;
        s.buch.beenden_haengt_ms = 5000;
        return s.fuehren();
    });
    EXPECT_EQ(e.code, 8);
    EXPECT_EQ(nur(e.zeilen(), aufsichtszeilen),
              (Zeilen{"probe: start 1, Schaerfen 0.35", "probe: beenden", "Aufraeumen haengt - Notausgang."}))
        << e.ausgabe;
}
