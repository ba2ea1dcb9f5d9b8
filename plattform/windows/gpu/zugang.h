// Zugang fuer andere Teile von plattform/windows (etwa die Aufnahme), die DXGI- und
// Direct3D-11-Zeiger mit der Grafikschicht austauschen muessen.
#pragma once

#include <d3d11.h>
#include <dxgi1_2.h>

#include "plattform/gpu.h"

namespace plattform::d3d {

// Der COM-Zeiger hinter einem Objekt der Grafikschicht, geliehen (ohne neue Referenz);
// nullptr fuer nullptr.
ID3D11Device* geraet_zeiger(Grafikgeraet* geraet);
ID3D11DeviceContext* kontext_zeiger(Grafikkontext* kontext);
IDXGIDevice1* dxgi_zeiger(Dxgigeraet* geraet);
ID3D11Texture2D* textur_zeiger(Textur* textur);
ID3D11Resource* ressource_zeiger(Ressource* ressource);

// Huellt einen COM-Zeiger in ein Objekt der Grafikschicht; das Objekt nimmt eine eigene
// Referenz (AddRef), der Aufrufer behaelt seine. nullptr gibt eine leere Referenz.
Ref<Textur> textur_einhuellen(ID3D11Texture2D* textur);
Ref<Grafikgeraet> geraet_einhuellen(ID3D11Device* geraet);

}  // namespace plattform::d3d
