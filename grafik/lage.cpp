// Platzhalter, bis der Lagedurchgang gebaut ist.
#include "grafik/ueberlagerung.h"

LageErgebnis Ueberlagerung::lage_nachfuehren(plattform::Fenstergriff, const plattform::Rechteck&, bool) {
    return {};
}
