// Uebergang zwischen den COM-Zeigern der Aufnahme und den Objekten der Grafikschicht.
#pragma once

#include <d3d11.h>
#include <dxgi.h>

#include "plattform/gpu.h"

namespace plattform::winrt {

// Das IDXGIDevice hinter dem Objekt der Grafikschicht (geliehen, ohne neue Referenz);
// nullptr, wenn es keines gibt.
IDXGIDevice* dxgi_zeiger(Dxgigeraet* geraet);

// Huellt eine Textur in ein Objekt der Grafikschicht; das Objekt haelt eine eigene Referenz.
Ref<Textur> textur_einhuellen(ID3D11Texture2D* textur);

}  // namespace plattform::winrt
