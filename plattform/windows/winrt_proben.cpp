// Proben der Windows-Laufzeit ueber eigene Schnittstellenerklaerungen: ob Fenster
// aufgenommen werden koennen und welche Eigenschaften die Aufnahmesitzung kennt.
// Gescheiterte Proben geben ihre Fehlerbeschreibung an merken ab, wie jeder Aufruf der
// Aufnahme: sonst hinge eine alte Beschreibung mit demselben Code an der Meldung eines
// spaeteren Fehlers (die Aufnahme fragt beim Start MinUpdateInterval hier ab).
#include "plattform/system.h"
#include "plattform/windows/aufnahme/com.h"
#include "plattform/windows/aufnahme/fehlerinfo.h"

namespace plattform {
namespace {

using winrt::Com;
using winrt::fabrik_holen;
using winrt::Laufzeitname;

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

}  // namespace

Ergebnis aufnahme_unterstuetzt(bool& ja) {
    Com<ISitzungStatik> statik;
    HRESULT hr = fabrik_holen(L"Windows.Graphics.Capture.GraphicsCaptureSession", iid_sitzung_statik, statik);
    if (FAILED(hr)) return winrt::merken(hr);
    boolean wert = 0;
    hr = statik->IsSupported(&wert);
    if (SUCCEEDED(hr)) ja = wert != 0;
    return winrt::merken(hr);
}

Ergebnis eigenschaft_vorhanden(const char16_t* typ, const char16_t* eigenschaft, bool& ja) {
    Com<IApiInformationStatik> statik;
    HRESULT hr = fabrik_holen(L"Windows.Foundation.Metadata.ApiInformation", iid_api_information_statik, statik);
    if (FAILED(hr)) return winrt::merken(hr);
    Laufzeitname t(typ), e(eigenschaft);
    boolean wert = 0;
    hr = FAILED(t.ergebnis()) ? t.ergebnis()
         : FAILED(e.ergebnis()) ? e.ergebnis()
                                : statik->IsPropertyPresent(t.get(), e.get(), &wert);
    if (SUCCEEDED(hr)) ja = wert != 0;
    return winrt::merken(hr);
}

}  // namespace plattform
