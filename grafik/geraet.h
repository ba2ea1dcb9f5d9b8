// Das eine Direct3D-11-Geraet, das Aufnahme, Effektkette und Ueberlagerung teilen,
// angelegt auf der Grafikkarte, die den Bildschirm des OMSI-Fensters treibt.
#pragma once

#include <cstdint>
#include <string>

#include "plattform/gpu.h"

struct Geraet {
    // Felder in dieser Reihenfolge: zerstoert wird rueckwaerts (Name, Fabrik, Kontext, Geraet).
    plattform::Ref<plattform::Grafikgeraet> geraet;
    plattform::Ref<plattform::Grafikkontext> kontext;
    plattform::Ref<plattform::Fabrik2> fabrik;  // fuer die Bildkette der Ueberlagerung
    std::uint32_t stufe = 0;                    // D3D_FEATURE_LEVEL; 0 bis zum Anlegen
    std::string name;                           // Beschreibung des Adapters, UTF-8
    bool nur_software = false;                  // Adapter mit DXGI_ADAPTER_FLAG_SOFTWARE
    bool am_omsi_bildschirm = false;            // Adapter hat einen Ausgang auf 'monitor'

    // Waehlt den Adapter mit einem Ausgang auf 'monitor' (sonst Adapter 0) und legt das
    // Geraet an. Unter DXVK scheitert es, wenn 'monitor' oder ein anderer Bildschirm 0 Hz meldet (DXVK stuerzte beim Aufzaehlen seiner Ausgaenge ab). false: 'fehler' enthaelt den Grund; sonst bleibt 'fehler' unberuehrt.
    bool anlegen(plattform::Monitorgriff monitor, std::string& fehler);
};

// "11.1", "11.0", "10.1", "10.0" und so fort, fuer die Zeile der Grafikkarte.
std::string stufe_text(std::uint32_t stufe);
