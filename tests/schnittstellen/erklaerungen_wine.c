/* Die Erklaerungen aus den Kopfdateien von Wine 10 (libwine-dev), als C uebersetzt: Wines
   C++-Erklaerungen der Laufzeit lassen sich mit GCC nicht uebersetzen (boolean und BYTE sind
   derselbe Typ). Plaetze aus der Methodentabelle (offsetof), Kennungen aus DEFINE_GUID. */
#include <windows.h>
#include <ole2.h>
#include <rpc.h>
#include <rpcndr.h>
#include <wtypes.h>
#include <unknwn.h>
#include <objidl.h>
#include <oaidl.h>
#include <stddef.h>

/* Jede Kennung der folgenden Kopfdateien als eigene Konstante dieser Einheit: so kommt keine
   aus einer Bibliothek von mingw-w64 (die waere keine unabhaengige Quelle mehr). Die oben
   eingelesenen Dateien binden guiddef.h nicht noch einmal ein, die Erklaerung bleibt. */
#undef DEFINE_GUID
/* Each GUID from the headers below becomes a static constant in this unit, with fields in GUID
   order (Data1, Data2, Data3, eight bytes). Because it is internal, the table can take its address
   without linking anything. The unused attribute silences warnings for the many GUIDs the headers
   define that the table never names. */
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    static const GUID name __attribute__((unused)) = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

#include <restrictederrorinfo.h>
#include <asyncinfo.h>
#include <windows.foundation.h>
#include <windows.foundation.metadata.h>
#include <windows.graphics.directx.direct3d11.h>
#include <windows.graphics.capture.h>
#include <windows.graphics.capture.interop.h>
#include <windows.security.authorization.appcapabilityaccess.h>

#include "erklaerung.h"

/* Zwei Stufen, damit CAPTURE(...) vor dem Zusammenfuegen der Namen eingesetzt ist. */
#define TABELLE_(c) c##Vtbl
/* The extra stage lets the argument expand before pasting.
   TABELLE(CAPTURE(IGraphicsCaptureSession)) first becomes
   TABELLE_(__x_ABI_CWindows_CGraphics_CCapture_CIGraphicsCaptureSession) and then that name with
   Vtbl appended. Pasting directly would glue Vtbl onto the unexpanded CAPTURE(...) tokens. */
#define TABELLE(c) TABELLE_(c)
#define KENNUNG_(c) IID_##c
/* Builds the IID_ constant name in the same two stages, so KENNUNG(CAPTURE(x)) names the constant
   that the redefined DEFINE_GUID created above. */
#define KENNUNG(c) KENNUNG_(c)
/* A C method table is a struct with one function pointer per slot, starting with QueryInterface at
   offset 0, so the offset divided by the pointer size is the slot index. Example for IClosable,
   which follows the three IUnknown and three IInspectable slots: Close sits at offset 48 on 64
   bit, and 48 / 8 = 6. */
#define PLATZ(c, m) {#m, (int)(offsetof(TABELLE(c), m) / sizeof(void*))}
/* The table size divided by the pointer size counts every slot, inherited ones included. For
   IClosable that is 7. The test uses this to check that our last method ends the table. Unnamed
   trailing methods entries are zero-filled, which gives the terminating name == 0. The cast relies
   on Kennung and GUID sharing one 16-byte layout. */
#define ERKLAERUNG(unser_name, c, ...) \
    {unser_name, (const Kennung*)&KENNUNG(c), (int)(sizeof(TABELLE(c)) / sizeof(void*)), {__VA_ARGS__}}

/* Prefixes Wine's flattened namespace, so CAPTURE(IGraphicsCaptureItem) names
   __x_ABI_CWindows_CGraphics_CCapture_CIGraphicsCaptureItem. */
#define CAPTURE(n) __x_ABI_CWindows_CGraphics_CCapture_C##n

/* The first string of each entry must equal a name in the test's own list, because the test looks
   every entry up by that name and aborts when it is missing. Each entry here carries a nonzero
   slot count. */
static const Erklaerung erklaerungen[] = {
    ERKLAERUNG("IRestrictedErrorInfo", IRestrictedErrorInfo, PLATZ(IRestrictedErrorInfo, GetErrorDetails),
               PLATZ(IRestrictedErrorInfo, GetReference)),
    ERKLAERUNG("IClosable", __x_ABI_CWindows_CFoundation_CIClosable,
               PLATZ(__x_ABI_CWindows_CFoundation_CIClosable, Close)),
    ERKLAERUNG("IAsyncInfo", IAsyncInfo, PLATZ(IAsyncInfo, get_Id), PLATZ(IAsyncInfo, get_Status),
               PLATZ(IAsyncInfo, get_ErrorCode), PLATZ(IAsyncInfo, Cancel), PLATZ(IAsyncInfo, Close)),
    ERKLAERUNG("IDirect3DDevice", __x_ABI_CWindows_CGraphics_CDirectX_CDirect3D11_CIDirect3DDevice,
               PLATZ(__x_ABI_CWindows_CGraphics_CDirectX_CDirect3D11_CIDirect3DDevice, Trim)),
    ERKLAERUNG("IFramePoolHandler",
               __FITypedEventHandler_2_Windows__CGraphics__CCapture__CDirect3D11CaptureFramePool_IInspectable,
               PLATZ(__FITypedEventHandler_2_Windows__CGraphics__CCapture__CDirect3D11CaptureFramePool_IInspectable,
                     Invoke)),
    ERKLAERUNG("IItemHandler", __FITypedEventHandler_2_Windows__CGraphics__CCapture__CGraphicsCaptureItem_IInspectable,
               PLATZ(__FITypedEventHandler_2_Windows__CGraphics__CCapture__CGraphicsCaptureItem_IInspectable, Invoke)),
    ERKLAERUNG("IGraphicsCaptureItemInterop", IGraphicsCaptureItemInterop,
               PLATZ(IGraphicsCaptureItemInterop, CreateForWindow), PLATZ(IGraphicsCaptureItemInterop, CreateForMonitor)),
    ERKLAERUNG("IGraphicsCaptureItem", CAPTURE(IGraphicsCaptureItem), PLATZ(CAPTURE(IGraphicsCaptureItem), get_DisplayName),
               PLATZ(CAPTURE(IGraphicsCaptureItem), get_Size), PLATZ(CAPTURE(IGraphicsCaptureItem), add_Closed),
               PLATZ(CAPTURE(IGraphicsCaptureItem), remove_Closed)),
    ERKLAERUNG("IDirect3D11CaptureFrame", CAPTURE(IDirect3D11CaptureFrame),
               PLATZ(CAPTURE(IDirect3D11CaptureFrame), get_Surface),
               PLATZ(CAPTURE(IDirect3D11CaptureFrame), get_SystemRelativeTime),
               PLATZ(CAPTURE(IDirect3D11CaptureFrame), get_ContentSize)),
    ERKLAERUNG("IDirect3D11CaptureFramePool", CAPTURE(IDirect3D11CaptureFramePool),
               PLATZ(CAPTURE(IDirect3D11CaptureFramePool), Recreate),
               PLATZ(CAPTURE(IDirect3D11CaptureFramePool), TryGetNextFrame),
               PLATZ(CAPTURE(IDirect3D11CaptureFramePool), add_FrameArrived),
               PLATZ(CAPTURE(IDirect3D11CaptureFramePool), remove_FrameArrived),
               PLATZ(CAPTURE(IDirect3D11CaptureFramePool), CreateCaptureSession),
               PLATZ(CAPTURE(IDirect3D11CaptureFramePool), get_DispatcherQueue)),
    ERKLAERUNG("IDirect3D11CaptureFramePoolStatics2", CAPTURE(IDirect3D11CaptureFramePoolStatics2),
               PLATZ(CAPTURE(IDirect3D11CaptureFramePoolStatics2), CreateFreeThreaded)),
    ERKLAERUNG("IGraphicsCaptureSessionStatics", CAPTURE(IGraphicsCaptureSessionStatics),
               PLATZ(CAPTURE(IGraphicsCaptureSessionStatics), IsSupported)),
    ERKLAERUNG("IGraphicsCaptureSession", CAPTURE(IGraphicsCaptureSession),
               PLATZ(CAPTURE(IGraphicsCaptureSession), StartCapture)),
    ERKLAERUNG("IGraphicsCaptureSession2", CAPTURE(IGraphicsCaptureSession2),
               PLATZ(CAPTURE(IGraphicsCaptureSession2), get_IsCursorCaptureEnabled),
               PLATZ(CAPTURE(IGraphicsCaptureSession2), put_IsCursorCaptureEnabled)),
    ERKLAERUNG("IGraphicsCaptureSession3", CAPTURE(IGraphicsCaptureSession3),
               PLATZ(CAPTURE(IGraphicsCaptureSession3), get_IsBorderRequired),
               PLATZ(CAPTURE(IGraphicsCaptureSession3), put_IsBorderRequired)),
    ERKLAERUNG("IApiInformationStatics", __x_ABI_CWindows_CFoundation_CMetadata_CIApiInformationStatics,
               PLATZ(__x_ABI_CWindows_CFoundation_CMetadata_CIApiInformationStatics, IsTypePresent),
               PLATZ(__x_ABI_CWindows_CFoundation_CMetadata_CIApiInformationStatics, IsMethodPresent),
               PLATZ(__x_ABI_CWindows_CFoundation_CMetadata_CIApiInformationStatics, IsMethodPresentWithArity),
               PLATZ(__x_ABI_CWindows_CFoundation_CMetadata_CIApiInformationStatics, IsEventPresent),
               PLATZ(__x_ABI_CWindows_CFoundation_CMetadata_CIApiInformationStatics, IsPropertyPresent)),
    ERKLAERUNG("IAccessCompletedHandler", __FIAsyncOperationCompletedHandler_1_AppCapabilityAccessStatus,
               PLATZ(__FIAsyncOperationCompletedHandler_1_AppCapabilityAccessStatus, Invoke)),
    ERKLAERUNG("IAccessOperation", __FIAsyncOperation_1_AppCapabilityAccessStatus,
               PLATZ(__FIAsyncOperation_1_AppCapabilityAccessStatus, put_Completed),
               PLATZ(__FIAsyncOperation_1_AppCapabilityAccessStatus, get_Completed),
               PLATZ(__FIAsyncOperation_1_AppCapabilityAccessStatus, GetResults)),
};

/* The count is derived from the array, so adding an entry needs no other change. */
const Quelle quelle_wine = {"Wine 10", erklaerungen, (int)(sizeof erklaerungen / sizeof erklaerungen[0])};
