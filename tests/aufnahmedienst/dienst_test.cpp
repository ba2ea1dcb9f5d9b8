// Der nachgebildete Aufnahmedienst selbst, im Prozess des Tests und ueber den echten Weg der
// Aktivierung (unter werkzeuge/mit-aufnahmedienst): Bilder auf einem Faden des Dienstes, nie mehr
// unterwegs als Puffer, Recreate, Close, Closed, die asynchrone Zugriffsanfrage, und dass ein Bild,
// das nach dem naechsten noch gehalten wird, im Bericht auffaellt. Die Tests des Programms
// verlassen sich darauf.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d11.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/aufnahmedienst/objekt.h"

using namespace dienst;

namespace {

// Vor der ersten Aktivierung: der Dienst liest seine Einstellung einmal.
const bool eingestellt = SetEnvironmentVariableW(L"KRANICH_AUFNAHMEDIENST", L"takt_ms=10;halten_ms=300") != 0;

// Same value the header names for a closed pool; the test compares TryGetNextFrame against it.
constexpr HRESULT ro_e_closed = static_cast<HRESULT>(0x80000013);
// Result expected when a second Completed handler is set on an operation that already has one.
constexpr HRESULT e_illegal_delegate_assignment = static_cast<HRESULT>(0x80000018);

// Polls every 5 ms until the condition holds or the deadline passes; the condition is checked at
// least once, even with zero seconds, and false means time ran out.
template <class F>
bool abwarten(double sekunden, F bedingung) {
    const auto ende = std::chrono::steady_clock::now() + std::chrono::duration<double>(sekunden);
    while (!bedingung()) {
        if (std::chrono::steady_clock::now() > ende) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Reads a counter through the AufnahmedienstWert export of the loaded service DLL; -2 when the DLL
// is not loaded or lacks the export, so absence differs from a zero count.
std::int64_t dienstwert(const char* name) {
    HMODULE m = GetModuleHandleW(L"kranich_aufnahmedienst.dll");
    if (!m) return -2;
    auto f = reinterpret_cast<INT64(WINAPI*)(const char*)>(reinterpret_cast<void*>(GetProcAddress(m, "AufnahmedienstWert")));
    return f ? f(name) : -2;
}
// Clamps to 0, so a missing DLL reads as 0 and a before/after difference shows no change rather
// than a negative value.
std::int64_t zahl(const char* name) { return std::max<std::int64_t>(dienstwert(name), 0); }

// Activation factory for a runtime class by name; the HSTRING is freed before returning, and only
// the RoGetActivationFactory result is passed back.
template <class T>
HRESULT fabrik(const wchar_t* klasse, Ref<T>& aus) {
    HSTRING name = nullptr;
    WindowsCreateString(klasse, static_cast<UINT32>(wcslen(klasse)), &name);
    const HRESULT hr = RoGetActivationFactory(name, __uuidof(T), reinterpret_cast<void**>(aus.setzen()));
    WindowsDeleteString(name);
    return hr;
}

// Zaehlt Aufrufe und merkt sich den Faden des letzten.
template <class Schnittstelle, class Absender>
class Zaehlender final : public Objekt<Schnittstelle> {
public:
    // Records the calling thread before counting, so once a waiter sees the new count, the thread
    // id is from that call or a later one.
    HRESULT STDMETHODCALLTYPE Invoke(Absender*, IInspectable*) override {
        faden = GetCurrentThreadId();
        ++aufrufe;
        return S_OK;
    }
    std::atomic<int> aufrufe{0};
    std::atomic<DWORD> faden{0};

private:
    const wchar_t* klassenname() const override { return L"Test.Empfaenger"; }
};
using Bildempfaenger = Zaehlender<IDienstVorratHandler, IDirect3D11CaptureFramePool>;
using Schliessempfaenger = Zaehlender<IDienstElementHandler, IGraphicsCaptureItem>;

class Zugriffsempfaenger final : public Objekt<IAccessCompletedHandler> {
public:
    HRESULT STDMETHODCALLTYPE Invoke(IAccessOperation*, AsyncStatus s) override {
        status = s;
        faden = GetCurrentThreadId();
        ++aufrufe;
        return S_OK;
    }
    std::atomic<int> aufrufe{0};
    std::atomic<DWORD> faden{0};
    // Starts as Started so a change to Completed shows the handler really ran.
    std::atomic<AsyncStatus> status{Started};

private:
    const wchar_t* klassenname() const override { return L"Test.Zugriffsempfaenger"; }
};

// Ein Fenster, ein D3D11-Geraet und dessen Huelle fuer die Laufzeit.
class DienstTest : public ::testing::Test {
protected:
    // The environment variable must already be set when the first factory is fetched, hence the
    // check on eingestellt before any activation.
    void SetUp() override {
        ASSERT_TRUE(eingestellt);
        RoInitialize(RO_INIT_MULTITHREADED);
        WNDCLASSW k{};
        k.lpfnWndProc = DefWindowProcW;
        k.hInstance = GetModuleHandleW(nullptr);
        k.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        k.lpszClassName = L"KranichDienstTest";
        // Runs for every test; the result is not checked, so a class already registered by an
        // earlier test still serves CreateWindowExW.
        RegisterClassW(&k);
        // A 200 by 120 window: the tests expect exactly this as the item's Size and as each
        // frame's ContentSize.
        fenster = CreateWindowExW(0, L"KranichDienstTest", L"Dienst", WS_POPUP | WS_VISIBLE, 10, 10, 200, 120, nullptr,
                                  nullptr, k.hInstance, nullptr);
        ASSERT_NE(fenster, nullptr);
        ASSERT_HRESULT_SUCCEEDED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
                                                   D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0, D3D11_SDK_VERSION,
                                                   d3d.setzen(), nullptr, nullptr));
        Ref<IDXGIDevice> dxgi;
        ASSERT_HRESULT_SUCCEEDED(d3d->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(dxgi.setzen())));
        using Huelle = HRESULT(WINAPI*)(IDXGIDevice*, IInspectable**);
        // Looked up at run time; the message points at the mit-aufnahmedienst setup when the
        // export is absent.
        auto huelle = reinterpret_cast<Huelle>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"d3d11.dll"), "CreateDirect3D11DeviceFromDXGIDevice")));
        ASSERT_NE(huelle, nullptr) << "d3d11.dll ohne CreateDirect3D11DeviceFromDXGIDevice (mit-aufnahmedienst?)";
        Ref<IInspectable> i;
        ASSERT_HRESULT_SUCCEEDED(huelle(dxgi.get(), i.setzen()));
        ASSERT_HRESULT_SUCCEEDED(
            i->QueryInterface(__uuidof(wd3d::IDirect3DDevice), reinterpret_cast<void**>(geraet.setzen())));
    }
    // Skipped when the window test has already destroyed the window and set fenster to null.
    void TearDown() override {
        if (fenster) DestroyWindow(fenster);
    }

    // Uses ASSERT inside a void helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
    // test on failure.
    void element_anlegen(Ref<IGraphicsCaptureItem>& element) {
        Ref<IGraphicsCaptureItemInterop> interop;
        ASSERT_HRESULT_SUCCEEDED(fabrik(L"Windows.Graphics.Capture.GraphicsCaptureItem", interop));
        ASSERT_HRESULT_SUCCEEDED(interop->CreateForWindow(fenster, __uuidof(IGraphicsCaptureItem),
                                                          reinterpret_cast<void**>(element.setzen())));
    }
    void vorrat_anlegen(Groesse groesse, Ref<IDirect3D11CaptureFramePool>& vorrat) {
        Ref<IDirect3D11CaptureFramePoolStatics2> statik;
        ASSERT_HRESULT_SUCCEEDED(fabrik(L"Windows.Graphics.Capture.Direct3D11CaptureFramePool", statik));
        // Format 87 and two buffers; the tests that hold two frames rely on that count to stall
        // the pool.
        ASSERT_HRESULT_SUCCEEDED(statik->CreateFreeThreaded(geraet.get(), 87, 2, groesse, vorrat.setzen()));
    }
    // Wartet auf das naechste Bild und nimmt es.
    Ref<IDirect3D11CaptureFrame> bild_nehmen(IDirect3D11CaptureFramePool* vorrat, double sekunden = 10) {
        Ref<IDirect3D11CaptureFrame> b;
        abwarten(sekunden, [&] { return SUCCEEDED(vorrat->TryGetNextFrame(b.setzen())) && b; });
        return b;
    }
    // Closes through IClosable and then drops the reference, so the buffer goes back before the
    // frame object is released.
    static void schliessen(Ref<IDirect3D11CaptureFrame>& b) {
        Ref<wf::IClosable> c;
        ASSERT_HRESULT_SUCCEEDED(b->QueryInterface(__uuidof(wf::IClosable), reinterpret_cast<void**>(c.setzen())));
        ASSERT_HRESULT_SUCCEEDED(c->Close());
        b.leeren();
    }
    // Uses dienstwert rather than zahl, so a missing DLL (-2) fails here instead of passing as
    // zero; every reference must be dropped before this runs.
    static void alles_zurueck() {
        for (const char* name : {"lebend_element", "lebend_vorrat", "lebend_bild", "lebend_oberflaeche",
                                 "lebend_sitzung", "lebend_handler", "lebend_operation", "anmeldungen"})
            EXPECT_EQ(dienstwert(name), 0) << name;
    }

    HWND fenster = nullptr;
    Ref<ID3D11Device> d3d;
    Ref<wd3d::IDirect3DDevice> geraet;
};

}  // namespace

// Bilder entstehen auf einem Faden des Dienstes; nie sind mehr unterwegs, als der Vorrat Puffer
// hat: wer beide haelt, bekommt keine neuen, bis er eines schliesst. Ein Bild hat die
// Puffergroesse, das Fenster oben links (ContentSize) und die Zeit der Leistungszaehler.
TEST_F(DienstTest, BilderAufEigenemFadenHoechstensSovieleWiePuffer) {
    Ref<IGraphicsCaptureItem> element;
    ASSERT_NO_FATAL_FAILURE(element_anlegen(element));
    Groesse g{};
    ASSERT_HRESULT_SUCCEEDED(element->get_Size(&g));
    EXPECT_EQ(g.Width, 200);
    EXPECT_EQ(g.Height, 120);
    Ref<IDirect3D11CaptureFramePool> vorrat;
    ASSERT_NO_FATAL_FAILURE(vorrat_anlegen({64, 48}, vorrat));
    Ref<Bildempfaenger> empfaenger = neu<Bildempfaenger>();
    EventRegistrationToken marke{};
    ASSERT_HRESULT_SUCCEEDED(vorrat->add_FrameArrived(empfaenger.get(), &marke));
    Ref<wgc::IGraphicsCaptureSession> sitzung;
    ASSERT_HRESULT_SUCCEEDED(vorrat->CreateCaptureSession(element.get(), sitzung.setzen()));
    // Performance counter in 100 ns units: z·1e7/f; with f = 3,000,000 and z = 3,000,000 this
    // gives 10,000,000, one second.
    const std::int64_t vorher = [] {
        LARGE_INTEGER z, f;
        QueryPerformanceCounter(&z);
        QueryPerformanceFrequency(&f);
        return static_cast<std::int64_t>(static_cast<double>(z.QuadPart) * 1e7 / static_cast<double>(f.QuadPart));
    }();
    ASSERT_HRESULT_SUCCEEDED(sitzung->StartCapture());

    // Takes both buffers; from here the pool cannot make another frame.
    Ref<IDirect3D11CaptureFrame> a = bild_nehmen(vorrat.get()), b = bild_nehmen(vorrat.get());
    ASSERT_TRUE(a && b);
    EXPECT_NE(empfaenger->faden.load(), GetCurrentThreadId());
    EXPECT_GE(empfaenger->aufrufe.load(), 2);

    // Beide Puffer sind beim Test: es kommt nichts mehr, der Dienst zaehlt die ausgefallenen.
    const std::int64_t ausgefallen = zahl("bilder_ohne_puffer");
    EXPECT_TRUE(abwarten(5, [&] { return zahl("bilder_ohne_puffer") > ausgefallen + 3; }));
    Ref<IDirect3D11CaptureFrame> keins;
    ASSERT_HRESULT_SUCCEEDED(vorrat->TryGetNextFrame(keins.setzen()));
    EXPECT_FALSE(keins);

    Ref<wd3d::IDirect3DSurface> oberflaeche;
    // Surface to DXGI access to texture, to check format, buffer size and that the texture belongs
    // to the test's own device.
    ASSERT_HRESULT_SUCCEEDED(a->get_Surface(oberflaeche.setzen()));
    Ref<IDirect3DDxgiInterfaceAccess> zugang;
    ASSERT_HRESULT_SUCCEEDED(oberflaeche->QueryInterface(__uuidof(IDirect3DDxgiInterfaceAccess),
                                                         reinterpret_cast<void**>(zugang.setzen())));
    Ref<ID3D11Texture2D> textur;
    ASSERT_HRESULT_SUCCEEDED(zugang->GetInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(textur.setzen())));
    D3D11_TEXTURE2D_DESC d{};
    textur->GetDesc(&d);
    EXPECT_EQ(d.Format, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(d.Width, 64u);
    EXPECT_EQ(d.Height, 48u);
    Ref<ID3D11Device> textur_geraet;
    textur->GetDevice(textur_geraet.setzen());
    EXPECT_EQ(textur_geraet.get(), d3d.get());
    Groesse inhalt{};
    // Content size is the window's 200 by 120, not the 64 by 48 buffer.
    ASSERT_HRESULT_SUCCEEDED(a->get_ContentSize(&inhalt));
    EXPECT_EQ(inhalt.Width, 200);
    EXPECT_EQ(inhalt.Height, 120);
    INT64 zeit = 0;
    ASSERT_HRESULT_SUCCEEDED(a->get_SystemRelativeTime(&zeit));
    EXPECT_GE(zeit, vorher);
    EXPECT_LT(zeit, vorher + 600000000);  // innerhalb einer Minute

    // Ein Puffer frei: neue Bilder, nach Recreate in der neuen Groesse; das gehaltene behaelt seine.
    ASSERT_HRESULT_SUCCEEDED(vorrat->Recreate(geraet.get(), 87, 2, {32, 16}));
    schliessen(a);
    Ref<IDirect3D11CaptureFrame> c;
    ASSERT_TRUE(abwarten(10, [&] {
        if (FAILED(vorrat->TryGetNextFrame(c.setzen())) || !c) return false;
        Ref<wd3d::IDirect3DSurface> o;
        wd3d::Direct3DSurfaceDescription beschreibung{};
        if (FAILED(c->get_Surface(o.setzen())) || FAILED(o->get_Description(&beschreibung))) return false;
        const bool neu = beschreibung.Width == 32 && beschreibung.Height == 16;
        if (!neu) schliessen(c);  // noch vor dem Recreate entstanden
        return neu;
    }));
    // a is closed, but the test still holds its texture, which keeps the old width.
    D3D11_TEXTURE2D_DESC alt{};
    textur->GetDesc(&alt);
    EXPECT_EQ(alt.Width, 64u);

    // Schliessen: danach antwortet der Vorrat mit RO_E_CLOSED, und alles ist zurueck.
    ASSERT_HRESULT_SUCCEEDED(vorrat->remove_FrameArrived(marke));
    Ref<wf::IClosable> s, v;
    ASSERT_HRESULT_SUCCEEDED(sitzung->QueryInterface(__uuidof(wf::IClosable), reinterpret_cast<void**>(s.setzen())));
    ASSERT_HRESULT_SUCCEEDED(vorrat->QueryInterface(__uuidof(wf::IClosable), reinterpret_cast<void**>(v.setzen())));
    ASSERT_HRESULT_SUCCEEDED(s->Close());
    ASSERT_HRESULT_SUCCEEDED(v->Close());
    EXPECT_EQ(vorrat->TryGetNextFrame(keins.setzen()), ro_e_closed);
    // Every remaining reference is dropped before alles_zurueck, since it requires all counters to
    // be zero.
    schliessen(b);
    schliessen(c);
    zugang.leeren();
    oberflaeche.leeren();
    textur.leeren();
    s.leeren();
    v.leeren();
    sitzung.leeren();
    vorrat.leeren();
    element.leeren();
    alles_zurueck();
}

// Ein Bild, das nach dem naechsten laenger als halten_ms beim Programm bleibt, zaehlt der Bericht;
// eines, das gleich danach zurueckgeht, nicht.
TEST_F(DienstTest, BildNachDemNaechstenGehaltenFaelltAuf) {
    struct Fall {
        const char* name;
        DWORD halten_ms;
        // Expected rise of gehalten_nach_naechstem for this case.
        std::int64_t mehr;
    };
    // With halten_ms=300 from the environment, holding for 0 ms stays under the limit and 700 ms
    // goes over it.
    for (const Fall& f : {Fall{"gleich zurueck", 0, 0}, Fall{"zu lange gehalten", 700, 1}}) {
        SCOPED_TRACE(f.name);
        Ref<IGraphicsCaptureItem> element;
        ASSERT_NO_FATAL_FAILURE(element_anlegen(element));
        Ref<IDirect3D11CaptureFramePool> vorrat;
        ASSERT_NO_FATAL_FAILURE(vorrat_anlegen({32, 32}, vorrat));
        Ref<wgc::IGraphicsCaptureSession> sitzung;
        ASSERT_HRESULT_SUCCEEDED(vorrat->CreateCaptureSession(element.get(), sitzung.setzen()));
        ASSERT_HRESULT_SUCCEEDED(sitzung->StartCapture());
        const std::int64_t vorher = zahl("gehalten_nach_naechstem");
        Ref<IDirect3D11CaptureFrame> a = bild_nehmen(vorrat.get()), b = bild_nehmen(vorrat.get());
        ASSERT_TRUE(a && b);
        // a is the older frame and b the newer one, already at the test; a is held past b's
        // arrival for halten_ms.
        Sleep(f.halten_ms);
        // a is closed first: it is the frame whose holding time after the next one is measured.
        schliessen(a);
        schliessen(b);
        EXPECT_EQ(zahl("gehalten_nach_naechstem"), vorher + f.mehr);
        Ref<wf::IClosable> v;
        ASSERT_HRESULT_SUCCEEDED(vorrat->QueryInterface(__uuidof(wf::IClosable), reinterpret_cast<void**>(v.setzen())));
        // Pool closed in each case so nothing from the first case is still counted when
        // alles_zurueck runs after the loop.
        v->Close();
    }
    alles_zurueck();
}

// Geht das Fenster, meldet das Element Closed, auf dem Faden des Dienstes, und es kommen keine
// Bilder mehr. Ein ungueltiger Griff scheitert wie unter Windows mit E_INVALIDARG.
TEST_F(DienstTest, ClosedWennDasFensterGeht) {
    Ref<IGraphicsCaptureItemInterop> interop;
    ASSERT_HRESULT_SUCCEEDED(fabrik(L"Windows.Graphics.Capture.GraphicsCaptureItem", interop));
    Ref<IGraphicsCaptureItem> ungueltig;
    // Null and a non-null handle value the test assumes names no window; both must give
    // E_INVALIDARG.
    for (HWND griff : {static_cast<HWND>(nullptr), reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7ffff0))})
        EXPECT_EQ(interop->CreateForWindow(griff, __uuidof(IGraphicsCaptureItem),
                                           reinterpret_cast<void**>(ungueltig.setzen())),
                  E_INVALIDARG);
    // A failed CreateForWindow must leave the output null.
    EXPECT_FALSE(ungueltig);

    Ref<IGraphicsCaptureItem> element;
    ASSERT_NO_FATAL_FAILURE(element_anlegen(element));
    Ref<Schliessempfaenger> geschlossen = neu<Schliessempfaenger>();
    EventRegistrationToken marke{};
    ASSERT_HRESULT_SUCCEEDED(element->add_Closed(geschlossen.get(), &marke));
    Ref<IDirect3D11CaptureFramePool> vorrat;
    ASSERT_NO_FATAL_FAILURE(vorrat_anlegen({32, 32}, vorrat));
    Ref<wgc::IGraphicsCaptureSession> sitzung;
    ASSERT_HRESULT_SUCCEEDED(vorrat->CreateCaptureSession(element.get(), sitzung.setzen()));
    ASSERT_HRESULT_SUCCEEDED(sitzung->StartCapture());
    // One frame proves capture runs before the window goes; the frame is released at once.
    ASSERT_TRUE(bild_nehmen(vorrat.get()));
    EXPECT_EQ(geschlossen->aufrufe.load(), 0);

    // fenster is cleared so TearDown does not destroy the window a second time.
    DestroyWindow(fenster);
    fenster = nullptr;
    ASSERT_TRUE(abwarten(10, [&] { return geschlossen->aufrufe.load() == 1; }));
    EXPECT_NE(geschlossen->faden.load(), GetCurrentThreadId());
    Ref<IDirect3D11CaptureFrame> rest;
    while (SUCCEEDED(vorrat->TryGetNextFrame(rest.setzen())) && rest) schliessen(rest);
    Sleep(200);
    EXPECT_HRESULT_SUCCEEDED(vorrat->TryGetNextFrame(rest.setzen()));
    EXPECT_FALSE(rest);
    EXPECT_EQ(geschlossen->aufrufe.load(), 1);
    ASSERT_HRESULT_SUCCEEDED(element->remove_Closed(marke));
    sitzung.leeren();
    vorrat.leeren();
    element.leeren();
    alles_zurueck();
}

// RequestAccessAsync ist eine echte asynchrone Operation: fertig auf einem anderen Faden, ein
// zweiter Empfaenger wird abgelehnt, nach dem Ende ruft ein neuer sofort und hier.
TEST_F(DienstTest, ZugriffsanfrageWirdAufAnderemFadenFertig) {
    Ref<IGraphicsCaptureAccessStatics> zugriff;
    ASSERT_HRESULT_SUCCEEDED(fabrik(L"Windows.Graphics.Capture.GraphicsCaptureAccess", zugriff));
    Ref<IAccessOperation> operation;
    ASSERT_HRESULT_SUCCEEDED(zugriff->RequestAccessAsync(1, operation.setzen()));
    Ref<IAsyncInfo> info;
    ASSERT_HRESULT_SUCCEEDED(operation->QueryInterface(__uuidof(IAsyncInfo), reinterpret_cast<void**>(info.setzen())));
    Ref<Zugriffsempfaenger> erster = neu<Zugriffsempfaenger>(), zweiter = neu<Zugriffsempfaenger>();
    // The first handler is accepted; a second on the same operation is refused with
    // e_illegal_delegate_assignment.
    ASSERT_HRESULT_SUCCEEDED(operation->put_Completed(erster.get()));
    EXPECT_EQ(operation->put_Completed(zweiter.get()), e_illegal_delegate_assignment);
    ASSERT_TRUE(abwarten(10, [&] { return erster->aufrufe.load() == 1; }));
    EXPECT_NE(erster->faden.load(), GetCurrentThreadId());
    EXPECT_EQ(erster->status.load(), Completed);
    AsyncStatus s = Started;
    ASSERT_HRESULT_SUCCEEDED(info->get_Status(&s));
    EXPECT_EQ(s, Completed);
    // Starts as denied, so reading allowed shows GetResults really wrote the value.
    Zugriffsstatus antwort = zugriff_vom_system_verweigert;
    ASSERT_HRESULT_SUCCEEDED(operation->GetResults(&antwort));
    EXPECT_EQ(antwort, zugriff_erlaubt);

    Ref<IAccessOperation> spaet;
    ASSERT_HRESULT_SUCCEEDED(zugriff->RequestAccessAsync(1, spaet.setzen()));
    // Waits until the second operation has finished before any handler is set.
    ASSERT_TRUE(abwarten(10, [&] {
        AsyncStatus st = Started;
        Ref<IAsyncInfo> i;
        spaet->QueryInterface(__uuidof(IAsyncInfo), reinterpret_cast<void**>(i.setzen()));
        return SUCCEEDED(i->get_Status(&st)) && st == Completed;
    }));
    Ref<Zugriffsempfaenger> dritter = neu<Zugriffsempfaenger>();
    ASSERT_HRESULT_SUCCEEDED(spaet->put_Completed(dritter.get()));
    // Checked without waiting: setting a handler on a finished operation calls it at once on the
    // test's own thread.
    EXPECT_EQ(dritter->aufrufe.load(), 1);
    EXPECT_EQ(dritter->faden.load(), GetCurrentThreadId());
    info.leeren();
    operation.leeren();
    spaet.leeren();
    // Polled instead of checked once, allowing the operation count up to five seconds to reach
    // zero after the last references are dropped.
    ASSERT_TRUE(abwarten(5, [] { return dienstwert("lebend_operation") == 0; }));
    alles_zurueck();
}
