// Proben der Windows-Laufzeit ueber eigene Schnittstellenerklaerungen: ob Fenster
// aufgenommen werden koennen und welche Eigenschaften die Aufnahmesitzung kennt.
#include <windows.h>
#include <inspectable.h>
#include <roapi.h>
#include <winstring.h>

#include "plattform/system.h"

namespace plattform {
namespace {

// Windows.Graphics.Capture.IGraphicsCaptureSessionStatics
struct ISitzungStatik : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE IsSupported(boolean* ja) = 0;
};
constexpr IID iid_sitzung_statik = {0x2224a540, 0x5974, 0x49aa, {0xb2, 0x32, 0x08, 0x82, 0x53, 0x6f, 0x4c, 0xb5}};

// Windows.Foundation.Metadata.IApiInformationStatics, bis IsPropertyPresent
struct IApiInformationStatik : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE IsTypePresent(HSTRING typ, boolean* ja) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsMethodPresent(HSTRING typ, HSTRING methode, boolean* ja) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsMethodPresentWithArity(HSTRING typ, HSTRING methode, UINT32 stellen,
                                                               boolean* ja) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsEventPresent(HSTRING typ, HSTRING ereignis, boolean* ja) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsPropertyPresent(HSTRING typ, HSTRING eigenschaft, boolean* ja) = 0;
};
constexpr IID iid_api_information_statik = {0x997439fe, 0xf681, 0x4a11, {0xb4, 0x16, 0xc1, 0x3a, 0x47, 0xe8, 0xba, 0x36}};

// Eine HSTRING, die ihr Ende selbst freigibt.
class Laufzeittext {
public:
    explicit Laufzeittext(const char16_t* text) {
        UINT32 n = 0;
        while (text[n]) ++n;
        ergebnis_ = WindowsCreateString(reinterpret_cast<const wchar_t*>(text), n, &h_);
    }
    ~Laufzeittext() {
        if (h_) WindowsDeleteString(h_);
    }
    Laufzeittext(const Laufzeittext&) = delete;
    Laufzeittext& operator=(const Laufzeittext&) = delete;
    HSTRING get() const { return h_; }
    HRESULT ergebnis() const { return ergebnis_; }

private:
    HSTRING h_ = nullptr;
    HRESULT ergebnis_;
};

template <class T>
HRESULT fabrik_holen(const char16_t* klasse, const IID& iid, T** fabrik) {
    *fabrik = nullptr;
    Laufzeittext name(klasse);
    if (FAILED(name.ergebnis())) return name.ergebnis();
    return RoGetActivationFactory(name.get(), iid, reinterpret_cast<void**>(fabrik));
}

}  // namespace

Ergebnis aufnahme_unterstuetzt(bool& ja) {
    ISitzungStatik* statik = nullptr;
    HRESULT hr = fabrik_holen(u"Windows.Graphics.Capture.GraphicsCaptureSession", iid_sitzung_statik, &statik);
    if (FAILED(hr)) return hr;
    boolean wert = 0;
    hr = statik->IsSupported(&wert);
    statik->Release();
    if (SUCCEEDED(hr)) ja = wert != 0;
    return hr;
}

Ergebnis eigenschaft_vorhanden(const char16_t* typ, const char16_t* eigenschaft, bool& ja) {
    IApiInformationStatik* statik = nullptr;
    HRESULT hr = fabrik_holen(u"Windows.Foundation.Metadata.ApiInformation", iid_api_information_statik, &statik);
    if (FAILED(hr)) return hr;
    Laufzeittext t(typ), e(eigenschaft);
    boolean wert = 0;
    hr = FAILED(t.ergebnis()) ? t.ergebnis()
         : FAILED(e.ergebnis()) ? e.ergebnis()
                                : statik->IsPropertyPresent(t.get(), e.get(), &wert);
    statik->Release();
    if (SUCCEEDED(hr)) ja = wert != 0;
    return hr;
}

}  // namespace plattform
