// CreateDirect3D11DeviceFromDXGIDevice, die Wines d3d11.dll fehlt: ein IDirect3DDevice der
// Windows-Laufzeit um das DXGI-Geraet, dessen IDirect3DDxgiInterfaceAccess die Schnittstellen des
// Geraets gibt. Alles andere von d3d11.dll reicht d3d11.def an Wines eigene weiter.
#include <windows.h>
#include <dxgi1_3.h>

#include "tests/aufnahmedienst/objekt.h"

namespace dienst {
namespace {

class Geraet final : public Objekt<wd3d::IDirect3DDevice, IDirect3DDxgiInterfaceAccess, wf::IClosable> {
public:
    explicit Geraet(IDXGIDevice* dxgi) : dxgi_(dxgi, false) {}
    HRESULT STDMETHODCALLTYPE Trim() override {
        Ref<IDXGIDevice3> d3;
        if (dxgi_ && SUCCEEDED(dxgi_->QueryInterface(__uuidof(IDXGIDevice3), reinterpret_cast<void**>(d3.setzen()))))
            d3->Trim();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetInterface(REFIID iid, void** objekt) override {
        if (!objekt) return E_POINTER;
        *objekt = nullptr;
        if (!dxgi_) return static_cast<HRESULT>(0x80000013);  // RO_E_CLOSED
        return dxgi_->QueryInterface(iid, objekt);
    }
    HRESULT STDMETHODCALLTYPE Close() override {
        dxgi_.leeren();
        return S_OK;
    }

private:
    const wchar_t* klassenname() const override { return L"Windows.Graphics.DirectX.Direct3D11.IDirect3DDevice"; }
    Ref<IDXGIDevice> dxgi_;
};

}  // namespace
}  // namespace dienst

extern "C" HRESULT WINAPI CreateDirect3D11DeviceFromDXGIDevice(IDXGIDevice* dxgi, IInspectable** geraet) {
    if (!geraet) return E_POINTER;
    *geraet = nullptr;
    if (!dxgi) return E_INVALIDARG;
    dienst::Ref<dienst::Geraet> g = dienst::neu<dienst::Geraet>(dxgi);
    *geraet = static_cast<dienst::wd3d::IDirect3DDevice*>(g.weitergeben());
    return S_OK;
}
