// Eigene Erklaerungen der Schnittstellen von Windows.Graphics.Capture und ihrer Helfer,
// die mingw-w64 nicht mitbringt. Kennungen und Reihenfolge der Methoden folgen den
// Metadaten der Windows-Laufzeit; die Kennungen der parametrisierten Schnittstellen sind
// nach dem veroeffentlichten Verfahren berechnet (SHA-1 der Signatur, UUID Version 5).
//
// Jede Schnittstelle, die wir selbst erklaeren, steht hier und nur hier, mit externer
// Bindung. Eine Kopie im anonymen Namensraum waere ein Absturz: GCC weiss dann, dass kein
// Objekt dieser abstrakten Art existieren kann, und ersetzt jeden Aufruf durch einen von
// __cxa_pure_virtual, den das statische Binden offen laesst (der Bau prueft das mit
// werkzeuge/rein_virtuell_pruefen.py).
#pragma once

#include <windows.h>
#include <inspectable.h>
#include <oleauto.h>

#include <cstddef>

namespace plattform::winrt {

// Windows.Graphics.SizeInt32
struct SizeInt32 {
    INT32 Width;
    INT32 Height;
};

// Windows.Foundation.EventRegistrationToken
struct Marke {
    INT64 value;
};

// Beide gehen als Wert in die Aufrufe (Recreate, CreateFreeThreaded, remove_*): acht Bytes,
// die x64 wie eine ganze Zahl in einem Register uebergibt, wie die Laufzeit sie erwartet.
static_assert(sizeof(SizeInt32) == 8 && offsetof(SizeInt32, Height) == 4);
static_assert(sizeof(Marke) == 8);
static_assert(sizeof(boolean) == 1);

// Windows.Foundation.AsyncStatus
enum AsyncStatus : INT32 { async_gestartet = 0, async_fertig = 1, async_abgebrochen = 2, async_fehler = 3 };

// --- COM und die Laufzeit ----------------------------------------------------------
// IAgileObject: ohne Methoden; wer sie nennt, darf von jedem Faden gerufen werden.
constexpr IID iid_agile = {0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};

// IRestrictedErrorInfo
struct IRestrictedErrorInfo : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetErrorDetails(BSTR* beschreibung, HRESULT* fehler,
                                                      BSTR* eingeschraenkt, BSTR* faehigkeit) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetReference(BSTR* verweis) = 0;
};
constexpr IID iid_restricted_error_info = {0x82ba7092, 0x4c88, 0x427d, {0xa7, 0xbc, 0x16, 0xdd, 0x93, 0xfe, 0xb6, 0x7e}};

// Windows.Foundation.IClosable
struct IClosable : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};
constexpr IID iid_closable = {0x30d5a829, 0x7fa4, 0x4026, {0x83, 0xbb, 0xd7, 0x5b, 0xae, 0x4e, 0xa9, 0x9e}};

// Windows.Foundation.IAsyncInfo
struct IAsyncInfo : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Id(UINT32* kennung) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Status(AsyncStatus* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* fehler) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};
constexpr IID iid_async_info = {0x00000036, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// --- Windows.Graphics.DirectX.Direct3D11 -------------------------------------------
// IDirect3DDevice
struct IDirect3DDevice : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Trim() = 0;
};
constexpr IID iid_direct3d_device = {0xa37624ab, 0x8d5f, 0x4650, {0x9d, 0x3e, 0x9e, 0xae, 0x3d, 0x9b, 0xc6, 0x70}};

// IDirect3DDxgiInterfaceAccess (reines IUnknown)
struct IDirect3DDxgiInterfaceAccess : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetInterface(REFIID iid, void** objekt) = 0;
};
constexpr IID iid_dxgi_interface_access = {0xa9b3d012, 0x3df2, 0x4ee3, {0xb8, 0xd1, 0x86, 0x95, 0xf4, 0x57, 0xd3, 0xc1}};

// --- Windows.Graphics.Capture ------------------------------------------------------
struct IGraphicsCaptureItem;
struct IGraphicsCaptureSession;
struct IDirect3D11CaptureFrame;
struct IDirect3D11CaptureFramePool;

// TypedEventHandler<Direct3D11CaptureFramePool, IInspectable>
struct IFramePoolHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IDirect3D11CaptureFramePool* sender, IInspectable* args) = 0;
};
constexpr IID iid_frame_pool_handler = {0x51a947f7, 0x79cf, 0x5a3e, {0xa3, 0xa5, 0x12, 0x89, 0xcf, 0xa6, 0xdf, 0xe8}};

// TypedEventHandler<GraphicsCaptureItem, IInspectable>
struct IItemHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IGraphicsCaptureItem* sender, IInspectable* args) = 0;
};
constexpr IID iid_item_handler = {0xe9c610c0, 0xa68c, 0x5bd9, {0x80, 0x21, 0x85, 0x89, 0x34, 0x6e, 0xee, 0xe2}};

// IGraphicsCaptureItemInterop (reines IUnknown)
struct IGraphicsCaptureItemInterop : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateForWindow(HWND fenster, REFIID iid, void** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateForMonitor(HMONITOR monitor, REFIID iid, void** element) = 0;
};
constexpr IID iid_item_interop = {0x3628e81b, 0x3cac, 0x4c60, {0xb7, 0xf4, 0x23, 0xce, 0x0e, 0x0c, 0x33, 0x56}};

// IGraphicsCaptureItem
struct IGraphicsCaptureItem : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Size(SizeInt32* groesse) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_Closed(IItemHandler* handler, Marke* marke) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_Closed(Marke marke) = 0;
};
constexpr IID iid_capture_item = {0x79c3f95b, 0x31f7, 0x4ec2, {0xa4, 0x64, 0x63, 0x2e, 0xf5, 0xd3, 0x07, 0x60}};

// IDirect3D11CaptureFrame
struct IDirect3D11CaptureFrame : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Surface(IInspectable** oberflaeche) = 0;  // IDirect3DSurface
    virtual HRESULT STDMETHODCALLTYPE get_SystemRelativeTime(INT64* zeit) = 0;      // TimeSpan
    virtual HRESULT STDMETHODCALLTYPE get_ContentSize(SizeInt32* groesse) = 0;
};
constexpr IID iid_capture_frame = {0xfa50c623, 0x38da, 0x4b32, {0xac, 0xf3, 0xfa, 0x97, 0x34, 0xad, 0x80, 0x0e}};

// IDirect3D11CaptureFramePool
struct IDirect3D11CaptureFramePool : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Recreate(IDirect3DDevice* geraet, INT32 format, INT32 anzahl,
                                               SizeInt32 groesse) = 0;
    virtual HRESULT STDMETHODCALLTYPE TryGetNextFrame(IDirect3D11CaptureFrame** bild) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_FrameArrived(IFramePoolHandler* handler, Marke* marke) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_FrameArrived(Marke marke) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCaptureSession(IGraphicsCaptureItem* element,
                                                           IGraphicsCaptureSession** sitzung) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DispatcherQueue(IInspectable** warteschlange) = 0;
};
constexpr IID iid_frame_pool = {0x24eb6d22, 0x1975, 0x422e, {0x82, 0xe7, 0x78, 0x0d, 0xbd, 0x8d, 0xdf, 0x24}};

// IDirect3D11CaptureFramePoolStatics2
struct IDirect3D11CaptureFramePoolStatics2 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateFreeThreaded(IDirect3DDevice* geraet, INT32 format, INT32 anzahl,
                                                         SizeInt32 groesse,
                                                         IDirect3D11CaptureFramePool** vorrat) = 0;
};
constexpr IID iid_frame_pool_statics2 = {0x589b103f, 0x6bbc, 0x5df5, {0xa9, 0x91, 0x02, 0xe2, 0x8b, 0x3b, 0x66, 0xd5}};

// IGraphicsCaptureSessionStatics
struct IGraphicsCaptureSessionStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE IsSupported(boolean* ja) = 0;
};
constexpr IID iid_capture_session_statics = {0x2224a540, 0x5974, 0x49aa, {0xb2, 0x32, 0x08, 0x82, 0x53, 0x6f, 0x4c, 0xb5}};

// IGraphicsCaptureSession
struct IGraphicsCaptureSession : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE StartCapture() = 0;
};
constexpr IID iid_capture_session = {0x814e42a9, 0xf70f, 0x4ad7, {0x93, 0x9b, 0xfd, 0xdc, 0xc6, 0xeb, 0x88, 0x0d}};

// IGraphicsCaptureSession2
struct IGraphicsCaptureSession2 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_IsCursorCaptureEnabled(boolean* an) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsCursorCaptureEnabled(boolean an) = 0;
};
constexpr IID iid_capture_session2 = {0x2c39ae40, 0x7d2e, 0x5044, {0x80, 0x4e, 0x8b, 0x67, 0x99, 0xd4, 0xcf, 0x9e}};

// IGraphicsCaptureSession3
struct IGraphicsCaptureSession3 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_IsBorderRequired(boolean* an) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsBorderRequired(boolean an) = 0;
};
constexpr IID iid_capture_session3 = {0xf2cdd966, 0x22ae, 0x5ea1, {0x95, 0x96, 0x3a, 0x28, 0x93, 0x44, 0xc3, 0xbe}};

// IGraphicsCaptureSession5
struct IGraphicsCaptureSession5 : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_MinUpdateInterval(INT64* ticks) = 0;  // TimeSpan
    virtual HRESULT STDMETHODCALLTYPE put_MinUpdateInterval(INT64 ticks) = 0;
};
constexpr IID iid_capture_session5 = {0x67c0ea62, 0x1f85, 0x5061, {0x92, 0x5a, 0x23, 0x9b, 0xe0, 0xac, 0x09, 0xcb}};

// --- Windows.Foundation.Metadata -------------------------------------------------
// IApiInformationStatics, bis IsPropertyPresent (die Methoden dahinter rufen wir nicht)
struct IApiInformationStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE IsTypePresent(HSTRING typ, boolean* ja) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsMethodPresent(HSTRING typ, HSTRING methode, boolean* ja) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsMethodPresentWithArity(HSTRING typ, HSTRING methode, UINT32 stellen,
                                                               boolean* ja) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsEventPresent(HSTRING typ, HSTRING ereignis, boolean* ja) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsPropertyPresent(HSTRING typ, HSTRING eigenschaft, boolean* ja) = 0;
};
constexpr IID iid_api_information_statics = {0x997439fe, 0xf681, 0x4a11, {0xb4, 0x16, 0xc1, 0x3a, 0x47, 0xe8, 0xba, 0x36}};

// --- Zugriffsanfrage ---------------------------------------------------------------
struct IAccessOperation;

// AsyncOperationCompletedHandler<AppCapabilityAccessStatus>
struct IAccessCompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(IAccessOperation* operation, AsyncStatus status) = 0;
};
constexpr IID iid_access_completed_handler = {0x6ea0f2e9, 0xbc97, 0x58e8, {0xa3, 0xa6, 0xc8, 0x29, 0xb9, 0xe5, 0xf2, 0xaa}};

// IAsyncOperation<AppCapabilityAccessStatus>
struct IAccessOperation : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE put_Completed(IAccessCompletedHandler* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Completed(IAccessCompletedHandler** handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResults(INT32* status) = 0;
};
constexpr IID iid_access_operation = {0x827caf42, 0x5fe6, 0x5b5b, {0x84, 0xce, 0xc4, 0x48, 0x34, 0x13, 0x4d, 0x3d}};

// IGraphicsCaptureAccessStatics
struct IGraphicsCaptureAccessStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE RequestAccessAsync(INT32 art, IAccessOperation** operation) = 0;
};
constexpr IID iid_capture_access_statics = {0x743ed370, 0x06ec, 0x5040, {0xa5, 0x8a, 0x90, 0x1f, 0x0f, 0x75, 0x70, 0x95}};

}  // namespace plattform::winrt
