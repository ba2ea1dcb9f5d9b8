// Die Effekte am Schirm: jeder Effekt einzeln ueber den laufenden Ablauf geschaltet und gegen
// ein Bild mit allem aus verglichen, wo er wirken muss und wo er das Bild in Ruhe lassen muss.
#pragma once

#include "ablauf/ablauf.h"
#include "einstellungen/einstellungen.h"
#include "plattform/fenster.h"
#include "selbsttest/probelauf.h"

struct Effektpruefung {
    Ablauf& ablauf;
    plattform::Fenstergriff quelle;  // Klientbereich 800 x 450 mit dem Probebild, Pruefbild an
    Einstellungen& einstellungen;    // die Einstellungen des Tests; bleiben danach, wie zuletzt gesetzt
    Uebergabe uebergeben = einstellungen_uebergeben;
};

void effekte_pruefen(Effektpruefung& p);
