// Gemeinsames der Tests der Ersatz-Grafikkarte: ein Geraet mit Kontext, Probeprogramme,
// Texturen anlegen und zuruecklesen, Halbgenauigkeit umrechnen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plattform/ersatz/gpu/grafikangebot.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/gpu.h"

namespace probe {

enum class Programm { voll_vs, gegen_vs, uv_ps, wert_ps, abtasten_ps };
plattform::Programmcode code(Programm p);

float halb_zu_float(std::uint16_t h);

// Geraet auf dem ersten Adapter; scheitert der Test bei jeder Meldung der Pruefschichten.
class Gpu : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    plattform::Ref<plattform::Textur> textur(std::uint32_t b, std::uint32_t h, std::uint32_t format,
                                             const void* daten = nullptr, std::uint32_t zeilenabstand = 0);
    plattform::Ref<plattform::Zielansicht> ziel(plattform::Textur* t);
    plattform::Ref<plattform::Quellansicht> quelle(plattform::Textur* t);
    plattform::Ref<plattform::Vertexprogramm> vs(Programm p);
    plattform::Ref<plattform::Pixelprogramm> ps(Programm p);
    // Kopiert die Textur in eine Bereitstellungstextur und liest sie Zeile fuer Zeile.
    std::vector<std::uint8_t> lesen(plattform::Textur* t);
    // Setzt den Zustand fuer einen Vollbild-Durchgang (Topologie, VS, Sichtbereich, Ziel).
    void durchgang_vorbereiten(plattform::Zielansicht* z, float breite, float hoehe, Programm vs_art = Programm::voll_vs);

    plattform::Ref<plattform::Fabrik> fabrik;
    plattform::Ref<plattform::Adapter> adapter;
    plattform::Ref<plattform::Grafikgeraet> geraet;
    plattform::Ref<plattform::Grafikkontext> kontext;
    plattform::Ref<plattform::Puffer> durchgang;  // b1, 16 Bytes
    std::uint32_t stufe = 0;
    int meldungen_vorher = 0;
};

}  // namespace probe
