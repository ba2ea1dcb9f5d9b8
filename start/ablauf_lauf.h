// Der Ablauf als Lauf der Ueberwachung.
#pragma once

#include "ablauf/ablauf.h"
#include "start/aufsicht.h"

class Ablauflauf final : public Lauf {
public:
    bool starten(plattform::Fenstergriff omsi_fenster, const Einstellungen& e) override {
        return ablauf.starten(omsi_fenster, e);
    }
    bool schritt(std::uint32_t warten_ms) override { return ablauf.schritt(warten_ms); }
    void berichten() override { ablauf.berichten(); }
    void beenden() override { ablauf.beenden(); }
    void einstellungen_geben(const Einstellungen& e) override {
        ablauf.einstellungen = e;
        ablauf.neu_zeichnen = true;
    }
    std::string fehler() const override { return ablauf.fehler; }
    std::uint32_t code() const override { return ablauf.code; }
    std::string ende() const override { return ablauf.ende; }

    Ablauf ablauf;
};
