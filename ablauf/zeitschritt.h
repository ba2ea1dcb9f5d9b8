// Der Zeitschritt, mit dem die Kette ihre Belichtung nachfuehrt.
#pragma once

// Abstand zum letzten Rechnen; nach einer Pause (ueber eine halbe Sekunde), vor dem ersten Mal
// und bei einer Uhr, die rueckwaerts liefe, ein Sechzigstel, damit die Belichtung nicht springt.
inline double zeitschritt(double letzter, double jetzt) {
    const double abstand = jetzt - letzter;
    return letzter > 0 && abstand >= 0 && abstand <= 0.5 ? abstand : 0.016;
}
