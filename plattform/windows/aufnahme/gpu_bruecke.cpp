// Vorlaeufig: solange die Grafikschicht unter Windows ihre COM-Zeiger nicht herausgibt,
// kann die Aufnahme kein Geraet uebergeben und keine Textur einhuellen.
#include "plattform/windows/aufnahme/gpu_bruecke.h"

namespace plattform::winrt {

IDXGIDevice* dxgi_zeiger(Dxgigeraet*) { return nullptr; }

Ref<Textur> textur_einhuellen(ID3D11Texture2D*) { return nullptr; }

}  // namespace plattform::winrt
