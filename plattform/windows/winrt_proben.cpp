// Proben der Windows-Laufzeit: ob Fenster aufgenommen werden koennen und welche
// Eigenschaften die Aufnahmesitzung kennt. Die Schnittstellen kommen aus derselben
// Erklaerung wie die der Aufnahme (keine eigenen Kopien, siehe dort).
// Gescheiterte Proben geben ihre Fehlerbeschreibung an merken ab, wie jeder Aufruf der
// Aufnahme: sonst hinge eine alte Beschreibung mit demselben Code an der Meldung eines
// spaeteren Fehlers (die Aufnahme fragt beim Start MinUpdateInterval hier ab).
#include "plattform/system.h"
#include "plattform/windows/aufnahmewege.h"
#include "plattform/windows/aufnahme/com.h"
#include "plattform/windows/aufnahme/fehlerinfo.h"
#include "plattform/windows/aufnahme/laufzeit_schnittstellen.h"

namespace plattform {

using winrt::Com;
using winrt::fabrik_holen;
using winrt::Laufzeitname;

Ergebnis dienst::aufnahme_unterstuetzt(bool& ja) {
    Com<winrt::IGraphicsCaptureSessionStatics> statik;
    HRESULT hr = fabrik_holen(L"Windows.Graphics.Capture.GraphicsCaptureSession",
                              winrt::iid_capture_session_statics, statik);
    if (FAILED(hr)) return winrt::merken(hr);
    boolean wert = 0;
    hr = statik->IsSupported(&wert);
    if (SUCCEEDED(hr)) ja = wert != 0;
    return winrt::merken(hr);
}

Ergebnis dienst::eigenschaft_vorhanden(const char16_t* typ, const char16_t* eigenschaft, bool& ja) {
    Com<winrt::IApiInformationStatics> statik;
    HRESULT hr = fabrik_holen(L"Windows.Foundation.Metadata.ApiInformation", winrt::iid_api_information_statics,
                              statik);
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
