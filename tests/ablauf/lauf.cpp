#include "tests/ablauf/lauf.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "plattform/ersatz/angebot.h"
#include "plattform/ersatz/aufnahme/stand.h"
#include "plattform/ersatz/desktop/bedienung.h"
#include "plattform/ersatz/gpu/grafikangebot.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/fenster_malen.h"
#include "selbsttest/probebild.h"

using namespace plattform;

namespace lauf {
namespace {

std::atomic<std::uint32_t> markierung{0};

std::intptr_t testomsi(Fenstergriff f, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    if (n != nachricht::malen) return probebild_fensterfunktion(f, n, w, l);
    Ref<Zeichenflaeche> dc;
    if (!gelungen(malen_beginnen(f, dc))) return 0;
    Rechteck k;
    klientrechteck(f, k);
    const std::int32_t b = std::max(k.breite(), 1), h = std::max(k.hoehe(), 1);
    Ref<Speicherbild> bild;
    if (gelungen(speicherbild_anlegen(*dc, b, h, bild))) {
        probebild_malen(*bild, k.breite(), k.hoehe());
        const std::uint32_t m = markierung.load();
        bild->rechteck_fuellen({0, h - 4, 4, h},
                               farbe(static_cast<std::uint8_t>(m * 37), static_cast<std::uint8_t>(m * 91), 7));
        dc->uebertragen(0, 0, b, h, *bild, 0, 0, blt_kopieren);
    }
    return 0;
}

Rechteck aussen_zu(const Rechteck& klient, bool ueberlappt) {
    Rechteck r = klient;
    if (ueberlappt) aussenrechteck_berechnen(r, stil::ueberlappt, 0);
    return r;
}

}  // namespace

void zuruecksetzen() {
    ersatz::stoerungen_aufheben();
    ersatz::angebot_zuruecksetzen();
    ersatz::aufnahmestand_zuruecksetzen();
    ersatz::desktop_zuruecksetzen();
    ersatz::grafikangebot().flip_verwerfen = true;
    ersatz::grafikangebot().dxgigeraet1 = true;
    ersatz::grafikangebot().zeitstempel_unterbrochen = false;
}

Fenstergriff omsi_anlegen(const Rechteck& klient, bool ueberlappt) {
    klasse_anmelden({u"KranichTestOmsi", testomsi, 0, true});
    const Rechteck r = aussen_zu(klient, ueberlappt);
    Fensteranlage a;
    a.klasse = u"KranichTestOmsi";
    a.titel = u"Test-OMSI";
    a.stil = (ueberlappt ? stil::ueberlappt : stil::aufklapp) | stil::sichtbar;
    a.x = r.links;
    a.y = r.oben;
    a.breite = r.breite();
    a.hoehe = r.hoehe();
    Fenstergriff f = 0;
    fenster_anlegen(a, f);
    EXPECT_NE(f, 0u);
    // Gleich malen: sonst naehme die Aufnahme als erstes Bild ein ungemaltes Fenster.
    fenster_auffrischen(f);
    return f;
}

void markierung_wechseln(Fenstergriff fenster) {
    ++markierung;
    neu_malen_lassen(fenster, false);
}

void klient_setzen(Fenstergriff fenster, const Rechteck& klient) {
    const Rechteck r = aussen_zu(klient, (fenster_stil(fenster) & stil::titel) != 0);
    EXPECT_TRUE(fenster_setzen(fenster, 0, r.links, r.oben, r.breite(), r.hoehe(),
                               lage::ohne_reihenfolge | lage::ohne_aktivieren));
}

Einstellungen pruefbild_einstellungen() {
    Einstellungen e;
    e.an = 1;
    e.pruefbild = 1;
    return e;
}

bool laufen_fuer(Ablauf& a, double dauer) {
    const double ende = sekunden() + dauer;
    while (sekunden() < ende)
        if (!a.schritt(8)) return false;
    return true;
}

Schirm schirm(const Rechteck& bereich) {
    return {bereich, ersatz::schirmbild(bereich)};
}

int fenster_der_klasse(const char* klasse) {
    struct Suche {
        const char* klasse;
        int anzahl = 0;
    } suche{klasse};
    fenster_aufzaehlen(
        [](Fenstergriff f, void* k) {
            auto* s = static_cast<Suche*>(k);
            char name[64] = {};
            klassenname(f, name, sizeof name);
            if (std::strcmp(name, s->klasse) == 0) ++s->anzahl;
            return true;
        },
        &suche);
    return suche.anzahl;
}

}  // namespace lauf
