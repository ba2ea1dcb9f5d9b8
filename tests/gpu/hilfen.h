// Gemeinsames der Tests der Ersatz-Grafikkarte: der Zeichentest beider Plattformen, dazu
// Stoerungen und Angebot zurueckgesetzt, die Meldungen der Pruefschichten gezaehlt, und das
// Programm mit discard, das nur der Ersatz pruefen kann.
#pragma once

#include "plattform/ersatz/gpu/grafikangebot.h"
#include "plattform/ersatz/stoerung.h"
#include "tests/plattform/gpu_hilfen.h"

namespace probe {

using gpu_probe::Programm;

// Geraet auf dem ersten Adapter; scheitert der Test bei jeder Meldung der Pruefschichten.
class Gpu : public gpu_probe::Zeichentest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Wie wert_ps; ein negatives w verwirft den Punkt (verwerfen_probe.hlsl).
    plattform::Ref<plattform::Pixelprogramm> verwerfen_ps();

    int meldungen_vorher = 0;
};

}  // namespace probe
