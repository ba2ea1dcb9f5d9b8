#include "ablauf/ablauf.h"

void Zeitraum::verzoegerung_zaehlen(double ms) {
    // Die erste Probe des Zeitraums setzt Kleinstes und Groesstes.
    if (verzoegerung_anzahl == 0 && verzoegerung_negativ == 0) {
        verzoegerung_min = ms;
        verzoegerung_max = ms;
    }
    if (ms < verzoegerung_min) verzoegerung_min = ms;
    if (ms > verzoegerung_max) verzoegerung_max = ms;
    // Negative Werte (Uhren nicht im Gleichschritt) und Ausreisser ab einer Sekunde (ein
    // haengendes Bild) verzerrten das Mittel; sie zaehlen nur fuer die Grenzen.
    if (ms < 0) {
        ++verzoegerung_negativ;
    } else if (ms < 1000) {
        verzoegerung_summe += ms;
        ++verzoegerung_anzahl;
    }
}
