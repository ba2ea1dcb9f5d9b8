// Die Bitte um randlose Aufnahme (GraphicsCaptureAccess.RequestAccessAsync) und das
// Warten ohne Zeitgrenze auf die Antwort des Systems.
#include "plattform/aufnahme.h"

#include <windows.h>

#include "plattform/windows/aufnahmewege.h"
#include "plattform/windows/aufnahme/agiles_objekt.h"
#include "plattform/windows/aufnahme/com.h"
#include "plattform/windows/aufnahme/fehlerinfo.h"
#include "plattform/windows/aufnahme/laufzeit_schnittstellen.h"
#include "plattform/windows/aufnahme/zugriff.h"

namespace plattform {
namespace {

using winrt::Com;

// Setzt ein Win32-Ereignis, sobald die Operation fertig ist (auf welchem Faden auch immer).
class Fertigmelder final : public winrt::AgilesObjekt<winrt::IAccessCompletedHandler> {
public:
    explicit Fertigmelder(HANDLE ereignis)
        : winrt::AgilesObjekt<winrt::IAccessCompletedHandler>(winrt::iid_access_completed_handler),
          ereignis_(ereignis) {}

    HRESULT STDMETHODCALLTYPE Invoke(winrt::IAccessOperation*, winrt::AsyncStatus) override {
        SetEvent(ereignis_);
        return S_OK;
    }

private:
    ~Fertigmelder() override { CloseHandle(ereignis_); }
    HANDLE ereignis_;  // eigener Griff, mit dem Melder geschlossen
};

}  // namespace

namespace winrt {

HRESULT zugriff_abwarten(IAccessOperation* operation, std::int32_t& status) {
    if (!operation) return merken(E_POINTER);
    HANDLE fertig = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!fertig) return merken(aus_win32_fehlschlag(GetLastError()));
    // Der Melder bekommt einen eigenen Griff: so bleibt das Ereignis gueltig, auch wenn
    // das System den Melder erst nach unserem Warten loslaesst.
    HANDLE fuer_melder = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), fertig, GetCurrentProcess(), &fuer_melder, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        const DWORD fehler = GetLastError();
        CloseHandle(fertig);
        return merken(aus_win32_fehlschlag(fehler));
    }
    auto* melder = new Fertigmelder(fuer_melder);
    HRESULT hr = operation->put_Completed(melder);
    melder->Release();
    if (SUCCEEDED(hr)) WaitForSingleObject(fertig, INFINITE);
    CloseHandle(fertig);
    if (FAILED(hr)) return merken(hr);

    Com<IAsyncInfo> info;
    hr = operation->QueryInterface(iid_async_info, info.setzen_void());
    if (FAILED(hr)) return merken(hr);
    AsyncStatus zustand = async_gestartet;
    hr = info->get_Status(&zustand);
    if (FAILED(hr)) return merken(hr);
    if (zustand == async_abgebrochen) return merken(e_abgebrochen);
    if (zustand == async_fehler) {
        HRESULT fehler = E_FAIL;
        if (FAILED(info->get_ErrorCode(&fehler))) return merken(E_FAIL);
        return merken(FAILED(fehler) ? fehler : E_FAIL);
    }
    INT32 antwort = 0;
    hr = operation->GetResults(&antwort);
    if (SUCCEEDED(hr)) status = antwort;
    return merken(hr);
}

}  // namespace winrt

Ergebnis dienst::aufnahmezugriff_erbitten(std::int32_t art, std::int32_t& status) {
    Com<winrt::IGraphicsCaptureAccessStatics> statik;
    HRESULT hr = winrt::fabrik_holen(L"Windows.Graphics.Capture.GraphicsCaptureAccess",
                                     winrt::iid_capture_access_statics, statik);
    if (FAILED(hr)) return winrt::merken(hr);
    Com<winrt::IAccessOperation> operation;
    hr = statik->RequestAccessAsync(art, operation.setzen());
    if (FAILED(hr)) return winrt::merken(hr);
    if (!operation) return winrt::merken(E_POINTER);

    return winrt::zugriff_abwarten(operation.get(), status);
}

}  // namespace plattform
