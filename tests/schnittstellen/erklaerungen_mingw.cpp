// Die Erklaerungen aus den Kopfdateien von mingw-w64 12 (Debian 13, im Wine-Baum): Kennungen
// ueber __uuidof, Plaetze aus den Methodenzeigern. Diese Einheit liest nur diese Kopfdateien,
// nie unsere eigenen Erklaerungen. Die Zahl aller Plaetze sagt C++ nicht (plaetze 0).
#include <windows.h>
#include <objidl.h>
#include <asyncinfo.h>
#include <windows.foundation.h>
#include <windows.foundation.metadata.h>
#include <windows.graphics.directx.direct3d11.h>
#include <windows.graphics.capture.h>
// Die Erklaerung der Oberflaechen von Windows.UI.Composition, die die Interop-Datei mitliest,
// uebersetzt GCC in C++ nicht (Aufzaehlungen ohne Namensraum); IGraphicsCaptureItemInterop
// braucht nichts daraus.
#define __windows_ui_composition_h__
#include <windows.graphics.capture.interop.h>

#include "erklaerung.h"

namespace {

#define PLATZ(typ, m) Methodenplatz{#m, platz_von(&typ::m)}
#define ERKLAERUNG(unser_name, typ, ...) \
    Erklaerung { unser_name, reinterpret_cast<const Kennung*>(&__uuidof(typ)), 0, { __VA_ARGS__ } }

using ApiInformation = ABI::Windows::Foundation::Metadata::IApiInformationStatics;
using Sitzung = ABI::Windows::Graphics::Capture::IGraphicsCaptureSession;
using Sitzungsstatik = ABI::Windows::Graphics::Capture::IGraphicsCaptureSessionStatics;
using Geraet = ABI::Windows::Graphics::DirectX::Direct3D11::IDirect3DDevice;
using Schliessbar = ABI::Windows::Foundation::IClosable;

const Erklaerung erklaerungen[] = {
    ERKLAERUNG("IAgileObject", IAgileObject),
    ERKLAERUNG("IClosable", Schliessbar, PLATZ(Schliessbar, Close)),
    ERKLAERUNG("IAsyncInfo", IAsyncInfo, PLATZ(IAsyncInfo, get_Id), PLATZ(IAsyncInfo, get_Status),
               PLATZ(IAsyncInfo, get_ErrorCode), PLATZ(IAsyncInfo, Cancel), PLATZ(IAsyncInfo, Close)),
    ERKLAERUNG("IDirect3DDevice", Geraet, PLATZ(Geraet, Trim)),
    ERKLAERUNG("IGraphicsCaptureItemInterop", IGraphicsCaptureItemInterop,
               PLATZ(IGraphicsCaptureItemInterop, CreateForWindow),
               PLATZ(IGraphicsCaptureItemInterop, CreateForMonitor)),
    ERKLAERUNG("IGraphicsCaptureSessionStatics", Sitzungsstatik, PLATZ(Sitzungsstatik, IsSupported)),
    ERKLAERUNG("IGraphicsCaptureSession", Sitzung, PLATZ(Sitzung, StartCapture)),
    ERKLAERUNG("IApiInformationStatics", ApiInformation, PLATZ(ApiInformation, IsTypePresent),
               PLATZ(ApiInformation, IsMethodPresent), PLATZ(ApiInformation, IsMethodPresentWithArity),
               PLATZ(ApiInformation, IsEventPresent), PLATZ(ApiInformation, IsPropertyPresent)),
};

}  // namespace

const Quelle quelle_mingw = {"mingw-w64 12", erklaerungen, static_cast<int>(sizeof erklaerungen / sizeof erklaerungen[0])};
