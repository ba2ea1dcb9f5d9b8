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

Punkte textur_lesen(Textur& textur) { return gpu_probe::punkte_lesen(*grafik().geraet, *grafik().kontext, textur); }

}  // namespace pruef
