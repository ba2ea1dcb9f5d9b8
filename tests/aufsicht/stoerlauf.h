// Ein echter Ablauf auf dem Ersatz, mit gezielten Fehlern des Drehbuchs: vor jedem Schritt darf
// die Szene in den Ablauf greifen (etwa die Grafikkarte entfernen), und sein Beenden kann haengen.
#pragma once

#include "start/ablauf_lauf.h"
#include "tests/aufsicht/szene.h"

class Stoerlauf : public Lauf {
public:
    Stoerlauf(Szenentakt& takt, Drehbuch& buch) : takt_(takt), buch_(buch) {}
    bool starten(plattform::Fenstergriff omsi_fenster, const Einstellungen& e) override;
    bool schritt(std::uint32_t warten_ms) override;
    void berichten() override;
    void beenden() override;
    void einstellungen_geben(const Einstellungen& e) override;
    std::string fehler() const override { return echt_.fehler(); }
    std::uint32_t code() const override { return echt_.code(); }
    std::string ende() const override { return echt_.ende(); }

private:
    Ablauflauf echt_;
    Szenentakt& takt_;
    Drehbuch& buch_;
    int nummer_ = 0;
    int schritte_ = 0;
};
