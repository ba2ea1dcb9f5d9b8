// Die Ueberwachung eines OMSI-Prozesses: Fenster abwarten, Laeufe starten, beobachten,
// aufraeumen und neu starten.
//
// Das Spiel ist ein fremder Prozess. Die Ueberwachung kennt es nur ueber seine Prozess-ID
// (die Fenstersuche) und seinen Prozessgriff (sein Ende); sie greift nie in seinen Speicher.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "einstellungen/einstellungen.h"
#include "plattform/fenster.h"
#include "start/endcodes.h"
#include "start/omsi.h"

// Was die Ueberwachung von einem Lauf der Bildverbesserung braucht. Im Programm ist das ein
// Ablauf; Tests setzen Laeufe mit gezielten Fehlern ein.
class Lauf {
public:
    virtual ~Lauf() = default;
    // false: fehler() und code() sagen warum.
    virtual bool starten(plattform::Fenstergriff omsi_fenster, const Einstellungen& e) = 0;
    // Ein Durchgang; false: der Lauf ist von selbst zu Ende, ende() sagt warum.
    virtual bool schritt(std::uint32_t warten_ms) = 0;
    virtual void berichten() = 0;
    virtual void beenden() = 0;
    // Neue Einstellungen zwischen zwei Schritten; das letzte Bild wird damit neu gezeigt.
    virtual void einstellungen_geben(const Einstellungen& e) = 0;
    virtual std::string fehler() const = 0;
    virtual std::uint32_t code() const = 0;
    virtual std::string ende() const = 0;
};

// Uhr und Schlaf der Ueberwachung. Im Programm die eine Uhr und echtes Schlafen; Tests lassen
// die Zeit so schnell laufen, wie sie wollen, und sehen jedes Warten.
class Takt {
public:
    virtual ~Takt() = default;
    virtual double jetzt() = 0;  // Sekunden
    virtual void schlafen(std::uint32_t millisekunden) = 0;
};

struct Aufsichtsteile {
    Takt& takt;
    std::function<std::unique_ptr<Lauf>()> lauf_bauen;
};

// Die Ueberwachung mit Ablauf, Uhr und echtem Schlafen; das Ergebnis ist der Exit-Code.
int aufsicht_fuehren(std::uint32_t omsi_pid, Prozessgriffe& griffe, Einstellungswache& wache);
int aufsicht_fuehren(std::uint32_t omsi_pid, Prozessgriffe& griffe, Einstellungswache& wache,
                     Aufsichtsteile& teile);
