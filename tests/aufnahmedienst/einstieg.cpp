// Die Aktivierungsfabriken des nachgebildeten Aufnahmedienstes: combase ruft
// DllGetActivationFactory mit dem Klassennamen, den die Registrierung (DllPath unter
// HKLM\Software\Microsoft\WindowsRuntime\ActivatableClassId\<Klasse>) hierher leitet.
#include <windows.h>

#include <string>

#include "tests/aufnahmedienst/aufnahme.h"
#include "tests/aufnahmedienst/zugriff.h"

namespace dienst {
namespace {

// Base of every activation factory here. ActivateInstance always refuses, so callers can only use
// the static or interop interfaces listed in S. The stored class name is what
// Objekt::GetRuntimeClassName reports through klassenname.
template <class... S>
class Fabrik : public Objekt<IActivationFactory, S...> {
public:
    // Only the pointer is kept, not a copy. Each caller in DllGetActivationFactory passes a string
    // literal, so the name stays valid for the factory's whole life.
    explicit Fabrik(const wchar_t* klasse) : klasse_(klasse) {}
    HRESULT STDMETHODCALLTYPE ActivateInstance(IInspectable** objekt) override {
        // The out parameter is cleared before the error is returned, so a caller never sees a
        // stale pointer.
        if (objekt) *objekt = nullptr;
        return E_NOTIMPL;
    }

protected:
    const wchar_t* klassenname() const override { return klasse_; }

private:
    const wchar_t* klasse_;
};

class Elementfabrik final : public Fabrik<IGraphicsCaptureItemInterop> {
public:
    using Fabrik::Fabrik;
    // The steps run in a fixed order: count the request, apply any configured failure, then check
    // the handle. Because of this, elemente_erbeten also counts calls that fail.
    HRESULT STDMETHODCALLTYPE CreateForWindow(HWND fenster, REFIID iid, void** element) override {
        if (!element) return E_POINTER;
        *element = nullptr;
        erhoehen("elemente_erbeten");
        // A failing HRESULT set as fehler_element in the settings is returned unchanged. A success
        // value lets the call go on.
        if (FAILED(einstellung().fehler_element)) return einstellung().fehler_element;
        // Ein ungueltiger Griff scheitert wie unter Windows.
        if (!fenster || !IsWindow(fenster)) return E_INVALIDARG;
        // neu hands over one reference. QueryInterface adds one for the caller, and e drops the
        // creator's reference on return. On success the caller holds the only reference. On
        // E_NOINTERFACE the element is destroyed here.
        Ref<Element> e = neu<Element>(fenster);
        return e->QueryInterface(iid, element);
    }
    // Capturing a monitor is not emulated. Only window items can be created.
    HRESULT STDMETHODCALLTYPE CreateForMonitor(HMONITOR, REFIID, void** element) override {
        if (element) *element = nullptr;
        return E_NOTIMPL;
    }
};

class Vorratfabrik final : public Fabrik<IDirect3D11CaptureFramePoolStatics2> {
public:
    using Fabrik::Fabrik;
    HRESULT STDMETHODCALLTYPE CreateFreeThreaded(wd3d::IDirect3DDevice* geraet, INT32 format, INT32 anzahl,
                                                 Groesse groesse, IDirect3D11CaptureFramePool** vorrat) override {
        // The pointer is checked before anything else, so a null out parameter fails before any
        // configured failure or argument check.
        if (!vorrat) return E_POINTER;
        *vorrat = nullptr;
        if (FAILED(einstellung().fehler_vorrat)) return einstellung().fehler_vorrat;
        // Only format_b8g8r8a8 is accepted, with at least one buffer and a positive width and
        // height. For example, anzahl 0 or a size of 0x480 returns E_INVALIDARG.
        if (format != format_b8g8r8a8 || anzahl < 1 || groesse.Width < 1 || groesse.Height < 1) return E_INVALIDARG;
        Ref<ID3D11Device> d;
        // A failure from d3d11_geraet is passed through as it is, before any report value is
        // recorded.
        const HRESULT hr = d3d11_geraet(geraet, d);
        if (FAILED(hr)) return hr;
        // The report keeps the values of the most recent successful pool creation. A 1920 by 1080
        // pool records vorrat_groesse as "1920x1080".
        setzen("puffer", anzahl);
        setzen("format", format);
        text_setzen("vorrat_groesse", std::to_string(groesse.Width) + "x" + std::to_string(groesse.Height));
        *vorrat = neu<Vorrat>(std::move(d), anzahl, groesse).weitergeben();
        return S_OK;
    }
};

class Sitzungsfabrik final : public Fabrik<wgc::IGraphicsCaptureSessionStatics> {
public:
    using Fabrik::Fabrik;
    // Capture is reported as supported under every configured Windows version.
    HRESULT STDMETHODCALLTYPE IsSupported(boolean* ja) override {
        if (!ja) return E_POINTER;
        *ja = 1;
        return S_OK;
    }
};

class Zugriffsfabrik final : public Fabrik<IGraphicsCaptureAccessStatics> {
public:
    using Fabrik::Fabrik;
    HRESULT STDMETHODCALLTYPE RequestAccessAsync(INT32 art, IAccessOperation** operation) override {
        // Argument checks and the answer depend only on zugriff_erbitten.
        return zugriff_erbitten(art, operation);
    }
};

// ApiInformation, wie die eingestellte Windows-Fassung antwortet: IsCursorCaptureEnabled seit
// 2004, IsBorderRequired seit Windows 11, MinUpdateInterval seit 24H2.
class Apifabrik final : public Fabrik<wf::Metadata::IApiInformationStatics> {
public:
    using Fabrik::Fabrik;
    HRESULT STDMETHODCALLTYPE IsTypePresent(HSTRING typ, boolean* ja) override {
        if (!ja) return E_POINTER;
        *ja = aus_laufzeittext(typ).rfind(L"Windows.Graphics.Capture.", 0) == 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsMethodPresent(HSTRING, HSTRING, boolean* ja) override { return nein(ja); }
    HRESULT STDMETHODCALLTYPE IsMethodPresentWithArity(HSTRING, HSTRING, UINT32, boolean* ja) override {
        return nein(ja);
    }
    HRESULT STDMETHODCALLTYPE IsEventPresent(HSTRING, HSTRING, boolean* ja) override { return nein(ja); }
    HRESULT STDMETHODCALLTYPE IsPropertyPresent(HSTRING typ, HSTRING eigenschaft, boolean* ja) override {
        if (!ja) return E_POINTER;
        *ja = 0;
        // Any type other than GraphicsCaptureSession has no properties here.
        if (aus_laufzeittext(typ) != L"Windows.Graphics.Capture.GraphicsCaptureSession") return S_OK;
        const std::wstring e = aus_laufzeittext(eigenschaft);
        const Version v = einstellung().version;
        // Worked case: with version w2004, IsCursorCaptureEnabled gives 1 while IsBorderRequired
        // and MinUpdateInterval give 0. With w24h2 all three give 1. With w1903 all three give 0.
        if (e == L"IsCursorCaptureEnabled") *ja = v != Version::w1903;
        if (e == L"IsBorderRequired" || e == L"MinUpdateInterval") *ja = v == Version::w24h2;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsReadOnlyPropertyPresent(HSTRING, HSTRING, boolean* ja) override { return nein(ja); }
    // The same answer as IsPropertyPresent, since each of the three properties has a put_ method
    // in its session interface.
    HRESULT STDMETHODCALLTYPE IsWriteablePropertyPresent(HSTRING typ, HSTRING eigenschaft, boolean* ja) override {
        return IsPropertyPresent(typ, eigenschaft, ja);
    }
    HRESULT STDMETHODCALLTYPE IsEnumNamedValuePresent(HSTRING, HSTRING, boolean* ja) override { return nein(ja); }
    HRESULT STDMETHODCALLTYPE IsApiContractPresentByMajor(HSTRING, UINT16, boolean* ja) override { return nein(ja); }
    HRESULT STDMETHODCALLTYPE IsApiContractPresentByMajorAndMinor(HSTRING, UINT16, UINT16, boolean* ja) override {
        return nein(ja);
    }

private:
    // Shared answer for every query this emulation never confirms: false, or E_POINTER for a null
    // out parameter.
    static HRESULT nein(boolean* ja) {
        if (!ja) return E_POINTER;
        *ja = 0;
        return S_OK;
    }
};

// Each request gets a fresh factory. weitergeben plus the temporary's release leave the caller
// with the only reference.
template <class F>
HRESULT fabrik_geben(const wchar_t* klasse, IActivationFactory** fabrik) {
    *fabrik = neu<F>(klasse).weitergeben();
    return S_OK;
}

}  // namespace
}  // namespace dienst

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetActivationFactory(HSTRING klasse, IActivationFactory** fabrik) {
    using namespace dienst;
    // Only the out pointer is checked for null. A null or unknown HSTRING becomes an empty or
    // unmatched string and ends in CLASS_E_CLASSNOTAVAILABLE.
    if (!fabrik) return E_POINTER;
    *fabrik = nullptr;
    const std::wstring k = aus_laufzeittext(klasse);
    // Class names must match exactly, including case.
    if (k == L"Windows.Graphics.Capture.GraphicsCaptureItem")
        return fabrik_geben<Elementfabrik>(L"Windows.Graphics.Capture.GraphicsCaptureItem", fabrik);
    if (k == L"Windows.Graphics.Capture.Direct3D11CaptureFramePool")
        return fabrik_geben<Vorratfabrik>(L"Windows.Graphics.Capture.Direct3D11CaptureFramePool", fabrik);
    if (k == L"Windows.Graphics.Capture.GraphicsCaptureSession")
        return fabrik_geben<Sitzungsfabrik>(L"Windows.Graphics.Capture.GraphicsCaptureSession", fabrik);
    if (k == L"Windows.Graphics.Capture.GraphicsCaptureAccess")
        return fabrik_geben<Zugriffsfabrik>(L"Windows.Graphics.Capture.GraphicsCaptureAccess", fabrik);
    if (k == L"Windows.Foundation.Metadata.ApiInformation")
        return fabrik_geben<Apifabrik>(L"Windows.Foundation.Metadata.ApiInformation", fabrik);
    return CLASS_E_CLASSNOTAVAILABLE;
}

// Fuer Tests im selben Prozess: ein Wert des Berichts, ohne auf dessen Datei zu warten.
extern "C" __declspec(dllexport) INT64 WINAPI AufnahmedienstWert(const char* name) {
    // A null name gives -1, the same value wert_lesen returns for a name it does not know.
    return name ? dienst::wert_lesen(name) : -1;
}

// Geladen bleibt der Dienst bis zum Ende des Prozesses: seine Faeden und Zaehler gehoeren dazu.
extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return S_FALSE; }

BOOL WINAPI DllMain(HINSTANCE, DWORD grund, LPVOID) {
    // Am Ende des Prozesses der letzte Stand: was dann noch lebt, hat das Programm nicht
    // zurueckgegeben.
    if (grund == DLL_PROCESS_DETACH) dienst::bericht_schreiben();
    // TRUE for every reason, so loading never fails here.
    return TRUE;
}
