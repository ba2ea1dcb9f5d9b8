// DXGI: Fabrik, Adapter, Ausgaenge und die Bildkette eines Fensters.
#include "plattform/windows/gpu/huelle.h"

namespace plattform {
namespace d3d {
namespace {

// Window handles travel through the platform layer as Fenstergriff and are turned back into HWND
// only right before a DXGI call.
HWND fenster_aus(Fenstergriff f) { return reinterpret_cast<HWND>(f); }

class Ausgabehuelle final : public Huelle<Ausgabe, IDXGIOutput> {
public:
    using Huelle::Huelle;
    // If GetDesc fails, b is left unchanged and the DXGI code is returned; otherwise the name is
    // read up to its terminating null, which works because WCHAR and char16_t are both 16-bit on
    // Windows.
    Ergebnis beschreibung(Ausgabebeschreibung& b) override {
        DXGI_OUTPUT_DESC d{};
        const HRESULT hr = com->GetDesc(&d);
        if (FAILED(hr)) return hr;
        b.geraetename = Breittext(reinterpret_cast<const char16_t*>(d.DeviceName));
        b.am_desktop = d.AttachedToDesktop != FALSE;
        b.monitor = reinterpret_cast<Monitorgriff>(d.Monitor);
        return hr;
    }
};

class Adapterhuelle final : public Huelle<Adapter, IDXGIAdapter1> {
public:
    using Huelle::Huelle;
    // EnumOutputs gives one counted reference per call, and the new Ausgabehuelle takes it over.
    // Just past the last output the call fails (DXGI_ERROR_NOT_FOUND), ausgabe becomes empty and
    // that code is returned, so callers count up from 0 until the call fails.
    Ergebnis ausgabe_aufzaehlen(std::uint32_t index, Ref<Ausgabe>& ausgabe) override {
        IDXGIOutput* o = nullptr;
        const HRESULT hr = com->EnumOutputs(index, &o);
        umhuellen<Ausgabehuelle>(SUCCEEDED(hr) ? o : nullptr, ausgabe);
        return hr;
    }
    Ergebnis beschreibung(Adapterbeschreibung& b) override {
        DXGI_ADAPTER_DESC1 d{};
        const HRESULT hr = com->GetDesc1(&d);
        if (FAILED(hr)) return hr;
        // Description ist ein festes Feld; der Text endet an der ersten Null.
        std::size_t n = 0;
        while (n < sizeof(d.Description) / sizeof(d.Description[0]) && d.Description[n] != 0) ++n;
        // Exactly n characters are copied, so a description that fills the whole array with no
        // null is still taken in full and never read past.
        b.beschreibung.assign(reinterpret_cast<const char16_t*>(d.Description), n);
        b.hersteller = d.VendorId;
        b.geraet = d.DeviceId;
        b.eigener_speicher = d.DedicatedVideoMemory;
        b.flags = d.Flags;
        return hr;
    }
};

class Bildkettenhuelle final : public Huelle<Bildkette, IDXGISwapChain1> {
public:
    using Huelle::Huelle;
    Ergebnis puffer_anpassen(std::uint32_t anzahl, std::uint32_t breite, std::uint32_t hoehe, std::uint32_t format,
                             std::uint32_t flags) override {
        return com->ResizeBuffers(anzahl, breite, hoehe, static_cast<DXGI_FORMAT>(format), flags);
    }
    // Each call wraps a new reference from GetBuffer in its own Texturhuelle, so repeated calls
    // for the same index give different platform objects around the same texture.
    Ergebnis puffer_holen(std::uint32_t index, Ref<Textur>& puffer) override {
        ID3D11Texture2D* t = nullptr;
        const HRESULT hr = com->GetBuffer(index, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&t));
        umhuellen<Texturhuelle>(SUCCEEDED(hr) ? t : nullptr, puffer);
        return hr;
    }
    Ergebnis zeigen(std::uint32_t sync_abstand, std::uint32_t flags) override {
        return com->Present(sync_abstand, flags);
    }
};

// Was IDXGIFactory1 und IDXGIFactory2 gemeinsam koennen.
Ergebnis adapter_holen(IDXGIFactory1* f, std::uint32_t index, Ref<Adapter>& adapter) {
    // This follows the same pattern as output enumeration: a failed EnumAdapters1, including the
    // call just past the last adapter, leaves adapter empty and returns the DXGI code.
    IDXGIAdapter1* a = nullptr;
    const HRESULT hr = f->EnumAdapters1(index, &a);
    umhuellen<Adapterhuelle>(SUCCEEDED(hr) ? a : nullptr, adapter);
    return hr;
}

// This is declared ahead because Fabrikhuelle::als_fabrik2 needs it, while Fabrik2huelle, which
// derives from Fabrikhuelle, is only defined further down.
Ergebnis fabrik2_holen(IDXGIFactory1* f, Ref<Fabrik2>& fabrik);

// The plain factory wrapper and Fabrik2huelle share this, so both answer the same calls; this->com
// is needed because com lives in a dependent base class.
template <class Basis, class I>
class Fabrikhuelle : public Huelle<Basis, I> {
public:
    using Huelle<Basis, I>::Huelle;
    Ergebnis adapter_aufzaehlen(std::uint32_t index, Ref<Adapter>& adapter) override {
        return adapter_holen(this->com, index, adapter);
    }
    // Even on a Fabrik2huelle this queries again and returns a new wrapper with its own reference.
    Ergebnis als_fabrik2(Ref<Fabrik2>& fabrik) override { return fabrik2_holen(this->com, fabrik); }
    Ergebnis fenster_zuordnen(Fenstergriff fenster, std::uint32_t flags) override {
        return this->com->MakeWindowAssociation(fenster_aus(fenster), flags);
    }
    bool ist_dxvk() override {
        // IDXGIVkMonitorInfo: nur DXVKs Fabrik antwortet darauf, Windows und Wines eigene nie.
        static constexpr GUID monitorangaben = {
            0xc06a236f, 0x5be3, 0x448a, {0x89, 0x43, 0x89, 0xc6, 0x11, 0xc0, 0xc2, 0xc1}};
        // QueryInterface counts a reference on success; only the answer matters, so it is released
        // at once.
        IUnknown* u = nullptr;
        if (FAILED(this->com->QueryInterface(monitorangaben, reinterpret_cast<void**>(&u))) || !u) return false;
        u->Release();
        return true;
    }
};

using Fabrik1huelle = Fabrikhuelle<Fabrik, IDXGIFactory1>;

class Fabrik2huelle final : public Fabrikhuelle<Fabrik2, IDXGIFactory2> {
public:
    using Fabrikhuelle::Fabrikhuelle;
    Ergebnis bildkette_anlegen(Grafikgeraet* geraet, Fenstergriff fenster, const Bildkettenbeschreibung& b,
                               Ref<Bildkette>& kette) override {
        // Starts zeroed and copies every field of b one to one; values are cast but not checked,
        // so DXGI is left to reject invalid ones.
        DXGI_SWAP_CHAIN_DESC1 d{};
        d.Width = b.breite;
        d.Height = b.hoehe;
        d.Format = static_cast<DXGI_FORMAT>(b.format);
        d.Stereo = b.stereo ? TRUE : FALSE;
        d.SampleDesc.Count = b.probenzahl;
        d.SampleDesc.Quality = b.probenguete;
        d.BufferUsage = b.puffernutzung;
        d.BufferCount = b.pufferzahl;
        d.Scaling = static_cast<DXGI_SCALING>(b.skalierung);
        d.SwapEffect = static_cast<DXGI_SWAP_EFFECT>(b.tauschart);
        d.AlphaMode = static_cast<DXGI_ALPHA_MODE>(b.alphamodus);
        d.Flags = b.flags;
        IDXGISwapChain1* k = nullptr;
        // geraet must be a Geraethuelle because roh casts it without a check; with no fullscreen
        // description and no output given, the chain is created windowed.
        const HRESULT hr =
            com->CreateSwapChainForHwnd(roh<ID3D11Device>(geraet), fenster_aus(fenster), &d, nullptr, nullptr, &k);
        umhuellen<Bildkettenhuelle>(SUCCEEDED(hr) ? k : nullptr, kette);
        return hr;
    }
};

Ergebnis fabrik2_holen(IDXGIFactory1* f, Ref<Fabrik2>& fabrik) {
    IDXGIFactory2* f2 = nullptr;
    const HRESULT hr = f->QueryInterface(__uuidof(IDXGIFactory2), reinterpret_cast<void**>(&f2));
    umhuellen<Fabrik2huelle>(SUCCEEDED(hr) ? f2 : nullptr, fabrik);
    return hr;
}

}  // namespace
}  // namespace d3d

// Only IDXGIFactory1 is created here; callers reach IDXGIFactory2 through als_fabrik2, which
// returns the QueryInterface error and an empty fabrik when the factory lacks that interface.
Ergebnis fabrik_anlegen(Ref<Fabrik>& fabrik) {
    IDXGIFactory1* f = nullptr;
    const HRESULT hr = CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&f));
    d3d::umhuellen<d3d::Fabrik1huelle>(SUCCEEDED(hr) ? f : nullptr, fabrik);
    return hr;
}

}  // namespace plattform
