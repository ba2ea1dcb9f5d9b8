// Gemeinsames der Grafiktests beider Plattformen: ein Geraet mit Kontext, Texturen anlegen
// und zuruecklesen, Halbgenauigkeit umrechnen, und die Probeprogramme der Zeichenregeln
// (zeichnen_probe.hlsl, ueber kranich_gpu_probe in tests/plattform/CMakeLists.txt).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plattform/gpu.h"

namespace gpu_probe {

float halb_zu_float(std::uint16_t h);
// Bytes je Punkt der Formate der Effektkette.
std::uint32_t punktgroesse(std::uint32_t format);

// Kopiert die Textur in eine Bereitstellungstextur und liest sie Zeile fuer Zeile, dicht gepackt;
// leer (und der Test scheitert), wenn das nicht geht.
std::vector<std::uint8_t> textur_lesen(plattform::Grafikgeraet& geraet, plattform::Grafikkontext& kontext,
                                       plattform::Textur& textur);

// Die Punkte einer B8G8R8A8-Textur als 0x00RRGGBB, Zeilen von oben.
struct Punkte {
    std::uint32_t breite = 0, hoehe = 0;
    std::vector<std::uint32_t> werte;
    std::uint32_t bei(std::int32_t x, std::int32_t y) const {
        return werte[static_cast<std::size_t>(y) * breite + static_cast<std::size_t>(x)];
    }
};
Punkte punkte_lesen(plattform::Grafikgeraet& geraet, plattform::Grafikkontext& kontext, plattform::Textur& textur);

// Geraet auf dem ersten Adapter mit den Stufen 11_1 bis 10_0; kennt die Laufzeit 11_1 nicht
// (E_INVALIDARG), mit den uebrigen drei, wie das Programm.
class Geraetetest : public ::testing::Test {
protected:
    void SetUp() override;
    // Laesst alle Objekte los, etwa bevor ein Test die Meldungen der Pruefschichten zaehlt.
    virtual void freigeben();

    plattform::Ref<plattform::Textur> textur(
        std::uint32_t b, std::uint32_t h, std::uint32_t format, const void* daten = nullptr,
        std::uint32_t zeilenabstand = 0,
        std::uint32_t bindung = plattform::bindung_renderziel | plattform::bindung_shaderquelle,
        std::uint32_t nutzung = plattform::nutzung_standard);
    plattform::Ref<plattform::Zielansicht> ziel(plattform::Textur* t);
    plattform::Ref<plattform::Quellansicht> quelle(plattform::Textur* t);
    // Kopiert die Textur in eine Bereitstellungstextur und liest sie Zeile fuer Zeile, dicht gepackt.
    std::vector<std::uint8_t> lesen(plattform::Textur* t);

    plattform::Ref<plattform::Fabrik> fabrik;
    plattform::Ref<plattform::Adapter> adapter;
    plattform::Ref<plattform::Grafikgeraet> geraet;
    plattform::Ref<plattform::Grafikkontext> kontext;
    std::uint32_t stufe = 0;
};

enum class Programm { voll_vs, gegen_vs, uv_ps, wert_ps, abtasten_ps };
// Windows: der HLSL-Text fuer D3DCompile; Ersatz: das beim Bauen uebersetzte SPIR-V.
plattform::Shaderquelle probequelle(Programm p);

// Dazu der Durchgangspuffer b1 und die Probeprogramme, fuer Vollbild-Durchgaenge.
class Zeichentest : public Geraetetest {
protected:
    void SetUp() override;
    void freigeben() override;

    plattform::Programmcode code(const plattform::Shaderquelle& q);
    plattform::Ref<plattform::Vertexprogramm> vs(Programm p);
    plattform::Ref<plattform::Pixelprogramm> ps(Programm p);
    plattform::Ref<plattform::Pixelprogramm> ps(const plattform::Shaderquelle& q);
    // Zustand fuer Vollbild-Durchgaenge: Topologie, Vertexprogramm, b1, Ziel, Sichtbereich.
    void vorbereiten(plattform::Zielansicht* z, float breite, float hoehe, Programm vs_art = Programm::voll_vs);
    void sichtbereich(float x, float breite, float hoehe);
    // Schreibt g_wechsel im Durchgangspuffer.
    void wechsel(float a, float b, float c, float d);

    plattform::Ref<plattform::Puffer> durchgang;  // b1, 16 Bytes
    plattform::Ref<plattform::Vertexprogramm> vertex;
};

}  // namespace gpu_probe
