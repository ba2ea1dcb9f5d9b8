// Direct3D 11: das Geraet, seine Ressourcen, Ansichten, Zustaende, Programme und Abfragen.
#include <vector>

#include "plattform/windows/gpu/huelle.h"

namespace plattform {
namespace d3d {
namespace {

class Mehrfadenschutzhuelle final : public Huelle<Mehrfadenschutz, ID3D10Multithread> {
public:
    using Huelle::Huelle;
    // The previous protection state that SetMultithreadProtected returns is dropped.
    void schutz_setzen(bool an) override { com->SetMultithreadProtected(an ? TRUE : FALSE); }
};

class Dxgigeraethuelle final : public Huelle<Dxgigeraet, IDXGIDevice1> {
public:
    using Huelle::Huelle;
    // The DXGI result is passed through; DXGI itself treats 0 as restoring its default of 3
    // frames.
    Ergebnis hoechste_bildlatenz_setzen(std::uint32_t bilder) override { return com->SetMaximumFrameLatency(bilder); }
};

// Wie viele Unterressourcen eine Textur hat (0 Mip-Stufen heisst: die ganze Kette).
std::uint32_t unterressourcen(const Texturbeschreibung& b) {
    // With mip_stufen 0 the count covers the full chain down to 1x1, measured from the longer
    // side. Example: a 1920x1080 texture halves 1920 ten times to reach 1 (960, 480, ... 3, 1),
    // giving 11 stages. feldgroesse 0 counts as 1, so the result is 11; with 6 array slices it
    // would be 66.
    std::uint32_t stufen = b.mip_stufen;
    if (stufen == 0) {
        std::uint32_t seite = b.breite > b.hoehe ? b.breite : b.hoehe;
        stufen = 1;
        while (seite > 1) {
            seite /= 2;
            ++stufen;
        }
    }
    return stufen * (b.feldgroesse == 0 ? 1 : b.feldgroesse);
}

// Only the three fields D3D reads for each subresource are copied; the pointer is borrowed, so its
// memory must outlive the Create call.
D3D11_SUBRESOURCE_DATA anfang_aus(const Anfangsdaten& a) {
    D3D11_SUBRESOURCE_DATA d{};
    d.pSysMem = a.daten;
    d.SysMemPitch = a.zeilenabstand;
    d.SysMemSlicePitch = a.scheibenabstand;
    return d;
}

}  // namespace

// A texture is tried first, then a buffer; any other Ressource yields nullptr, which the
// view-creating calls pass straight on to D3D.
ID3D11Resource* ressource_roh(Ressource* r) {
    if (!r) return nullptr;
    if (auto* t = dynamic_cast<Texturhuelle*>(r)) return t->com;
    if (auto* p = dynamic_cast<Pufferhuelle*>(r)) return p->com;
    return nullptr;
}

// GetDesc has no result to check; every field of b is overwritten from the live description.
void Texturhuelle::beschreibung(Texturbeschreibung& b) {
    D3D11_TEXTURE2D_DESC d{};
    com->GetDesc(&d);
    b.breite = d.Width;
    b.hoehe = d.Height;
    b.mip_stufen = d.MipLevels;
    b.feldgroesse = d.ArraySize;
    b.format = d.Format;
    b.probenzahl = d.SampleDesc.Count;
    b.probenguete = d.SampleDesc.Quality;
    b.nutzung = d.Usage;
    b.bindung = d.BindFlags;
    b.cpu_zugriff = d.CPUAccessFlags;
    b.sonstiges = d.MiscFlags;
}

// GetImmediateContext hands out a counted reference that Kontexthuelle takes over. With a null
// device kontext_ stays empty, and the context wrapper is released only when the device wrapper
// goes away.
Geraethuelle::Geraethuelle(ID3D11Device* g) : Huelle(g) {
    ID3D11DeviceContext* k = nullptr;
    if (g) g->GetImmediateContext(&k);
    umhuellen<Kontexthuelle>(k, kontext_);
}

// The stored Ref is copied, so every call returns the same Kontexthuelle.
void Geraethuelle::unmittelbarer_kontext(Ref<Grafikkontext>& kontext) { kontext = kontext_; }

Ergebnis Geraethuelle::entfernungsgrund() { return com->GetDeviceRemovedReason(); }

// On success m carries a counted reference that the new wrapper owns; on failure schutz becomes
// empty and the QueryInterface code is returned.
Ergebnis Geraethuelle::mehrfadenschutz_abfragen(Ref<Mehrfadenschutz>& schutz) {
    ID3D10Multithread* m = nullptr;
    const HRESULT hr = com->QueryInterface(__uuidof(ID3D10Multithread), reinterpret_cast<void**>(&m));
    umhuellen<Mehrfadenschutzhuelle>(SUCCEEDED(hr) ? m : nullptr, schutz);
    return hr;
}

Ergebnis Geraethuelle::dxgigeraet_abfragen(Ref<Dxgigeraet>& geraet) {
    IDXGIDevice1* d = nullptr;
    const HRESULT hr = com->QueryInterface(__uuidof(IDXGIDevice1), reinterpret_cast<void**>(&d));
    umhuellen<Dxgigeraethuelle>(SUCCEEDED(hr) ? d : nullptr, geraet);
    return hr;
}

Ergebnis Geraethuelle::textur_anlegen(const Texturbeschreibung& b, const Anfangsdaten* anfang, Ref<Textur>& t) {
    D3D11_TEXTURE2D_DESC d{};
    d.Width = b.breite;
    d.Height = b.hoehe;
    d.MipLevels = b.mip_stufen;
    d.ArraySize = b.feldgroesse;
    d.Format = static_cast<DXGI_FORMAT>(b.format);
    d.SampleDesc.Count = b.probenzahl;
    d.SampleDesc.Quality = b.probenguete;
    d.Usage = static_cast<D3D11_USAGE>(b.nutzung);
    d.BindFlags = b.bindung;
    d.CPUAccessFlags = b.cpu_zugriff;
    d.MiscFlags = b.sonstiges;
    // Anfangsdaten sind wie unter Windows ein Feld, je Unterressource ein Eintrag.
    std::vector<D3D11_SUBRESOURCE_DATA> daten;
    // When anfang is given it must hold unterressourcen(b) entries in D3D's subresource order: the
    // mip stages of slice 0 first, then those of slice 1, and so on. The entries are converted
    // into daten, which lives until CreateTexture2D has returned.
    if (anfang) {
        const std::uint32_t n = unterressourcen(b);
        daten.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) daten.push_back(anfang_aus(anfang[i]));
    }
    ID3D11Texture2D* roh_t = nullptr;
    // Without anfang, D3D gets nullptr and the texture starts uninitialized; a texture with
    // IMMUTABLE usage therefore needs anfang.
    const HRESULT hr = com->CreateTexture2D(&d, anfang ? daten.data() : nullptr, &roh_t);
    umhuellen<Texturhuelle>(SUCCEEDED(hr) ? roh_t : nullptr, t);
    return hr;
}

Ergebnis Geraethuelle::puffer_anlegen(const Pufferbeschreibung& b, const Anfangsdaten* anfang, Ref<Puffer>& p) {
    D3D11_BUFFER_DESC d{};
    d.ByteWidth = b.groesse;
    d.Usage = static_cast<D3D11_USAGE>(b.nutzung);
    d.BindFlags = b.bindung;
    d.CPUAccessFlags = b.cpu_zugriff;
    d.MiscFlags = b.sonstiges;
    d.StructureByteStride = b.elementgroesse;
    // A buffer is a single subresource, so only anfang[0] is read.
    D3D11_SUBRESOURCE_DATA a{};
    if (anfang) a = anfang_aus(*anfang);
    ID3D11Buffer* roh_p = nullptr;
    const HRESULT hr = com->CreateBuffer(&d, anfang ? &a : nullptr, &roh_p);
    umhuellen<Pufferhuelle>(SUCCEEDED(hr) ? roh_p : nullptr, p);
    return hr;
}

Ergebnis Geraethuelle::zielansicht_anlegen(Ressource* r, Ref<Zielansicht>& ansicht) {
    ID3D11RenderTargetView* v = nullptr;
    // A nullptr description lets D3D build a view of the whole resource in its own format; r must
    // be a texture or buffer wrapper, otherwise D3D receives nullptr.
    const HRESULT hr = com->CreateRenderTargetView(ressource_roh(r), nullptr, &v);
    umhuellen<Zielansichthuelle>(SUCCEEDED(hr) ? v : nullptr, ansicht);
    return hr;
}

Ergebnis Geraethuelle::quellansicht_anlegen(Ressource* r, Ref<Quellansicht>& ansicht) {
    ID3D11ShaderResourceView* v = nullptr;
    const HRESULT hr = com->CreateShaderResourceView(ressource_roh(r), nullptr, &v);
    umhuellen<Quellansichthuelle>(SUCCEEDED(hr) ? v : nullptr, ansicht);
    return hr;
}

Ergebnis Geraethuelle::tiefenansicht_anlegen(Ressource* r, Ref<Tiefenansicht>& ansicht) {
    ID3D11DepthStencilView* v = nullptr;
    const HRESULT hr = com->CreateDepthStencilView(ressource_roh(r), nullptr, &v);
    umhuellen<Tiefenansichthuelle>(SUCCEEDED(hr) ? v : nullptr, ansicht);
    return hr;
}

Ergebnis Geraethuelle::tiefenzustand_anlegen(const Tiefenzustandsbeschreibung& b, Ref<Tiefenzustand>& zustand) {
    // Converts the stencil steps of one face; it is applied to vorn and hinten separately, so the
    // two faces can differ.
    const auto seite = [](const Schablonenschritte& s) {
        D3D11_DEPTH_STENCILOP_DESC d{};
        d.StencilFailOp = static_cast<D3D11_STENCIL_OP>(s.fehlschlag);
        d.StencilDepthFailOp = static_cast<D3D11_STENCIL_OP>(s.tiefe_fehlschlag);
        d.StencilPassOp = static_cast<D3D11_STENCIL_OP>(s.bestanden);
        d.StencilFunc = static_cast<D3D11_COMPARISON_FUNC>(s.vergleich);
        return d;
    };
    D3D11_DEPTH_STENCIL_DESC d{};
    d.DepthEnable = b.tiefe_an ? TRUE : FALSE;
    d.DepthWriteMask = static_cast<D3D11_DEPTH_WRITE_MASK>(b.tiefe_schreibmaske);
    d.DepthFunc = static_cast<D3D11_COMPARISON_FUNC>(b.tiefe_vergleich);
    d.StencilEnable = b.schablone_an ? TRUE : FALSE;
    d.StencilReadMask = b.schablone_lesemaske;
    d.StencilWriteMask = b.schablone_schreibmaske;
    d.FrontFace = seite(b.vorn);
    d.BackFace = seite(b.hinten);
    ID3D11DepthStencilState* z = nullptr;
    const HRESULT hr = com->CreateDepthStencilState(&d, &z);
    umhuellen<Tiefenzustandhuelle>(SUCCEEDED(hr) ? z : nullptr, zustand);
    return hr;
}

Ergebnis Geraethuelle::abtaster_anlegen(const Abtasterbeschreibung& b, Ref<Abtaster>& abtaster) {
    D3D11_SAMPLER_DESC d{};
    d.Filter = static_cast<D3D11_FILTER>(b.filter);
    d.AddressU = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(b.adresse_u);
    d.AddressV = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(b.adresse_v);
    d.AddressW = static_cast<D3D11_TEXTURE_ADDRESS_MODE>(b.adresse_w);
    d.MipLODBias = b.mip_verschiebung;
    d.MaxAnisotropy = b.hoechste_anisotropie;
    d.ComparisonFunc = static_cast<D3D11_COMPARISON_FUNC>(b.vergleich);
    for (int i = 0; i < 4; ++i) d.BorderColor[i] = b.randfarbe[i];
    d.MinLOD = b.kleinste_stufe;
    d.MaxLOD = b.groesste_stufe;
    ID3D11SamplerState* s = nullptr;
    const HRESULT hr = com->CreateSamplerState(&d, &s);
    umhuellen<Abtasterhuelle>(SUCCEEDED(hr) ? s : nullptr, abtaster);
    return hr;
}

Ergebnis Geraethuelle::vertexprogramm_anlegen(const Programmcode& code, Ref<Vertexprogramm>& p) {
    ID3D11VertexShader* v = nullptr;
    // The bytes are handed over with their size and no class linkage; D3D validates the bytecode
    // itself, and its failure code is returned.
    const HRESULT hr = com->CreateVertexShader(code.bytes.data(), code.bytes.size(), nullptr, &v);
    umhuellen<Vertexprogrammhuelle>(SUCCEEDED(hr) ? v : nullptr, p);
    return hr;
}

Ergebnis Geraethuelle::pixelprogramm_anlegen(const Programmcode& code, Ref<Pixelprogramm>& p) {
    ID3D11PixelShader* s = nullptr;
    const HRESULT hr = com->CreatePixelShader(code.bytes.data(), code.bytes.size(), nullptr, &s);
    umhuellen<Pixelprogrammhuelle>(SUCCEEDED(hr) ? s : nullptr, p);
    return hr;
}

Ergebnis Geraethuelle::abfrage_anlegen(std::uint32_t art, Ref<Abfrage>& abfrage) {
    D3D11_QUERY_DESC d{};
    // art is cast straight to D3D11_QUERY; MiscFlags stays 0, so no query is created with
    // predicate hints.
    d.Query = static_cast<D3D11_QUERY>(art);
    d.MiscFlags = 0;
    ID3D11Query* q = nullptr;
    const HRESULT hr = com->CreateQuery(&d, &q);
    umhuellen<Abfragehuelle>(SUCCEEDED(hr) ? q : nullptr, abfrage);
    return hr;
}

}  // namespace d3d

Ergebnis geraet_anlegen(Adapter* adapter, std::uint32_t flags, const std::uint32_t* stufen, std::uint32_t anzahl,
                        Ref<Grafikgeraet>& geraet, std::uint32_t& stufe, Ref<Grafikkontext>& kontext) {
    // The caller's levels are copied into D3D's enum type; with stufen null, D3D receives nullptr
    // and 0 and uses its own default list.
    std::vector<D3D_FEATURE_LEVEL> liste;
    if (stufen) {
        for (std::uint32_t i = 0; i < anzahl; ++i) liste.push_back(static_cast<D3D_FEATURE_LEVEL>(stufen[i]));
    }
    IDXGIAdapter* a = d3d::roh<IDXGIAdapter1>(adapter);
    // Mit einem bestimmten Adapter verlangt Windows D3D_DRIVER_TYPE_UNKNOWN; ohne ihn
    // bleibt nur die Hardware des Standardadapters.
    const D3D_DRIVER_TYPE art = a ? D3D_DRIVER_TYPE_UNKNOWN : D3D_DRIVER_TYPE_HARDWARE;
    ID3D11Device* g = nullptr;
    ID3D11DeviceContext* k = nullptr;
    D3D_FEATURE_LEVEL erreicht = static_cast<D3D_FEATURE_LEVEL>(0);
    const HRESULT hr = D3D11CreateDevice(a, art, nullptr, flags, stufen ? liste.data() : nullptr,
                                         stufen ? anzahl : 0, D3D11_SDK_VERSION, &g, &erreicht, &k);
    // Der Kontext kommt aus der Huelle des Geraets (immer dasselbe Objekt); die zweite
    // Referenz, die D3D11CreateDevice auf ihn gab, wird nicht gebraucht.
    if (k) k->Release();
    // geraet is wrapped from g whatever hr says, and kontext is taken from that wrapper rather
    // than from k; with g null, both stay empty.
    d3d::umhuellen<d3d::Geraethuelle>(g, geraet);
    kontext = nullptr;
    if (geraet) geraet->unmittelbarer_kontext(kontext);
    // A level is reported only on success; 0 marks a failed creation.
    stufe = SUCCEEDED(hr) ? static_cast<std::uint32_t>(erreicht) : 0;
    return hr;
}

}  // namespace plattform
