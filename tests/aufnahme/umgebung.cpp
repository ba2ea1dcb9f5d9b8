#include "tests/aufnahme/umgebung.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>

#include "plattform/ersatz/angebot.h"
#include "plattform/ersatz/aufnahme/stand.h"
#include "plattform/ersatz/desktop/bedienung.h"
#include "plattform/ersatz/gpu/grafikangebot.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/fenster_malen.h"
#include "plattform/system.h"

using namespace plattform;

namespace pruef {
namespace {

std::mutex farbsperre;
std::map<Fenstergriff, std::uint32_t> farben;

std::intptr_t testfunktion(Fenstergriff f, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    if (n == nachricht::malen) {
        std::uint32_t rgb = 0;
        {
            std::lock_guard<std::mutex> g(farbsperre);
            rgb = farben[f];
        }
        Ref<Zeichenflaeche> flaeche;
        Rechteck k;
        if (gelungen(malen_beginnen(f, flaeche)) && klientrechteck(f, k))
            flaeche->rechteck_fuellen(k, farbe(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
        return 0;
    }
    return fenster_standard(f, n, w, l);
}

}  // namespace

Grafik& grafik() {
    static Grafik g = [] {
        Grafik neu;
        Ref<Fabrik> fabrik;
        Ref<Adapter> adapter;
        std::uint32_t stufe = 0;
        const std::uint32_t stufen[] = {stufe_11_0};
        if (!gelungen(fabrik_anlegen(fabrik)) || !gelungen(fabrik->als_fabrik2(neu.fabrik)) ||
            !gelungen(fabrik->adapter_aufzaehlen(0, adapter)) ||
            !gelungen(geraet_anlegen(adapter.get(), anlegen_bgra, stufen, 1, neu.geraet, stufe, neu.kontext)))
            ADD_FAILURE() << "kein Ersatz-Geraet";
        return neu;
    }();
    return g;
}

void alles_zuruecksetzen() {
    ersatz::stoerungen_aufheben();
    ersatz::angebot_zuruecksetzen();
    ersatz::aufnahmestand_zuruecksetzen();
    ersatz::desktop_zuruecksetzen();
    ersatz::grafikangebot().flip_verwerfen = true;
    ersatz::grafikangebot().dxgigeraet1 = true;
    std::lock_guard<std::mutex> g(farbsperre);
    farben.clear();
}

Fenstergriff testfenster(const Rechteck& aussen, bool ueberlappt, std::uint32_t rgb) {
    Fensterklasse klasse;
    klasse.name = u"KranichTestFenster";
    klasse.funktion = testfunktion;
    klasse_anmelden(klasse);
    Fensteranlage a;
    a.klasse = klasse.name;
    a.titel = u"Test";
    a.stil = (ueberlappt ? stil::ueberlappt : stil::aufklapp) | stil::sichtbar;
    a.x = aussen.links;
    a.y = aussen.oben;
    a.breite = aussen.breite();
    a.hoehe = aussen.hoehe();
    Fenstergriff f = 0;
    fenster_anlegen(a, f);
    EXPECT_NE(f, 0u);
    farbe_setzen(f, rgb);
    return f;
}

void farbe_setzen(Fenstergriff fenster, std::uint32_t rgb) {
    {
        std::lock_guard<std::mutex> g(farbsperre);
        farben[fenster] = rgb;
    }
    neu_malen_lassen(fenster, false);
    nachrichten_pumpen();
}

void nachrichten_pumpen() {
    Nachricht n;
    while (nachricht_holen(n)) {
        nachricht_uebersetzen(n);
        nachricht_verteilen(n);
    }
}

Punkte textur_lesen(Textur& textur) {
    Texturbeschreibung b;
    textur.beschreibung(b);
    Texturbeschreibung s = b;
    s.nutzung = nutzung_bereitstellung;
    s.bindung = 0;
    s.cpu_zugriff = cpu_lesen;
    s.sonstiges = 0;
    Punkte p;
    Ref<Textur> lesbar;
    if (!gelungen(grafik().geraet->textur_anlegen(s, nullptr, lesbar))) {
        ADD_FAILURE() << "keine Bereitstellungstextur";
        return p;
    }
    grafik().kontext->ressource_kopieren(lesbar.get(), &textur);
    Abbildung a;
    if (!gelungen(grafik().kontext->abbilden(lesbar.get(), 0, abbilden_lesen, 0, a))) {
        ADD_FAILURE() << "Textur nicht lesbar";
        return p;
    }
    p.breite = b.breite;
    p.hoehe = b.hoehe;
    p.werte.resize(static_cast<size_t>(b.breite) * b.hoehe);
    for (std::uint32_t y = 0; y < b.hoehe; ++y) {
        const auto* zeile = static_cast<const std::uint8_t*>(a.daten) + static_cast<size_t>(y) * a.zeilenabstand;
        for (std::uint32_t x = 0; x < b.breite; ++x) {
            std::uint32_t w;
            std::memcpy(&w, zeile + 4 * x, 4);
            p.werte[y * b.breite + x] = w & 0x00FFFFFFu;
        }
    }
    grafik().kontext->abbildung_loesen(lesbar.get(), 0);
    return p;
}

}  // namespace pruef
