// Zugang zu den COM-Zeigern hinter den Objekten der Grafikschicht.
#include "plattform/windows/gpu/zugang.h"

#include "plattform/windows/gpu/huelle.h"

namespace plattform::d3d {
namespace {

// Nimmt eine eigene Referenz auf p und legt die Huelle darum.
template <class H, class Basis>
Ref<Basis> mit_eigener_referenz(typename std::remove_pointer_t<decltype(H::com)>* p) {
    Ref<Basis> aus;
    if (p) p->AddRef();
    umhuellen<H>(p, aus);
    return aus;
}

}  // namespace

ID3D11Device* geraet_zeiger(Grafikgeraet* geraet) { return roh<ID3D11Device>(geraet); }
ID3D11DeviceContext* kontext_zeiger(Grafikkontext* kontext) { return roh<ID3D11DeviceContext>(kontext); }
IDXGIDevice1* dxgi_zeiger(Dxgigeraet* geraet) { return roh<IDXGIDevice1>(geraet); }
ID3D11Texture2D* textur_zeiger(Textur* textur) { return roh<ID3D11Texture2D>(textur); }
ID3D11Resource* ressource_zeiger(Ressource* ressource) { return ressource_roh(ressource); }

Ref<Textur> textur_einhuellen(ID3D11Texture2D* textur) {
    return mit_eigener_referenz<Texturhuelle, Textur>(textur);
}

Ref<Grafikgeraet> geraet_einhuellen(ID3D11Device* geraet) {
    return mit_eigener_referenz<Geraethuelle, Grafikgeraet>(geraet);
}

}  // namespace plattform::d3d
