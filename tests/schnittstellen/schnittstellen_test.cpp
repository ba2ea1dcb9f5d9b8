// Unsere Erklaerungen der Schnittstellen der Aufnahme gegen unabhaengige Quellen: die
// Kopfdateien von mingw-w64 12 und von Wine 10 (Kennungen und Plaetze der Methoden) und die
// DLLs, die Wine selbst mitbringt (Kennungen). Ein Fehler hier waere unter Wine mit einem
// nachgebildeten Dienst unsichtbar, wenn der dieselben Erklaerungen benutzte, und auf jedem
// echten Windows ein Absturz oder E_NOINTERFACE.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "plattform/windows/aufnahme/laufzeit_schnittstellen.h"
#include "tests/schnittstellen/erklaerung.h"

namespace {

namespace w = plattform::winrt;

// Slots come from member pointers to our C++ declarations via platz_von. A method that is not
// virtual, or that is reached through an offset, yields -1, which the slot test rejects.
#define PLATZ(typ, m) Methodenplatz{#m, platz_von(&w::typ::m)}
// The stringized type becomes the name, so it must match the unser_name the sources use. Slot
// count stays 0 because C++ does not reveal the table size.
#define UNSERE(typ, kennung, ...) \
    Erklaerung { #typ, reinterpret_cast<const Kennung*>(&w::kennung), 0, { __VA_ARGS__ } }

// The reference list: every name that either source declares must appear here, and every entry
// here must either have a source or be listed in ohne_quelle.
const Erklaerung unsere[] = {
    UNSERE(IAgileObject, iid_agile),
    UNSERE(IRestrictedErrorInfo, iid_restricted_error_info, PLATZ(IRestrictedErrorInfo, GetErrorDetails),
           PLATZ(IRestrictedErrorInfo, GetReference)),
    UNSERE(IClosable, iid_closable, PLATZ(IClosable, Close)),
    UNSERE(IAsyncInfo, iid_async_info, PLATZ(IAsyncInfo, get_Id), PLATZ(IAsyncInfo, get_Status),
           PLATZ(IAsyncInfo, get_ErrorCode), PLATZ(IAsyncInfo, Cancel), PLATZ(IAsyncInfo, Close)),
    UNSERE(IDirect3DDevice, iid_direct3d_device, PLATZ(IDirect3DDevice, Trim)),
    UNSERE(IDirect3DDxgiInterfaceAccess, iid_dxgi_interface_access, PLATZ(IDirect3DDxgiInterfaceAccess, GetInterface)),
    UNSERE(IFramePoolHandler, iid_frame_pool_handler, PLATZ(IFramePoolHandler, Invoke)),
    UNSERE(IItemHandler, iid_item_handler, PLATZ(IItemHandler, Invoke)),
    UNSERE(IGraphicsCaptureItemInterop, iid_item_interop, PLATZ(IGraphicsCaptureItemInterop, CreateForWindow),
           PLATZ(IGraphicsCaptureItemInterop, CreateForMonitor)),
    UNSERE(IGraphicsCaptureItem, iid_capture_item, PLATZ(IGraphicsCaptureItem, get_DisplayName),
           PLATZ(IGraphicsCaptureItem, get_Size), PLATZ(IGraphicsCaptureItem, add_Closed),
           PLATZ(IGraphicsCaptureItem, remove_Closed)),
    UNSERE(IDirect3D11CaptureFrame, iid_capture_frame, PLATZ(IDirect3D11CaptureFrame, get_Surface),
           PLATZ(IDirect3D11CaptureFrame, get_SystemRelativeTime), PLATZ(IDirect3D11CaptureFrame, get_ContentSize)),
    UNSERE(IDirect3D11CaptureFramePool, iid_frame_pool, PLATZ(IDirect3D11CaptureFramePool, Recreate),
           PLATZ(IDirect3D11CaptureFramePool, TryGetNextFrame), PLATZ(IDirect3D11CaptureFramePool, add_FrameArrived),
           PLATZ(IDirect3D11CaptureFramePool, remove_FrameArrived),
           PLATZ(IDirect3D11CaptureFramePool, CreateCaptureSession),
           PLATZ(IDirect3D11CaptureFramePool, get_DispatcherQueue)),
    UNSERE(IDirect3D11CaptureFramePoolStatics2, iid_frame_pool_statics2,
           PLATZ(IDirect3D11CaptureFramePoolStatics2, CreateFreeThreaded)),
    UNSERE(IGraphicsCaptureSessionStatics, iid_capture_session_statics,
           PLATZ(IGraphicsCaptureSessionStatics, IsSupported)),
    UNSERE(IGraphicsCaptureSession, iid_capture_session, PLATZ(IGraphicsCaptureSession, StartCapture)),
    UNSERE(IGraphicsCaptureSession2, iid_capture_session2, PLATZ(IGraphicsCaptureSession2, get_IsCursorCaptureEnabled),
           PLATZ(IGraphicsCaptureSession2, put_IsCursorCaptureEnabled)),
    UNSERE(IGraphicsCaptureSession3, iid_capture_session3, PLATZ(IGraphicsCaptureSession3, get_IsBorderRequired),
           PLATZ(IGraphicsCaptureSession3, put_IsBorderRequired)),
    UNSERE(IGraphicsCaptureSession5, iid_capture_session5, PLATZ(IGraphicsCaptureSession5, get_MinUpdateInterval),
           PLATZ(IGraphicsCaptureSession5, put_MinUpdateInterval)),
    UNSERE(IApiInformationStatics, iid_api_information_statics, PLATZ(IApiInformationStatics, IsTypePresent),
           PLATZ(IApiInformationStatics, IsMethodPresent), PLATZ(IApiInformationStatics, IsMethodPresentWithArity),
           PLATZ(IApiInformationStatics, IsEventPresent), PLATZ(IApiInformationStatics, IsPropertyPresent)),
    UNSERE(IAccessCompletedHandler, iid_access_completed_handler, PLATZ(IAccessCompletedHandler, Invoke)),
    UNSERE(IAccessOperation, iid_access_operation, PLATZ(IAccessOperation, put_Completed),
           PLATZ(IAccessOperation, get_Completed), PLATZ(IAccessOperation, GetResults)),
    UNSERE(IGraphicsCaptureAccessStatics, iid_capture_access_statics,
           PLATZ(IGraphicsCaptureAccessStatics, RequestAccessAsync)),
};

// Wir erklaeren von diesen Schnittstellen nur die Methoden, die wir rufen, und zwar den
// Anfang der Tabelle: dahinter darf die Quelle mehr Plaetze haben.
const std::set<std::string_view> nur_der_anfang = {"IApiInformationStatics"};

// Keine Quelle auf dieser Maschine erklaert sie (mingw-w64 12 und Wine 10 kennen sie nicht,
// keine DLL von Wine traegt ihre Kennung); sie stammen aus den Metadaten des Windows-SDK.
const std::set<std::string_view> ohne_quelle = {"IDirect3DDxgiInterfaceAccess", "IGraphicsCaptureSession5",
                                                "IGraphicsCaptureAccessStatics"};

// Both header-based sources; the DLL test below checks GUIDs separately.
const Quelle* const quellen[] = {&quelle_mingw, &quelle_wine};

// Formats the canonical 8-4-4-4-12 form: 36 characters plus NUL fit in 40. The eight final bytes
// are printed in memory order, split after the second. The text form gives readable failure
// messages.
std::string text(const Kennung& k) {
    char puffer[40];
    std::snprintf(puffer, sizeof puffer, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", k.teil1, k.teil2,
                  k.teil3, k.teil4[0], k.teil4[1], k.teil4[2], k.teil4[3], k.teil4[4], k.teil4[5], k.teil4[6],
                  k.teil4[7]);
    return puffer;
}

// Linear search by exact name; nullptr when absent, which callers turn into a fatal assertion.
const Erklaerung* unsere_zu(std::string_view name) {
    for (const auto& e : unsere)
        if (name == e.name) return &e;
    return nullptr;
}

// Collects every entry with a name and skips the zero-filled rest. Because aggregate
// initialization fills from the front, the result keeps declaration order.
std::vector<Methodenplatz> methoden(const Erklaerung& e) {
    std::vector<Methodenplatz> m;
    for (const auto& p : e.methoden)
        if (p.name) m.push_back(p);
    return m;
}

// Guarantees that the casts from IID to Kennung and the 16-byte memcmp and find cover exactly one
// GUID. On Windows, unsigned long is 32 bits, as in Data1.
static_assert(sizeof(Kennung) == sizeof(IID));

// For every entry of every source, our GUID must equal theirs, compared both as text and as raw
// bytes.
TEST(Schnittstellen, JedeFremdeErklaerungNenntDieselbeKennungWieWir) {
    for (const Quelle* q : quellen) {
        // An empty source would otherwise pass every loop without checking anything.
        ASSERT_GT(q->anzahl, 0) << q->name;
        for (int i = 0; i < q->anzahl; ++i) {
            const Erklaerung& fremd = q->erklaerungen[i];
            const Erklaerung* unser = unsere_zu(fremd.name);
            // Fatal: without our entry, the comparisons below would dereference null.
            ASSERT_NE(unser, nullptr) << q->name << " erklaert " << fremd.name << ", wir nicht";
            EXPECT_EQ(text(*unser->kennung), text(*fremd.kennung)) << fremd.name << " nach " << q->name;
            EXPECT_EQ(std::memcmp(unser->kennung, fremd.kennung, sizeof(Kennung)), 0) << fremd.name;
        }
    }
}

// Jede Methode, die wir erklaeren, steht in der fremden Erklaerung am selben Platz, und
// umgekehrt; wo die Quelle die ganze Tabelle kennt, endet unsere mit ihr.
TEST(Schnittstellen, MethodenStehenAnDenselbenPlaetzenWieInDenFremdenErklaerungen) {
    // For each foreign entry, its methods and ours must match name for name and slot for slot.
    for (const Quelle* q : quellen) {
        for (int i = 0; i < q->anzahl; ++i) {
            const Erklaerung& fremd = q->erklaerungen[i];
            const Erklaerung* unser = unsere_zu(fremd.name);
            ASSERT_NE(unser, nullptr) << fremd.name;
            const auto ihre = methoden(fremd), meine = methoden(*unser);
            // Slots 0 to 2 belong to IUnknown, so a listed method below 3 is misdeclared. A -1
            // from platz_von also fails here.
            for (const auto& m : ihre) EXPECT_GE(m.platz, 3) << q->name << ": " << fremd.name << "::" << m.name;
            for (const auto& m : meine) {
                // Fatal for our side, because a -1 here means the member pointer did not resolve
                // to a virtual method of the interface itself.
                ASSERT_GE(m.platz, 3) << "keine virtuelle Methode: " << fremd.name << "::" << m.name;
                bool gefunden = false;
                // A name found more than once is compared at each occurrence; gefunden only
                // records that at least one exists.
                for (const auto& f : ihre) {
                    if (std::string_view(f.name) != m.name) continue;
                    gefunden = true;
                    EXPECT_EQ(m.platz, f.platz) << fremd.name << "::" << m.name << " nach " << q->name;
                }
                EXPECT_TRUE(gefunden) << q->name << " kennt " << fremd.name << "::" << m.name << " nicht";
            }
            // Equal counts, together with the one-way name search above, make the sets match in
            // both directions.
            EXPECT_EQ(ihre.size(), meine.size()) << fremd.name << " nach " << q->name;
            // Only Wine gives table sizes; mingw entries have plaetze 0 and skip this. Example:
            // Close at slot 6 plus 1 equals IClosable's 7 slots. Interfaces in nur_der_anfang are
            // exempt because the source's table may extend past our last method.
            if (fremd.plaetze > 0 && !meine.empty() && !nur_der_anfang.count(fremd.name)) {
                EXPECT_EQ(meine.back().platz + 1, fremd.plaetze)
                    << fremd.name << ": nach " << q->name << " hat die Tabelle " << fremd.plaetze << " Plaetze";
            }
        }
    }
}

// Was keine Quelle hier erklaert, steht in der kurzen Liste, und nur das: sonst fiele eine
// neue Schnittstelle unbemerkt aus dem Vergleich.
TEST(Schnittstellen, JedeUnsererErklaerungenHatEineUnabhaengigeQuelle) {
    // Counts how many sources declare each of our interfaces by name.
    for (const auto& e : unsere) {
        int quellen_dazu = 0;
        for (const Quelle* q : quellen)
            for (int i = 0; i < q->anzahl; ++i) quellen_dazu += std::string_view(q->erklaerungen[i].name) == e.name;
        if (ohne_quelle.count(e.name))
            EXPECT_EQ(quellen_dazu, 0) << e.name << " hat jetzt eine Quelle: aus der Liste nehmen";
        else
            EXPECT_GE(quellen_dazu, 1) << e.name << " wird mit nichts verglichen";
    }
    // Catches a misspelled or stale name in ohne_quelle, which the loop above could never reach.
    for (const auto& name : ohne_quelle) EXPECT_NE(unsere_zu(name), nullptr) << name;
}

// Reads the whole file in 64 KiB chunks. It returns an empty string when the file cannot be
// opened, which the size check of the caller turns into a failure. The loop ends on a read error
// or a zero-byte read at end of file.
std::string lesen(const std::wstring& pfad) {
    std::string inhalt;
    HANDLE datei = CreateFileW(pfad.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (datei == INVALID_HANDLE_VALUE) return inhalt;
    char puffer[65536];
    DWORD gelesen = 0;
    while (ReadFile(datei, puffer, sizeof puffer, &gelesen, nullptr) && gelesen > 0) inhalt.append(puffer, gelesen);
    CloseHandle(datei);
    return inhalt;
}

// Wines eigene Umsetzung fragt nach genau diesen Kennungen (QueryInterface); sie liegen als 16
// Bytes in ihren DLLs, wie Wine sie ins Praefix legt.
TEST(Schnittstellen, WinesDllsTragenUnsereKennungen) {
    // Each interface paired with the Wine DLL in the system directory that is expected to contain
    // its GUID bytes.
    const struct {
        const char* schnittstelle;
        const wchar_t* dll;
    } faelle[] = {
        {"IRestrictedErrorInfo", L"combase.dll"},
        {"IAgileObject", L"combase.dll"},
        {"IApiInformationStatics", L"wintypes.dll"},
        {"IClosable", L"graphicscapture.dll"},
        {"IAsyncInfo", L"graphicscapture.dll"},
        {"IDirect3DDevice", L"graphicscapture.dll"},
        {"IFramePoolHandler", L"graphicscapture.dll"},
        {"IItemHandler", L"graphicscapture.dll"},
        {"IGraphicsCaptureItem", L"graphicscapture.dll"},
        {"IDirect3D11CaptureFrame", L"graphicscapture.dll"},
        {"IDirect3D11CaptureFramePool", L"graphicscapture.dll"},
        {"IDirect3D11CaptureFramePoolStatics2", L"graphicscapture.dll"},
        {"IGraphicsCaptureSessionStatics", L"graphicscapture.dll"},
        {"IGraphicsCaptureSession", L"graphicscapture.dll"},
        {"IGraphicsCaptureSession2", L"graphicscapture.dll"},
        {"IGraphicsCaptureSession3", L"graphicscapture.dll"},
    };
    wchar_t system[MAX_PATH];
    // The return value is the path length without NUL. 0 means failure, and MAX_PATH or more means
    // the buffer was too small, so both are fatal.
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, static_cast<UINT>(MAX_PATH));
    for (const auto& f : faelle) {
        const Erklaerung* unser = unsere_zu(f.schnittstelle);
        ASSERT_NE(unser, nullptr) << f.schnittstelle;
        // Builds the path, for example system directory plus \combase.dll.
        const std::string dll = lesen(std::wstring(system) + L"\\" + f.dll);
        // Eine Attrappe statt der DLL (wenige Kilobyte) truege keine Kennung: dann sagt der
        // Test nichts und soll das auch sagen.
        ASSERT_GT(dll.size(), 16384u) << "keine DLL von Wine: " << f.schnittstelle;
        // The 16 raw bytes of our GUID in memory order. They are searched as a substring anywhere
        // in the DLL image, so a match only shows that the bytes occur.
        const std::string_view kennung(reinterpret_cast<const char*>(unser->kennung), sizeof(Kennung));
        EXPECT_NE(dll.find(kennung), std::string::npos)
            << f.schnittstelle << " " << text(*unser->kennung) << " steht nicht in Wines DLL";
    }
}

}  // namespace
