// Die Schnittstellen, die der nachgebildete Aufnahmedienst anbietet. Wo die aus den Metadaten
// erzeugten Kopfdateien von mingw-w64 12 (im Wine-10-Baum) eine Schnittstelle erklaeren, gelten
// sie; nur was dort fehlt, steht hier, nach der Dokumentation der Windows-Laufzeit und mit
// Kennungen der parametrisierten Schnittstellen nach dem veroeffentlichten Verfahren (SHA-1 der
// Signatur). Mit Absicht nichts aus plattform/windows/aufnahme: ein Fehler dort soll hier
// auffallen, nicht sich wiederholen.
#pragma once

#include <windows.h>
#include <activation.h>
#include <d3d11.h>
#include <dxgi.h>
#include <inspectable.h>
#include <roapi.h>
#include <winstring.h>

// Die Kopfdatei der Komposition (von der Interop-Datei eingebunden) ist mit C++ nicht
// uebersetzbar (Aufzaehlungen ausserhalb ihres Namensraums) und wird hier nicht gebraucht.
#define __windows_ui_composition_h__
#include <asyncinfo.h>
#include <windows.foundation.h>
#include <windows.foundation.metadata.h>
#include <windows.graphics.capture.h>
#include <windows.graphics.capture.interop.h>
#include <windows.graphics.directx.direct3d11.h>

namespace dienst {

namespace wf = ABI::Windows::Foundation;
namespace wgc = ABI::Windows::Graphics::Capture;
namespace wd3d = ABI::Windows::Graphics::DirectX::Direct3D11;

// Windows.Graphics.SizeInt32 und Windows.Foundation.TimeSpan, wie die Laufzeit sie uebergibt.
struct Groesse {
    // Laid out as two consecutive INT32 values, which is how SizeInt32 is passed by value in the
    // methods below.
    INT32 Width;
    INT32 Height;
};
using Zeitspanne = INT64;

// Forward declarations, because the handler interfaces declared outside the namespace refer to
// these types before they are defined.
struct IGraphicsCaptureItem;
struct IDirect3D11CaptureFramePool;
struct IAccessOperation;

}  // namespace dienst

// Ausserhalb des Namensraums, damit __uuidof sie findet (mingw-w64: __CRT_UUID_DECL).
struct DECLSPEC_NOVTABLE IDirect3DDxgiInterfaceAccess : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetInterface(REFIID iid, void** objekt) = 0;
};
// This gives __uuidof an IID for this interface, so Objekt's QueryInterface can match it. Geraet
// lists it so that callers can reach the DXGI device.
__CRT_UUID_DECL(IDirect3DDxgiInterfaceAccess, 0xa9b3d012, 0x3df2, 0x4ee3, 0xb8, 0xd1, 0x86, 0x95, 0xf4, 0x57, 0xd3,
                0xc1)

// TypedEventHandler<GraphicsCaptureItem, Object>
struct DECLSPEC_NOVTABLE IDienstElementHandler : IUnknown {
    // The sender comes first and the event arguments second. Events that carry no argument data
    // can pass no object here.
    virtual HRESULT STDMETHODCALLTYPE Invoke(dienst::IGraphicsCaptureItem* absender, IInspectable* angaben) = 0;
};
// An item object's QueryInterface matches a handler only by this value, so it must equal the IID
// that callers compute for the same parameterized type.
__CRT_UUID_DECL(IDienstElementHandler, 0xe9c610c0, 0xa68c, 0x5bd9, 0x80, 0x21, 0x85, 0x89, 0x34, 0x6e, 0xee, 0xe2)

// TypedEventHandler<Direct3D11CaptureFramePool, Object>
struct DECLSPEC_NOVTABLE IDienstVorratHandler : IUnknown {
    // A frame pool passes itself as the sender when it raises FrameArrived.
    virtual HRESULT STDMETHODCALLTYPE Invoke(dienst::IDirect3D11CaptureFramePool* absender,
                                             IInspectable* angaben) = 0;
};
__CRT_UUID_DECL(IDienstVorratHandler, 0x51a947f7, 0x79cf, 0x5a3e, 0xa3, 0xa5, 0x12, 0x89, 0xcf, 0xa6, 0xdf, 0xe8)

namespace dienst {

// The method order is the vtable order after IUnknown's and IInspectable's six slots. Reordering
// moves every later call to the wrong slot for callers built against the runtime's interface.
struct DECLSPEC_NOVTABLE IGraphicsCaptureItem : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Size(Groesse* groesse) = 0;
    // add_Closed returns a token. remove_Closed with that token unregisters the handler, and an
    // unknown token is not an error, as in Ereignisliste::abmelden.
    virtual HRESULT STDMETHODCALLTYPE add_Closed(IDienstElementHandler* handler, EventRegistrationToken* marke) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_Closed(EventRegistrationToken marke) = 0;
};

struct DECLSPEC_NOVTABLE IDirect3D11CaptureFrame : IInspectable {
    // The surface comes back as a runtime IDirect3DSurface, not as a D3D11 texture.
    virtual HRESULT STDMETHODCALLTYPE get_Surface(wd3d::IDirect3DSurface** oberflaeche) = 0;
    // The time is in TimeSpan units of 100 ns, the same unit jetzt_100ns produces.
    virtual HRESULT STDMETHODCALLTYPE get_SystemRelativeTime(Zeitspanne* zeit) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentSize(Groesse* groesse) = 0;
};

struct DECLSPEC_NOVTABLE IDirect3D11CaptureFramePool : IInspectable {
    // Recreate takes the same arguments as CreateFreeThreaded, in the same order.
    virtual HRESULT STDMETHODCALLTYPE Recreate(wd3d::IDirect3DDevice* geraet, INT32 format, INT32 anzahl,
                                               Groesse groesse) = 0;
    // TryGetNextFrame belongs in slot order between Recreate and add_FrameArrived, matching the
    // runtime layout.
    virtual HRESULT STDMETHODCALLTYPE TryGetNextFrame(IDirect3D11CaptureFrame** bild) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_FrameArrived(IDienstVorratHandler* handler,
                                                       EventRegistrationToken* marke) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_FrameArrived(EventRegistrationToken marke) = 0;
    // A session is created from the pool, binding one item to it.
    virtual HRESULT STDMETHODCALLTYPE CreateCaptureSession(IGraphicsCaptureItem* element,
                                                           wgc::IGraphicsCaptureSession** sitzung) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DispatcherQueue(IInspectable** warteschlange) = 0;
};

struct DECLSPEC_NOVTABLE IDirect3D11CaptureFramePoolStatics2 : IInspectable {
    // The pool's size travels by value. Vorratfabrik rejects any width or height below 1 and any
    // format other than format_b8g8r8a8.
    virtual HRESULT STDMETHODCALLTYPE CreateFreeThreaded(wd3d::IDirect3DDevice* geraet, INT32 format, INT32 anzahl,
                                                         Groesse groesse, IDirect3D11CaptureFramePool** vorrat) = 0;
};

// This interface holds the cursor property. Apifabrik reports that property present under every
// configured version except w1903.
struct DECLSPEC_NOVTABLE IGraphicsCaptureSession2 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_IsCursorCaptureEnabled(boolean* an) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsCursorCaptureEnabled(boolean an) = 0;
};
// This interface holds the border property. Apifabrik reports it present only for w24h2.
struct DECLSPEC_NOVTABLE IGraphicsCaptureSession3 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_IsBorderRequired(boolean* an) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsBorderRequired(boolean an) = 0;
};
// This interface holds the update-interval property. Apifabrik reports it present only for w24h2,
// and Objekt::angeboten lets a session deny the interface itself.
struct DECLSPEC_NOVTABLE IGraphicsCaptureSession5 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_MinUpdateInterval(Zeitspanne* abstand) = 0;
    // The interval uses the same 100 ns unit as Zeitspanne elsewhere.
    virtual HRESULT STDMETHODCALLTYPE put_MinUpdateInterval(Zeitspanne abstand) = 0;
};

// Windows.Security.Authorization.AppCapabilityAccess.AppCapabilityAccessStatus
enum Zugriffsstatus : INT32 {
    // These are the explicit values the runtime uses for AppCapabilityAccessStatus. The numbers
    // cross the ABI as INT32 and must not change.
    zugriff_vom_system_verweigert = 0,
    zugriff_nicht_deklariert = 1,
    zugriff_vom_nutzer_verweigert = 2,
    zugriff_rueckfrage_noetig = 3,
    // zugriff_erlaubt is the only status that grants capture.
    zugriff_erlaubt = 4,
};

// AsyncOperationCompletedHandler<AppCapabilityAccessStatus>
struct DECLSPEC_NOVTABLE IAccessCompletedHandler : IUnknown {
    // Invoke receives the finished operation and its AsyncStatus. A handler then calls GetResults
    // on that operation.
    virtual HRESULT STDMETHODCALLTYPE Invoke(IAccessOperation* operation, AsyncStatus status) = 0;
};
// IAsyncOperation<AppCapabilityAccessStatus>
struct DECLSPEC_NOVTABLE IAccessOperation : IInspectable {
    // The three methods follow the order of IAsyncOperation, which begins with put_Completed and
    // get_Completed before GetResults.
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IAccessCompletedHandler* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IAccessCompletedHandler** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResults(Zugriffsstatus* status) = 0;
};
struct DECLSPEC_NOVTABLE IGraphicsCaptureAccessStatics : IInspectable {
    // This is the statics interface that Zugriffsfabrik implements by passing the call on to
    // zugriff_erbitten.
    virtual HRESULT STDMETHODCALLTYPE RequestAccessAsync(INT32 art, IAccessOperation** operation) = 0;
};

}  // namespace dienst

// Objekt's QueryInterface compares the caller's IID against these values through __uuidof. A value
// that differs from the caller's makes QueryInterface answer E_NOINTERFACE.
__CRT_UUID_DECL(dienst::IGraphicsCaptureItem, 0x79c3f95b, 0x31f7, 0x4ec2, 0xa4, 0x64, 0x63, 0x2e, 0xf5, 0xd3, 0x07,
                0x60)
__CRT_UUID_DECL(dienst::IDirect3D11CaptureFrame, 0xfa50c623, 0x38da, 0x4b32, 0xac, 0xf3, 0xfa, 0x97, 0x34, 0xad,
                0x80, 0x0e)
__CRT_UUID_DECL(dienst::IDirect3D11CaptureFramePool, 0x24eb6d22, 0x1975, 0x422e, 0x82, 0xe7, 0x78, 0x0d, 0xbd,
                0x8d, 0xdf, 0x24)
__CRT_UUID_DECL(dienst::IDirect3D11CaptureFramePoolStatics2, 0x589b103f, 0x6bbc, 0x5df5, 0xa9, 0x91, 0x02, 0xe2,
                0x8b, 0x3b, 0x66, 0xd5)
__CRT_UUID_DECL(dienst::IGraphicsCaptureSession2, 0x2c39ae40, 0x7d2e, 0x5044, 0x80, 0x4e, 0x8b, 0x67, 0x99, 0xd4,
                0xcf, 0x9e)
__CRT_UUID_DECL(dienst::IGraphicsCaptureSession3, 0xf2cdd966, 0x22ae, 0x5ea1, 0x95, 0x96, 0x3a, 0x28, 0x93, 0x44,
                0xc3, 0xbe)
__CRT_UUID_DECL(dienst::IGraphicsCaptureSession5, 0x67c0ea62, 0x1f85, 0x5061, 0x92, 0x5a, 0x23, 0x9b, 0xe0, 0xac,
                0x09, 0xcb)
__CRT_UUID_DECL(dienst::IAccessCompletedHandler, 0x6ea0f2e9, 0xbc97, 0x58e8, 0xa3, 0xa6, 0xc8, 0x29, 0xb9, 0xe5,
                0xf2, 0xaa)
__CRT_UUID_DECL(dienst::IAccessOperation, 0x827caf42, 0x5fe6, 0x5b5b, 0x84, 0xce, 0xc4, 0x48, 0x34, 0x13, 0x4d,
                0x3d)
__CRT_UUID_DECL(dienst::IGraphicsCaptureAccessStatics, 0x743ed370, 0x06ec, 0x5040, 0xa5, 0x8a, 0x90, 0x1f, 0x0f,
                0x75, 0x70, 0x95)
