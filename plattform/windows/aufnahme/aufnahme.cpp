// Die Fensteraufnahme unter Windows: Geraetehuelle, Element, Vorrat, Bild und Sitzung
// von Windows.Graphics.Capture ueber die eigenen Schnittstellenerklaerungen.
#include "plattform/aufnahme.h"

#include <windows.h>
#include <d3d11.h>
#include <dxgi.h>

#include "plattform/windows/aufnahmewege.h"
#include "plattform/windows/aufnahme/com.h"
#include "plattform/windows/aufnahme/ereignis_handler.h"
#include "plattform/windows/aufnahme/fehlerinfo.h"
#include "plattform/windows/aufnahme/laufzeit_schnittstellen.h"
#include "plattform/windows/gpu/zugang.h"

namespace plattform {
namespace {

using winrt::Com;

// IClosable::Close auf einem Laufzeitobjekt.
template <class T>
HRESULT schliessen_ueber_closable(const Com<T>& objekt) {
    Com<winrt::IClosable> c;
    HRESULT hr = objekt.abfragen(winrt::iid_closable, c);
    if (FAILED(hr)) return winrt::merken(hr);
    return winrt::merken(c->Close());
}

winrt::SizeInt32 abi(GroesseInt32 g) { return {g.breite, g.hoehe}; }

// --- Geraet ----------------------------------------------------------------------
class WindowsAufnahmegeraet final : public Aufnahmegeraet {
public:
    explicit WindowsAufnahmegeraet(Com<winrt::IDirect3DDevice> g) : geraet(std::move(g)) {}
    Com<winrt::IDirect3DDevice> geraet;
};

winrt::IDirect3DDevice* roh(Aufnahmegeraet* g) {
    return g ? static_cast<WindowsAufnahmegeraet*>(g)->geraet.get() : nullptr;
}

using Geraetehuelle = HRESULT(WINAPI*)(IDXGIDevice*, IInspectable**);

// Aus d3d11.dll zur Laufzeit geholt: ein Windows ohne diese Funktion soll das Programm
// trotzdem starten lassen.
Geraetehuelle geraetehuelle_finden() {
    HMODULE d3d11 = GetModuleHandleW(L"d3d11.dll");
    if (!d3d11) d3d11 = LoadLibraryW(L"d3d11.dll");
    if (!d3d11) return nullptr;
    return reinterpret_cast<Geraetehuelle>(
        reinterpret_cast<void*>(GetProcAddress(d3d11, "CreateDirect3D11DeviceFromDXGIDevice")));
}

// --- Element ---------------------------------------------------------------------
class WindowsAufnahmeelement final : public Aufnahmeelement {
public:
    explicit WindowsAufnahmeelement(Com<winrt::IGraphicsCaptureItem> e) : element(std::move(e)) {}

    Ergebnis groesse(GroesseInt32& g) override {
        winrt::SizeInt32 s{};
        const HRESULT hr = element->get_Size(&s);
        if (SUCCEEDED(hr)) g = {s.Width, s.Height};
        return winrt::merken(hr);
    }
    Ergebnis geschlossen_anmelden(const Ref<Ereignisempfaenger>& empfaenger, Anmeldemarke& marke) override {
        return winrt::merken(anmeldungen.anmelden(
            winrt::iid_item_handler, empfaenger,
            [&](winrt::Elementhandler* h, winrt::Marke* m) { return element->add_Closed(h, m); }, marke));
    }
    Ergebnis geschlossen_abmelden(Anmeldemarke marke) override {
        anmeldungen.abschalten(marke);
        return winrt::merken(element->remove_Closed(winrt::Marke{marke}));
    }

    Com<winrt::IGraphicsCaptureItem> element;

private:
    winrt::Anmeldungen<winrt::Elementhandler> anmeldungen;
};

class WindowsElementfabrik final : public Elementfabrik {
public:
    explicit WindowsElementfabrik(Com<winrt::IGraphicsCaptureItemInterop> f) : fabrik(std::move(f)) {}

    Ergebnis fuer_fenster(Fenstergriff fenster, Ref<Aufnahmeelement>& element) override {
        element.freigeben();
        Com<winrt::IGraphicsCaptureItem> e;
        const HRESULT hr = fabrik->CreateForWindow(reinterpret_cast<HWND>(fenster), winrt::iid_capture_item,
                                                   e.setzen_void());
        if (SUCCEEDED(hr) && e) element = neu<WindowsAufnahmeelement>(std::move(e));
        return winrt::merken(hr);
    }

private:
    Com<winrt::IGraphicsCaptureItemInterop> fabrik;
};

// --- Bild ------------------------------------------------------------------------
class WindowsAufnahmebild final : public Aufnahmebild {
public:
    explicit WindowsAufnahmebild(Com<winrt::IDirect3D11CaptureFrame> b) : bild(std::move(b)) {}

    Ergebnis inhaltsgroesse(GroesseInt32& g) override {
        winrt::SizeInt32 s{};
        const HRESULT hr = bild->get_ContentSize(&s);
        if (SUCCEEDED(hr)) g = {s.Width, s.Height};
        return winrt::merken(hr);
    }
    Ergebnis textur(Ref<Textur>& t) override {
        t.freigeben();
        Com<IInspectable> oberflaeche;
        HRESULT hr = bild->get_Surface(oberflaeche.setzen());
        if (FAILED(hr)) return winrt::merken(hr);
        if (!oberflaeche) return winrt::merken(E_POINTER);
        Com<winrt::IDirect3DDxgiInterfaceAccess> zugang;
        hr = oberflaeche.abfragen(winrt::iid_dxgi_interface_access, zugang);
        if (FAILED(hr)) return winrt::merken(hr);
        Com<ID3D11Texture2D> roh_textur;
        hr = zugang->GetInterface(__uuidof(ID3D11Texture2D), roh_textur.setzen_void());
        if (FAILED(hr)) return winrt::merken(hr);
        t = d3d::textur_einhuellen(roh_textur.get());
        return winrt::merken(t ? S_OK : E_NOINTERFACE);
    }
    Ergebnis systemzeit(std::int64_t& zeit) override {
        INT64 z = 0;
        const HRESULT hr = bild->get_SystemRelativeTime(&z);
        if (SUCCEEDED(hr)) zeit = z;
        return winrt::merken(hr);
    }
    Ergebnis schliessen() override { return schliessen_ueber_closable(bild); }

private:
    Com<winrt::IDirect3D11CaptureFrame> bild;
};

// --- Sitzung ---------------------------------------------------------------------
class WindowsAufnahmesitzung final : public Aufnahmesitzung {
public:
    explicit WindowsAufnahmesitzung(Com<winrt::IGraphicsCaptureSession> s) : sitzung(std::move(s)) {}

    Ergebnis mauszeiger_aufnehmen(bool an) override {
        Com<winrt::IGraphicsCaptureSession2> s2;
        const HRESULT hr = sitzung.abfragen(winrt::iid_capture_session2, s2);
        if (FAILED(hr)) return winrt::merken(hr);
        return winrt::merken(s2->put_IsCursorCaptureEnabled(an ? 1 : 0));
    }
    Ergebnis rahmen_verlangen(bool an) override {
        Com<winrt::IGraphicsCaptureSession3> s3;
        const HRESULT hr = sitzung.abfragen(winrt::iid_capture_session3, s3);
        if (FAILED(hr)) return winrt::merken(hr);
        return winrt::merken(s3->put_IsBorderRequired(an ? 1 : 0));
    }
    Ergebnis kleinster_abstand(std::int64_t ticks) override {
        Com<winrt::IGraphicsCaptureSession5> s5;
        const HRESULT hr = sitzung.abfragen(winrt::iid_capture_session5, s5);
        if (FAILED(hr)) return winrt::merken(hr);
        return winrt::merken(s5->put_MinUpdateInterval(ticks));
    }
    Ergebnis starten() override { return winrt::merken(sitzung->StartCapture()); }
    Ergebnis schliessen() override { return schliessen_ueber_closable(sitzung); }

private:
    Com<winrt::IGraphicsCaptureSession> sitzung;
};

// --- Vorrat ----------------------------------------------------------------------
class WindowsBildvorrat final : public Bildvorrat {
public:
    explicit WindowsBildvorrat(Com<winrt::IDirect3D11CaptureFramePool> v) : vorrat(std::move(v)) {}

    Ergebnis neu_anlegen(Aufnahmegeraet* geraet, std::int32_t format, std::int32_t anzahl,
                         GroesseInt32 groesse) override {
        return winrt::merken(vorrat->Recreate(roh(geraet), format, anzahl, abi(groesse)));
    }
    Ergebnis naechstes_bild(Ref<Aufnahmebild>& bild) override {
        bild.freigeben();
        Com<winrt::IDirect3D11CaptureFrame> b;
        const HRESULT hr = vorrat->TryGetNextFrame(b.setzen());
        if (SUCCEEDED(hr) && b) bild = neu<WindowsAufnahmebild>(std::move(b));
        return winrt::merken(hr);
    }
    Ergebnis bild_angekommen_anmelden(const Ref<Ereignisempfaenger>& empfaenger, Anmeldemarke& marke) override {
        return winrt::merken(anmeldungen.anmelden(
            winrt::iid_frame_pool_handler, empfaenger,
            [&](winrt::Vorrathandler* h, winrt::Marke* m) { return vorrat->add_FrameArrived(h, m); }, marke));
    }
    Ergebnis bild_angekommen_abmelden(Anmeldemarke marke) override {
        anmeldungen.abschalten(marke);
        return winrt::merken(vorrat->remove_FrameArrived(winrt::Marke{marke}));
    }
    Ergebnis sitzung_anlegen(Aufnahmeelement* element, Ref<Aufnahmesitzung>& sitzung) override {
        sitzung.freigeben();
        if (!element) return winrt::merken(E_POINTER);
        Com<winrt::IGraphicsCaptureSession> s;
        const HRESULT hr = vorrat->CreateCaptureSession(
            static_cast<WindowsAufnahmeelement*>(element)->element.get(), s.setzen());
        if (FAILED(hr)) return winrt::merken(hr);
        if (!s) return winrt::merken(E_POINTER);
        sitzung = neu<WindowsAufnahmesitzung>(std::move(s));
        return winrt::merken(hr);
    }
    Ergebnis schliessen() override { return schliessen_ueber_closable(vorrat); }

private:
    Com<winrt::IDirect3D11CaptureFramePool> vorrat;
    winrt::Anmeldungen<winrt::Vorrathandler> anmeldungen;
};

}  // namespace

Ergebnis dienst::aufnahmegeraet_anlegen(Grafikgeraet*, Dxgigeraet* dxgi, Ref<Aufnahmegeraet>& geraet) {
    IDXGIDevice* d = d3d::dxgi_zeiger(dxgi);
    if (!d) return winrt::merken(E_INVALIDARG);
    const Geraetehuelle huelle = geraetehuelle_finden();
    if (!huelle) return winrt::merken(aus_win32(ERROR_PROC_NOT_FOUND));
    Com<IInspectable> inspektierbar;
    HRESULT hr = huelle(d, inspektierbar.setzen());
    if (FAILED(hr)) return winrt::merken(hr);
    if (!inspektierbar) return winrt::merken(E_POINTER);
    Com<winrt::IDirect3DDevice> g;
    hr = inspektierbar.abfragen(winrt::iid_direct3d_device, g);
    if (FAILED(hr)) return winrt::merken(hr);
    geraet = neu<WindowsAufnahmegeraet>(std::move(g));
    return S_OK;
}

Ergebnis dienst::elementfabrik_holen(Ref<Elementfabrik>& fabrik) {
    fabrik.freigeben();
    Com<winrt::IGraphicsCaptureItemInterop> f;
    const HRESULT hr = winrt::fabrik_holen(L"Windows.Graphics.Capture.GraphicsCaptureItem", winrt::iid_item_interop, f);
    if (FAILED(hr)) return winrt::merken(hr);
    fabrik = neu<WindowsElementfabrik>(std::move(f));
    return S_OK;
}

Ergebnis dienst::bildvorrat_frei_anlegen(Aufnahmegeraet* geraet, std::int32_t format, std::int32_t anzahl,
                                 GroesseInt32 groesse, Ref<Bildvorrat>& vorrat) {
    vorrat.freigeben();
    Com<winrt::IDirect3D11CaptureFramePoolStatics2> statik;
    HRESULT hr = winrt::fabrik_holen(L"Windows.Graphics.Capture.Direct3D11CaptureFramePool",
                                     winrt::iid_frame_pool_statics2, statik);
    if (FAILED(hr)) return winrt::merken(hr);
    Com<winrt::IDirect3D11CaptureFramePool> v;
    hr = statik->CreateFreeThreaded(roh(geraet), format, anzahl, abi(groesse), v.setzen());
    if (FAILED(hr)) return winrt::merken(hr);
    if (!v) return winrt::merken(E_POINTER);
    vorrat = neu<WindowsBildvorrat>(std::move(v));
    return S_OK;
}

}  // namespace plattform
