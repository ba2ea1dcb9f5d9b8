// Was die Ersatz-Grafikkarte anbietet und Tests einstellen koennen: Adapter mit ihren
// Ausgaengen (Bildschirmen), die bekannten Stufen und Tauscharten, die optionalen
// Schnittstellen; dazu, was die Aufrufe hinterlassen (fuer Pruefungen in Tests).
//
// Hinter jedem Adapter steht eine Vulkan-Karte (hier Mesas lavapipe). Ohne Einstellung
// gibt es einen Adapter, die erste Vulkan-Karte, mit einem Ausgang auf Bildschirm 1
// (dem Hauptbildschirm des Ersatz-Desktops).
//
// Gezielte Fehler (ersatz::stoerung_setzen) unter diesen Namen: CreateDXGIFactory1,
// QueryInterface(IDXGIFactory2), EnumAdapters1, GetDesc1, EnumOutputs, GetDesc,
// D3D11CreateDevice, QueryInterface(ID3D10Multithread), QueryInterface(IDXGIDevice1),
// GetDeviceRemovedReason, CreateTexture2D, CreateBuffer, CreateRenderTargetView,
// CreateShaderResourceView, CreateSamplerState, CreateVertexShader, CreatePixelShader,
// CreateQuery, Map, CreateSwapChainForHwnd, ResizeBuffers, GetBuffer, Present,
// MakeWindowAssociation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plattform/gpu.h"

namespace plattform::ersatz {

struct Ersatzausgabe {
    Monitorgriff monitor = 1;
    Breittext name = u"\\\\.\\DISPLAY1";
    bool lesbar = true;  // false: GetDesc scheitert mit e_fail
};

struct Ersatzadapter {
    Breittext beschreibung;
    std::uint32_t flags = 0;                  // DXGI_ADAPTER_FLAG
    bool lesbar = true;                       // false: GetDesc1 scheitert mit e_fail
    std::vector<Ersatzausgabe> ausgaben;
    std::uint32_t hoechste_stufe = stufe_11_1;  // darueber scheitert D3D11CreateDevice
    std::uint32_t vulkan_karte = 0;           // Nummer der Vulkan-Karte, die ihn traegt
};

struct Grafikangebot {
    std::vector<Ersatzadapter> adapter;  // in der Reihenfolge von EnumAdapters1
    bool stufe_11_1_bekannt = true;      // false: eine Liste mit 11.1 gibt e_invalidarg
    bool flip_verwerfen = true;          // false: FLIP_DISCARD gibt dxgi_error_invalid_call
    bool fabrik2 = true;                 // IDXGIFactory2 vorhanden
    bool mehrfadenschutz = true;         // ID3D10Multithread vorhanden
    bool dxgigeraet1 = true;             // IDXGIDevice1 vorhanden
    bool dxvk = false;                   // die Fabrik gibt sich als DXVKs aus
    // Was shader_uebersetzen bei Erfolg als Meldung mitgibt, wie die Warnungen von D3DCompile
    // (der Ersatz selbst uebersetzt nichts und hat keine).
    std::string uebersetzer_meldung;
    bool zeitstempel_unterbrochen = false;  // GetData der Unterbrechungsabfrage meldet Disjoint

    // Spuren der Aufrufe.
    std::vector<std::vector<std::uint32_t>> anlegeversuche;  // Stufenliste je D3D11CreateDevice
    std::vector<std::uint32_t> anlegeflags;                  // Flags je D3D11CreateDevice
    Fenstergriff zuordnung_fenster = 0;                      // letztes MakeWindowAssociation
    std::uint32_t zuordnung_flags = 0;
};

// Beim ersten Aufruf mit der Vorgabe gefuellt.
Grafikangebot& grafikangebot();
void grafikangebot_zuruecksetzen();

// Beschreibung der Vulkan-Karte 'karte' als Adapter (Name, Softwareflag bei einer
// CPU-Karte, ein Ausgang auf Bildschirm 1); leer, wenn es sie nicht gibt.
bool vulkan_adapter(std::uint32_t karte, Ersatzadapter& adapter);

// Was ein Geraet eingestellt bekam.
struct Geraetezustand {
    bool mehrfadenschutz = false;
    std::uint32_t bildlatenz = 3;
    std::uint32_t stufe = 0;
    std::uint32_t flags = 0;
    Breittext adapter;
    std::uint64_t abschickungen = 0;  // vkQueueSubmit bisher: Arbeit wird gesammelt, nicht je Draw geschickt
};
bool geraetezustand(Grafikgeraet* geraet, Geraetezustand& zustand);

// Markiert das Geraet als entfernt: GetDeviceRemovedReason und Present geben 'grund'.
void geraet_entfernen(Grafikgeraet* geraet, Ergebnis grund);

// Meldungen der Vulkan-Pruefschichten seit Programmstart (mit KRANICH_VULKAN_PRUEFEN=1), und
// Zeichnungen, die die Ersatzkarte selbst nicht ausfuehren konnte (immer): Direct3D 11 meldete
// beides in seiner Pruefschicht. So faellt kein Durchgang still aus.
int vulkan_pruefmeldungen();

}  // namespace plattform::ersatz
