// Element, Vorrat, Bild, Oberflaeche und Sitzung der nachgebildeten Fensteraufnahme, wie
// Windows 10 2004 und spaeter sie dokumentiert: die Bilder entstehen auf einem eigenen Faden des
// Dienstes, der auch FrameArrived ausloest; hoechstens so viele Bilder sind unterwegs (wartend
// oder beim Programm), wie der Vorrat Puffer hat.
#pragma once

#include <windows.h>
#include <d3d11.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/aufnahmedienst/ereignisse.h"
#include "tests/aufnahmedienst/objekt.h"
#include "tests/aufnahmedienst/zaehlung.h"

namespace dienst {

// Result the pool gives once it is closed; the test expects TryGetNextFrame to return exactly this
// value after the pool's Close.
constexpr HRESULT ro_e_closed = static_cast<HRESULT>(0x80000013);
constexpr INT32 format_b8g8r8a8 = 87;  // DirectXPixelFormat::B8G8R8A8UIntNormalized

// Capture item bound to one window handle for its whole life; Closed handlers live in
// geschlossen_, and add_Closed and remove_Closed only pass the handler or token on to that list.
class Element final : public Objekt<IGraphicsCaptureItem> {
public:
    explicit Element(HWND fenster) : fenster_(fenster) {}
    HWND fenster() const { return fenster_; }
    // Einmal: das Fenster ist fort (oder der Test laesst es so aussehen).
    void schliessen_melden();

    HRESULT STDMETHODCALLTYPE get_DisplayName(HSTRING* name) override;
    HRESULT STDMETHODCALLTYPE get_Size(Groesse* groesse) override;
    HRESULT STDMETHODCALLTYPE add_Closed(IDienstElementHandler* h, EventRegistrationToken* marke) override {
        return geschlossen_.anmelden(h, marke);
    }
    HRESULT STDMETHODCALLTYPE remove_Closed(EventRegistrationToken marke) override {
        return geschlossen_.abmelden(marke);
    }

private:
    const wchar_t* klassenname() const override { return L"Windows.Graphics.Capture.GraphicsCaptureItem"; }
    const HWND fenster_;
    // Atomic flag behind the one-time report of schliessen_melden; the test waits for exactly one
    // Closed call and checks it is still one after frames are drained and 200 ms pass.
    std::atomic<bool> gemeldet_{false};
    Ereignisliste<IDienstElementHandler> geschlossen_;
    Lebend<Art::element> zaehlung_;
};

class Bild;

// Was Vorrat und Bilder teilen: die belegten Puffer und die ausgegebenen Bilder. Ein Bild kann
// seinen Vorrat ueberleben.
struct Pufferstand {
    // Guards belegt, ausgegeben and, as the comment on Bild::abgeloest_seit says, that field of
    // every frame as well.
    std::mutex sperre;
    // Never above the pool's buffer count: when both of two buffers are held, the test sees no new
    // frames and the service's bilder_ohne_puffer count rises instead.
    int belegt = 0;                  // wartend oder beim Programm, noch nicht geschlossen
    // Holds plain Bild pointers with no reference, so an entry does not keep a frame alive; only
    // open frames at the program belong here.
    std::vector<Bild*> ausgegeben;   // beim Programm, noch nicht geschlossen
    void zurueckgeben(Bild* bild);
};

// Surface around one texture, reachable as IDirect3DSurface, through DXGI interface access as the
// raw ID3D11Texture2D, and closable; sperre_ serializes access to textur_.
class Oberflaeche final
    : public Objekt<wd3d::IDirect3DSurface, IDirect3DDxgiInterfaceAccess, wf::IClosable> {
public:
    explicit Oberflaeche(Ref<ID3D11Texture2D> textur) : textur_(std::move(textur)) {}
    HRESULT STDMETHODCALLTYPE get_Description(wd3d::Direct3DSurfaceDescription* beschreibung) override;
    HRESULT STDMETHODCALLTYPE GetInterface(REFIID iid, void** objekt) override;
    HRESULT STDMETHODCALLTYPE Close() override;

private:
    const wchar_t* klassenname() const override {
        return L"Windows.Graphics.DirectX.Direct3D11.IDirect3DSurface";
    }
    std::mutex sperre_;
    Ref<ID3D11Texture2D> textur_;
    Lebend<Art::oberflaeche> zaehlung_;
};

// Frame holding its texture, the content size and a timestamp in 100 ns units, plus a shared
// reference to the pool's Pufferstand so closing it can still return its buffer after the pool is
// gone.
class Bild final : public Objekt<IDirect3D11CaptureFrame, wf::IClosable> {
public:
    Bild(Ref<ID3D11Texture2D> textur, Groesse inhalt, std::shared_ptr<Pufferstand> stand)
        : textur_(std::move(textur)), inhalt_(inhalt), zeit_(jetzt_100ns()), stand_(std::move(stand)) {}
    HRESULT STDMETHODCALLTYPE get_Surface(wd3d::IDirect3DSurface** oberflaeche) override;
    HRESULT STDMETHODCALLTYPE get_SystemRelativeTime(Zeitspanne* zeit) override;
    HRESULT STDMETHODCALLTYPE get_ContentSize(Groesse* groesse) override;
    HRESULT STDMETHODCALLTYPE Close() override;

    // Unter der Sperre des Pufferstands: seit wann ein neueres Bild beim Programm ist (0: nie).
    std::int64_t abgeloest_seit = 0;

private:
    // Releasing the last reference runs Close, so a frame dropped without an explicit Close goes
    // through the same return path.
    ~Bild() override { Close(); }
    const wchar_t* klassenname() const override { return L"Windows.Graphics.Capture.Direct3D11CaptureFrame"; }
    std::mutex sperre_;
    Ref<ID3D11Texture2D> textur_;
    const Groesse inhalt_;
    const std::int64_t zeit_;
    std::shared_ptr<Pufferstand> stand_;
    Lebend<Art::bild> zaehlung_;
};

// Frame pool: starten begins a thread that runs laufen, which produces frames for the item into
// wartend_ and raises FrameArrived; TryGetNextFrame takes from that queue; Recreate changes
// device, count and size for later frames only.
class Vorrat final : public Objekt<IDirect3D11CaptureFramePool, wf::IClosable> {
public:
    Vorrat(Ref<ID3D11Device> geraet, INT32 anzahl, Groesse groesse);

    HRESULT STDMETHODCALLTYPE Recreate(wd3d::IDirect3DDevice* geraet, INT32 format, INT32 anzahl,
                                       Groesse groesse) override;
    // Yields S_OK with a null frame when nothing waits, and ro_e_closed after Close, as the test
    // checks.
    HRESULT STDMETHODCALLTYPE TryGetNextFrame(IDirect3D11CaptureFrame** bild) override;
    HRESULT STDMETHODCALLTYPE add_FrameArrived(IDienstVorratHandler* h, EventRegistrationToken* marke) override;
    HRESULT STDMETHODCALLTYPE remove_FrameArrived(EventRegistrationToken marke) override;
    // Builds a Sitzung that holds references to this pool and the item; capture begins only with
    // its StartCapture.
    HRESULT STDMETHODCALLTYPE CreateCaptureSession(IGraphicsCaptureItem* element,
                                                   wgc::IGraphicsCaptureSession** sitzung) override;
    HRESULT STDMETHODCALLTYPE get_DispatcherQueue(IInspectable** warteschlange) override;
    HRESULT STDMETHODCALLTYPE Close() override;

    // Von der Sitzung: Bilder des Elements erzeugen, bis anhalten.
    HRESULT starten(const Ref<Element>& element);
    void anhalten();

private:
    ~Vorrat() override;
    const wchar_t* klassenname() const override {
        return L"Windows.Graphics.Capture.Direct3D11CaptureFramePool";
    }
    // Thread body; takes the item by value, so the item stays alive as long as the thread runs.
    void laufen(Ref<Element> element);
    bool bild_erzeugen(Element& element, class Fensterbild& leser);

    std::mutex sperre_;
    Ref<ID3D11Device> geraet_;
    INT32 anzahl_;
    Groesse groesse_;
    // Set by Close; after it TryGetNextFrame answers ro_e_closed.
    bool zu_ = false;
    // Frames made by the thread and not yet taken; each one already counts in stand_->belegt.
    std::deque<Ref<Bild>> wartend_;
    // Created with the pool and handed to every Bild, which may outlive the pool.
    const std::shared_ptr<Pufferstand> stand_ = std::make_shared<Pufferstand>();
    Ereignisliste<IDienstVorratHandler> angekommen_;
    long ausgegeben_ = 0;
    long erzeugt_ = 0;  // nur auf dem Faden

    // Separate lock for faden_ and halt_, apart from sperre_, which guards the frame state.
    std::mutex fadensperre_;
    std::thread faden_;
    HANDLE halt_ = nullptr;  // gesetzt: der Faden endet
    Lebend<Art::vorrat> zaehlung_;
};

// Session linking one pool to one item; StartCapture starts the pool's thread, and the cursor,
// border and minimum-interval settings are only stored here, with cursor and border on and
// interval 0 at the start.
class Sitzung final : public Objekt<wgc::IGraphicsCaptureSession, IGraphicsCaptureSession2,
                                    IGraphicsCaptureSession3, IGraphicsCaptureSession5, wf::IClosable> {
public:
    Sitzung(Ref<Vorrat> vorrat, Ref<Element> element) : vorrat_(std::move(vorrat)), element_(std::move(element)) {}
    HRESULT STDMETHODCALLTYPE StartCapture() override;
    HRESULT STDMETHODCALLTYPE get_IsCursorCaptureEnabled(boolean* an) override;
    HRESULT STDMETHODCALLTYPE put_IsCursorCaptureEnabled(boolean an) override;
    HRESULT STDMETHODCALLTYPE get_IsBorderRequired(boolean* an) override;
    HRESULT STDMETHODCALLTYPE put_IsBorderRequired(boolean an) override;
    HRESULT STDMETHODCALLTYPE get_MinUpdateInterval(Zeitspanne* abstand) override;
    HRESULT STDMETHODCALLTYPE put_MinUpdateInterval(Zeitspanne abstand) override;
    HRESULT STDMETHODCALLTYPE Close() override;

private:
    // Dropping the last reference closes the session, as with Bild.
    ~Sitzung() override { Close(); }
    bool angeboten(REFIID iid) const override;
    const wchar_t* klassenname() const override { return L"Windows.Graphics.Capture.GraphicsCaptureSession"; }
    std::mutex sperre_;
    Ref<Vorrat> vorrat_;
    Ref<Element> element_;
    bool zu_ = false;
    bool mauszeiger_ = true, rahmen_ = true;
    Zeitspanne abstand_ = 0;
    Lebend<Art::sitzung> zaehlung_;
};

// Das D3D11-Geraet hinter einem IDirect3DDevice der Laufzeit.
HRESULT d3d11_geraet(wd3d::IDirect3DDevice* geraet, Ref<ID3D11Device>& aus);

}  // namespace dienst
