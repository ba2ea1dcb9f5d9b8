#include "tests/aufsicht/stoerlauf.h"

#include "plattform/system.h"
#include "protokoll/protokoll.h"

bool Stoerlauf::starten(plattform::Fenstergriff omsi_fenster, const Einstellungen& e) {
    nummer_ = ++buch_.lauf;
    Protokoll::zeile("probe: start %d, Schaerfen %.2f", nummer_, static_cast<double>(e.schaerfe));
    return echt_.starten(omsi_fenster, e);
}

bool Stoerlauf::schritt(std::uint32_t warten_ms) {
    takt_.zeit += warten_ms / 1000.0;
    ++schritte_;
    if (buch_.im_schritt) buch_.im_schritt(nummer_, schritte_, takt_.zeit);
    if (buch_.im_ablauf) buch_.im_ablauf(echt_.ablauf, nummer_, schritte_);
    return echt_.schritt(warten_ms);
}

void Stoerlauf::berichten() {
    Protokoll::zeile("probe: bericht");
    echt_.berichten();
}

void Stoerlauf::beenden() {
    Protokoll::zeile("probe: beenden");
    echt_.beenden();
    if (nummer_ == buch_.beenden_haengt_in_lauf) plattform::schlafen(buch_.beenden_haengt_ms);
}

void Stoerlauf::einstellungen_geben(const Einstellungen& e) {
    echt_.einstellungen_geben(e);
    Protokoll::zeile("probe: Ablauf hat Schaerfen %.2f, neu zeichnen %s",
                     static_cast<double>(echt_.ablauf.einstellungen.schaerfe),
                     echt_.ablauf.neu_zeichnen ? "ja" : "nein");
}
