// GPU-Zeit der Effektkette: ein Ring von vier Messungen, damit die Ergebnisse bis zu vier
// Bilder spaet abgeholt werden koennen, ohne dass die CPU auf die GPU wartet. Die Schleife
// braucht zwei Zeilen dafuer (beginnen vor, beenden nach der Kette); abgeholt wird vorher.
#pragma once

#include <cstdint>

#include "plattform/gpu.h"

// Eine Messung: Unterbrechungsabfrage, Zeitstempel davor und danach.
struct Zeitmessung {
    plattform::Ref<plattform::Abfrage> unterbrechung;
    plattform::Ref<plattform::Abfrage> anfang;
    plattform::Ref<plattform::Abfrage> ende;
    bool offen = false;  // gemessen, Ergebnis noch nicht abgeholt

    bool vollstaendig() const { return unterbrechung && anfang && ende; }
};

// Die abgeholten Zeiten eines Berichtszeitraums.
struct Grafikzeiten {
    double summe = 0;    // ms
    double hoechst = 0;  // ms
    std::int32_t anzahl = 0;
    void hinzufuegen(double ms);
};

// Eine Messung in ms aus den drei Abfrageergebnissen; false, wenn sie nicht zaehlt (die Uhr der
// GPU sprang, keine Frequenz, Ende vor dem Anfang).
bool grafikzeit_berechnen(const plattform::Zeitstempelunterbrechung& u, std::uint64_t anfang, std::uint64_t ende,
                          double& ms);

class Zeitring {
public:
    static constexpr int groesse = 4;

    // Legt je Platz die drei Abfragen an; was scheitert, fehlt, und dieser Platz misst nie.
    void anlegen(plattform::Grafikgeraet& geraet);
    // Ist der Platz, den die naechste Messung nimmt, noch nicht abgeholt?
    bool naechster_offen() const { return plaetze[naechster].offen; }
    void beginnen(plattform::Grafikkontext& kontext);
    void beenden(plattform::Grafikkontext& kontext);
    // Holt fertige Ergebnisse; mit 'warten' so lange, bis jede offene Messung fertig ist
    // (oder die Abfrage scheitert).
    void abholen(plattform::Grafikkontext& kontext, bool warten, Grafikzeiten& zeiten);

    Zeitmessung plaetze[groesse];
    std::int32_t naechster = 0;
};
