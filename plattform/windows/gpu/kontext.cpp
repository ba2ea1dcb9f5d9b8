// Direct3D 11: der unmittelbare Kontext (Zustand, Zeichnen, Kopieren, Abbilden, Abfragen).
#include <array>

#include "plattform/windows/gpu/huelle.h"

namespace plattform::d3d {
namespace {

// Wandelt ein Feld von Plattformobjekten in das Feld ihrer COM-Zeiger fuer die
// Setz-Aufrufe; ragt es ueber die Plaetze hinaus, die Direct3D 11 hat, faellt der
// Aufruf aus, wie ihn auch Windows verwirft.
template <class I, std::size_t Plaetze, class Basis, class Setzen>
void setzen_als(std::uint32_t erster, std::uint32_t anzahl, Basis* const* objekte, Setzen setzen) {
    if (erster > Plaetze || anzahl > Plaetze - erster) return;
    std::array<I*, Plaetze> feld{};
    for (std::uint32_t i = 0; i < anzahl; ++i) feld[i] = objekte ? roh<I>(objekte[i]) : nullptr;
    setzen(erster, anzahl, feld.data());
}

D3D11_BOX kasten_aus(const Kasten& k) {
    D3D11_BOX b{};
    b.left = k.links;
    b.top = k.oben;
    b.front = k.vorn;
    b.right = k.rechts;
    b.bottom = k.unten;
    b.back = k.hinten;
    return b;
}

}  // namespace

void Kontexthuelle::zustand_loeschen() { com->ClearState(); }

void Kontexthuelle::topologie_setzen(std::uint32_t topologie) {
    com->IASetPrimitiveTopology(static_cast<D3D11_PRIMITIVE_TOPOLOGY>(topologie));
}

void Kontexthuelle::vertexprogramm_setzen(Vertexprogramm* p) {
    com->VSSetShader(roh<ID3D11VertexShader>(p), nullptr, 0);
}

void Kontexthuelle::pixelprogramm_setzen(Pixelprogramm* p) { com->PSSetShader(roh<ID3D11PixelShader>(p), nullptr, 0); }

void Kontexthuelle::ps_konstanten_setzen(std::uint32_t erster, std::uint32_t anzahl, Puffer* const* puffer) {
    setzen_als<ID3D11Buffer, D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT>(
        erster, anzahl, puffer,
        [this](UINT e, UINT n, ID3D11Buffer* const* f) { com->PSSetConstantBuffers(e, n, f); });
}

void Kontexthuelle::ps_abtaster_setzen(std::uint32_t erster, std::uint32_t anzahl, Abtaster* const* abtaster) {
    setzen_als<ID3D11SamplerState, D3D11_COMMONSHADER_SAMPLER_SLOT_COUNT>(
        erster, anzahl, abtaster,
        [this](UINT e, UINT n, ID3D11SamplerState* const* f) { com->PSSetSamplers(e, n, f); });
}

void Kontexthuelle::ps_quellen_setzen(std::uint32_t erster, std::uint32_t anzahl, Quellansicht* const* quellen) {
    setzen_als<ID3D11ShaderResourceView, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT>(
        erster, anzahl, quellen,
        [this](UINT e, UINT n, ID3D11ShaderResourceView* const* f) { com->PSSetShaderResources(e, n, f); });
}

void Kontexthuelle::ziel_setzen(Zielansicht* ziel) {
    ID3D11RenderTargetView* v = roh<ID3D11RenderTargetView>(ziel);
    com->OMSetRenderTargets(v ? 1 : 0, v ? &v : nullptr, nullptr);
}

void Kontexthuelle::ziel_mit_tiefe_setzen(Zielansicht* ziel, Tiefenansicht* tiefe) {
    ID3D11RenderTargetView* v = roh<ID3D11RenderTargetView>(ziel);
    com->OMSetRenderTargets(v ? 1 : 0, v ? &v : nullptr, roh<ID3D11DepthStencilView>(tiefe));
}

void Kontexthuelle::tiefenzustand_setzen(Tiefenzustand* zustand, std::uint32_t bezugswert) {
    com->OMSetDepthStencilState(roh<ID3D11DepthStencilState>(zustand), bezugswert);
}

void Kontexthuelle::sichtbereich_setzen(const Sichtbereich& bereich) {
    D3D11_VIEWPORT v{};
    v.TopLeftX = bereich.x;
    v.TopLeftY = bereich.y;
    v.Width = bereich.breite;
    v.Height = bereich.hoehe;
    v.MinDepth = bereich.tiefe_min;
    v.MaxDepth = bereich.tiefe_max;
    com->RSSetViewports(1, &v);
}

void Kontexthuelle::zeichnen(std::uint32_t ecken, std::uint32_t erste) { com->Draw(ecken, erste); }

void Kontexthuelle::ziel_leeren(Zielansicht* ziel, const float farbe[4]) {
    ID3D11RenderTargetView* v = roh<ID3D11RenderTargetView>(ziel);
    if (v) com->ClearRenderTargetView(v, farbe);
}

void Kontexthuelle::tiefe_leeren(Tiefenansicht* ansicht, std::uint32_t flags, float tiefe, std::uint8_t schablone) {
    if (ID3D11DepthStencilView* v = roh<ID3D11DepthStencilView>(ansicht)) com->ClearDepthStencilView(v, flags, tiefe, schablone);
}

void Kontexthuelle::bereich_kopieren(Ressource* ziel, std::uint32_t ziel_unter, std::uint32_t x, std::uint32_t y,
                                     std::uint32_t z, Ressource* quelle, std::uint32_t quell_unter,
                                     const Kasten* kasten) {
    ID3D11Resource* zr = ressource_roh(ziel);
    ID3D11Resource* qr = ressource_roh(quelle);
    if (!zr || !qr) return;
    D3D11_BOX b{};
    if (kasten) b = kasten_aus(*kasten);
    com->CopySubresourceRegion(zr, ziel_unter, x, y, z, qr, quell_unter, kasten ? &b : nullptr);
}

void Kontexthuelle::ressource_kopieren(Ressource* ziel, Ressource* quelle) {
    ID3D11Resource* zr = ressource_roh(ziel);
    ID3D11Resource* qr = ressource_roh(quelle);
    if (zr && qr) com->CopyResource(zr, qr);
}

void Kontexthuelle::unterressource_schreiben(Ressource* ziel, std::uint32_t unter, const Kasten* kasten,
                                             const void* daten, std::uint32_t zeilenabstand,
                                             std::uint32_t scheibenabstand) {
    ID3D11Resource* zr = ressource_roh(ziel);
    if (!zr || !daten) return;
    D3D11_BOX b{};
    if (kasten) b = kasten_aus(*kasten);
    com->UpdateSubresource(zr, unter, kasten ? &b : nullptr, daten, zeilenabstand, scheibenabstand);
}

Ergebnis Kontexthuelle::abbilden(Ressource* r, std::uint32_t unter, std::uint32_t art, std::uint32_t flags,
                                 Abbildung& abbildung) {
    ID3D11Resource* rr = ressource_roh(r);
    if (!rr) return e_invalidarg;
    D3D11_MAPPED_SUBRESOURCE m{};
    const HRESULT hr = com->Map(rr, unter, static_cast<D3D11_MAP>(art), flags, &m);
    if (SUCCEEDED(hr)) {
        abbildung.daten = m.pData;
        abbildung.zeilenabstand = m.RowPitch;
        abbildung.scheibenabstand = m.DepthPitch;
    }
    return hr;
}

void Kontexthuelle::abbildung_loesen(Ressource* r, std::uint32_t unter) {
    if (ID3D11Resource* rr = ressource_roh(r)) com->Unmap(rr, unter);
}

void Kontexthuelle::abschicken() { com->Flush(); }

void Kontexthuelle::beginnen(Abfrage* a) {
    if (ID3D11Query* q = roh<ID3D11Query>(a)) com->Begin(q);
}

void Kontexthuelle::beenden(Abfrage* a) {
    if (ID3D11Query* q = roh<ID3D11Query>(a)) com->End(q);
}

Ergebnis Kontexthuelle::daten_holen(Abfrage* a, void* daten, std::uint32_t groesse, std::uint32_t flags) {
    ID3D11Query* q = roh<ID3D11Query>(a);
    if (!q) return e_invalidarg;
    // S_FALSE (noch nicht fertig) geht unveraendert als abfrage_nicht_fertig hinaus.
    return com->GetData(q, daten, groesse, flags);
}

}  // namespace plattform::d3d
