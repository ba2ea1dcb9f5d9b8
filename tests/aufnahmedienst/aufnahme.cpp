#include "tests/aufnahmedienst/aufnahme.h"

#include <algorithm>
#include <cstring>

#include "tests/aufnahmedienst/fensterbild.h"

namespace dienst {

HRESULT d3d11_geraet(wd3d::IDirect3DDevice* geraet, Ref<ID3D11Device>& aus) {
    if (!geraet) return E_INVALIDARG;
    Ref<IDirect3DDxgiInterfaceAccess> zugang;
    HRESULT hr = geraet->QueryInterface(__uuidof(IDirect3DDxgiInterfaceAccess), reinterpret_cast<void**>(zugang.setzen()));
    if (FAILED(hr)) return E_INVALIDARG;
    hr = zugang->GetInterface(__uuidof(ID3D11Device), reinterpret_cast<void**>(aus.setzen()));
    return FAILED(hr) ? E_INVALIDARG : S_OK;
}

// --- Element ---------------------------------------------------------------------
void Element::schliessen_melden() {
    if (gemeldet_.exchange(true)) return;
    erhoehen("geschlossen_gemeldet");
    geschlossen_.ausloesen([this](IDienstElementHandler* h) { h->Invoke(this, nullptr); });
}

HRESULT Element::get_DisplayName(HSTRING* name) {
    if (!name) return E_POINTER;
    wchar_t titel[256] = {};
    GetWindowTextW(fenster_, titel, 256);
    return laufzeittext(titel, name);
}

HRESULT Element::get_Size(Groesse* groesse) {
    if (!groesse) return E_POINTER;
    RECT r{};
    *groesse = {0, 0};
    if (IsWindow(fenster_) && fenstergrenzen(fenster_, r)) *groesse = {r.right - r.left, r.bottom - r.top};
    return S_OK;
}

// --- Bild und Oberflaeche ------------------------------------------------------------
void Pufferstand::zurueckgeben(Bild* bild) {
    const std::int64_t jetzt = jetzt_100ns();
    std::lock_guard<std::mutex> g(sperre);
    --belegt;
    const auto it = std::find(ausgegeben.begin(), ausgegeben.end(), bild);
    if (it == ausgegeben.end()) return;
    ausgegeben.erase(it);
    // Noch gehalten, lange nachdem das Programm ein neueres Bild genommen hat: so haelt ein
    // Programm, das je Bild eines behaelt, bald alle Puffer fest, und die Aufnahme steht.
    if (bild->abgeloest_seit && jetzt - bild->abgeloest_seit > static_cast<std::int64_t>(einstellung().halten_ms) * 10000)
        erhoehen("gehalten_nach_naechstem");
}

HRESULT Oberflaeche::get_Description(wd3d::Direct3DSurfaceDescription* b) {
    if (!b) return E_POINTER;
    std::lock_guard<std::mutex> g(sperre_);
    if (!textur_) return ro_e_closed;
    D3D11_TEXTURE2D_DESC d{};
    textur_->GetDesc(&d);
    b->Width = static_cast<INT32>(d.Width);
    b->Height = static_cast<INT32>(d.Height);
    b->Format = static_cast<decltype(b->Format)>(format_b8g8r8a8);
    b->MultisampleDescription.Count = 1;
    b->MultisampleDescription.Quality = 0;
    return S_OK;
}

HRESULT Oberflaeche::GetInterface(REFIID iid, void** objekt) {
    if (!objekt) return E_POINTER;
    *objekt = nullptr;
    std::lock_guard<std::mutex> g(sperre_);
    if (!textur_) return ro_e_closed;
    return textur_->QueryInterface(iid, objekt);
}

HRESULT Oberflaeche::Close() {
    std::lock_guard<std::mutex> g(sperre_);
    textur_.leeren();
    return S_OK;
}

HRESULT Bild::get_Surface(wd3d::IDirect3DSurface** oberflaeche) {
    if (!oberflaeche) return E_POINTER;
    *oberflaeche = nullptr;
    std::lock_guard<std::mutex> g(sperre_);
    if (!textur_) return ro_e_closed;
    *oberflaeche = neu<Oberflaeche>(textur_).weitergeben();
    return S_OK;
}

HRESULT Bild::get_SystemRelativeTime(Zeitspanne* zeit) {
    if (!zeit) return E_POINTER;
    *zeit = zeit_;
    return S_OK;
}

HRESULT Bild::get_ContentSize(Groesse* groesse) {
    if (!groesse) return E_POINTER;
    *groesse = inhalt_;
    return S_OK;
}

HRESULT Bild::Close() {
    {
        std::lock_guard<std::mutex> g(sperre_);
        if (!textur_) return S_OK;
        textur_.leeren();
    }
    stand_->zurueckgeben(this);
    return S_OK;
}

// --- Vorrat ----------------------------------------------------------------------
Vorrat::Vorrat(Ref<ID3D11Device> geraet, INT32 anzahl, Groesse groesse)
    : geraet_(std::move(geraet)), anzahl_(anzahl), groesse_(groesse) {
    halt_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

Vorrat::~Vorrat() {
    Close();
    if (halt_) CloseHandle(halt_);
}

HRESULT Vorrat::Recreate(wd3d::IDirect3DDevice* geraet, INT32 format, INT32 anzahl, Groesse groesse) {
    if (format != format_b8g8r8a8 || anzahl < 1 || groesse.Width < 1 || groesse.Height < 1) return E_INVALIDARG;
    Ref<ID3D11Device> d;
    const HRESULT hr = d3d11_geraet(geraet, d);
    if (FAILED(hr)) return hr;
    std::lock_guard<std::mutex> g(sperre_);
    if (zu_) return ro_e_closed;
    geraet_ = d;
    anzahl_ = anzahl;
    groesse_ = groesse;
    erhoehen("neu_angelegt");
    text_setzen("vorrat_groesse", std::to_string(groesse.Width) + "x" + std::to_string(groesse.Height));
    return S_OK;
}

HRESULT Vorrat::TryGetNextFrame(IDirect3D11CaptureFrame** bild) {
    if (!bild) return E_POINTER;
    *bild = nullptr;
    const Einstellung& e = einstellung();
    Ref<Bild> b;
    {
        std::lock_guard<std::mutex> g(sperre_);
        if (zu_) return ro_e_closed;
        if (FAILED(e.fehler_bild) && ausgegeben_ >= e.fehler_bild_ab) return e.fehler_bild;
        if (wartend_.empty()) return S_OK;
        b = std::move(wartend_.front());
        wartend_.pop_front();
        ++ausgegeben_;
    }
    {
        const std::int64_t jetzt = jetzt_100ns();
        std::lock_guard<std::mutex> g(stand_->sperre);
        for (Bild* alt : stand_->ausgegeben)
            if (!alt->abgeloest_seit) alt->abgeloest_seit = jetzt;
        stand_->ausgegeben.push_back(b.get());
        hoechstens("hoechstens_beim_programm", static_cast<std::int64_t>(stand_->ausgegeben.size()));
    }
    erhoehen("bilder_ausgegeben");
    *bild = b.weitergeben();
    return S_OK;
}

HRESULT Vorrat::add_FrameArrived(IDienstVorratHandler* h, EventRegistrationToken* marke) {
    {
        std::lock_guard<std::mutex> g(sperre_);
        if (zu_) return ro_e_closed;
    }
    return angekommen_.anmelden(h, marke);
}

HRESULT Vorrat::remove_FrameArrived(EventRegistrationToken marke) { return angekommen_.abmelden(marke); }

HRESULT Vorrat::CreateCaptureSession(IGraphicsCaptureItem* element, wgc::IGraphicsCaptureSession** sitzung) {
    if (!sitzung) return E_POINTER;
    *sitzung = nullptr;
    if (!element) return E_INVALIDARG;
    {
        std::lock_guard<std::mutex> g(sperre_);
        if (zu_) return ro_e_closed;
    }
    // Nur Elemente dieses Dienstes: ein fremdes Objekt mit derselben Schnittstelle kennt kein Fenster.
    Ref<Element> e(static_cast<Element*>(element), false);
    Ref<Sitzung> s = neu<Sitzung>(Ref<Vorrat>(this, false), std::move(e));
    *sitzung = s.weitergeben();
    return S_OK;
}

HRESULT Vorrat::get_DispatcherQueue(IInspectable** warteschlange) {
    if (!warteschlange) return E_POINTER;
    *warteschlange = nullptr;  // frei laufend: keine
    return S_OK;
}

HRESULT Vorrat::Close() {
    std::deque<Ref<Bild>> weg;
    {
        std::lock_guard<std::mutex> g(sperre_);
        if (zu_) return S_OK;
        zu_ = true;
        weg.swap(wartend_);
    }
    anhalten();
    angekommen_.alle_entfernen();
    weg.clear();
    return S_OK;
}

HRESULT Vorrat::starten(const Ref<Element>& element) {
    std::lock_guard<std::mutex> f(fadensperre_);
    {
        std::lock_guard<std::mutex> g(sperre_);
        if (zu_) return ro_e_closed;
    }
    if (faden_.joinable()) return S_OK;
    if (!halt_) return E_OUTOFMEMORY;
    ResetEvent(halt_);
    faden_ = std::thread([this, element] { laufen(element); });
    return S_OK;
}

void Vorrat::anhalten() {
    std::lock_guard<std::mutex> f(fadensperre_);
    if (!faden_.joinable()) return;
    SetEvent(halt_);
    // Ein Empfaenger kann die Aufnahme aus FrameArrived heraus schliessen: auf sich selbst
    // wartet der Faden nicht.
    if (faden_.get_id() == std::this_thread::get_id())
        faden_.detach();
    else
        faden_.join();
}

bool Vorrat::bild_erzeugen(Element& element, Fensterbild& leser) {
    Ref<ID3D11Device> geraet;
    Groesse puffer{};
    {
        std::lock_guard<std::mutex> g(sperre_);
        std::lock_guard<std::mutex> s(stand_->sperre);
        if (stand_->belegt >= anzahl_) {
            erhoehen("bilder_ohne_puffer");
            return true;
        }
        geraet = geraet_;
        puffer = groesse_;
    }
    const Lesung l = leser.lesen(element.fenster());
    if (l == Lesung::fort) return false;
    if (l == Lesung::ohne_bild) return true;

    // Der Puffer hat die Groesse des Vorrats; das Bild des Fensters liegt oben links darin,
    // abgeschnitten, wenn das Fenster groesser geworden ist.
    const Groesse inhalt{leser.breite(), leser.hoehe()};
    const INT32 b = std::min(inhalt.Width, puffer.Width), h = std::min(inhalt.Height, puffer.Height);
    std::vector<std::uint32_t> punkte(static_cast<std::size_t>(puffer.Width) * puffer.Height, 0xFF000000u);
    for (INT32 y = 0; y < h; ++y)
        std::memcpy(&punkte[static_cast<std::size_t>(y) * puffer.Width],
                    leser.punkte() + static_cast<std::size_t>(y) * inhalt.Width, static_cast<std::size_t>(b) * 4);
    D3D11_TEXTURE2D_DESC d{};
    d.Width = static_cast<UINT>(puffer.Width);
    d.Height = static_cast<UINT>(puffer.Height);
    d.MipLevels = 1;
    d.ArraySize = 1;
    d.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    d.SampleDesc.Count = 1;
    d.Usage = D3D11_USAGE_DEFAULT;
    d.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    D3D11_SUBRESOURCE_DATA start{punkte.data(), static_cast<UINT>(puffer.Width) * 4, 0};
    Ref<ID3D11Texture2D> textur;
    // Das Geraet selbst ist frei von jedem Faden nutzbar, sein Kontext nicht: darum die Punkte
    // als Anfangsinhalt, ohne den Kontext des Programms anzufassen.
    if (FAILED(geraet->CreateTexture2D(&d, &start, textur.setzen()))) {
        erhoehen("bilder_fehlgeschlagen");
        return true;
    }
    Ref<Bild> neues = neu<Bild>(std::move(textur), inhalt, stand_);
    {
        std::lock_guard<std::mutex> g(sperre_);
        if (zu_) return false;
        {
            std::lock_guard<std::mutex> s(stand_->sperre);
            ++stand_->belegt;
        }
        wartend_.push_back(std::move(neues));
    }
    ++erzeugt_;
    erhoehen("bilder_erzeugt");
    angekommen_.ausloesen([this](IDienstVorratHandler* h) { h->Invoke(this, nullptr); });
    return true;
}

void Vorrat::laufen(Ref<Element> element) {
    Fensterbild leser;
    const Einstellung& e = einstellung();
    while (WaitForSingleObject(halt_, e.takt_ms) == WAIT_TIMEOUT) {
        // Das Fenster ist fort (oder der Test laesst es nach so vielen Bildern so aussehen):
        // Closed, und es kommen keine Bilder mehr.
        if ((e.schliessen_nach > 0 && erzeugt_ >= e.schliessen_nach) || !IsWindow(element->fenster())) {
            element->schliessen_melden();
            break;
        }
        if (!bild_erzeugen(*element.get(), leser)) {
            if (!IsWindow(element->fenster())) element->schliessen_melden();
            break;
        }
    }
}

// --- Sitzung ---------------------------------------------------------------------
bool Sitzung::angeboten(REFIID iid) const {
    const Version v = einstellung().version;
    if (IsEqualIID(iid, __uuidof(IGraphicsCaptureSession2))) return v != Version::w1903;
    if (IsEqualIID(iid, __uuidof(IGraphicsCaptureSession3)) || IsEqualIID(iid, __uuidof(IGraphicsCaptureSession5)))
        return v == Version::w24h2;
    return true;
}

HRESULT Sitzung::StartCapture() {
    Ref<Vorrat> v;
    Ref<Element> e;
    {
        std::lock_guard<std::mutex> g(sperre_);
        if (zu_) return ro_e_closed;
        v = vorrat_;
        e = element_;
    }
    erhoehen("gestartet");
    if (FAILED(einstellung().fehler_start)) return einstellung().fehler_start;
    return v->starten(e);
}

HRESULT Sitzung::get_IsCursorCaptureEnabled(boolean* an) {
    if (!an) return E_POINTER;
    std::lock_guard<std::mutex> g(sperre_);
    *an = mauszeiger_;
    return S_OK;
}
HRESULT Sitzung::put_IsCursorCaptureEnabled(boolean an) {
    std::lock_guard<std::mutex> g(sperre_);
    if (zu_) return ro_e_closed;
    mauszeiger_ = an != 0;
    setzen("mauszeiger", mauszeiger_);
    return S_OK;
}
HRESULT Sitzung::get_IsBorderRequired(boolean* an) {
    if (!an) return E_POINTER;
    std::lock_guard<std::mutex> g(sperre_);
    *an = rahmen_;
    return S_OK;
}
HRESULT Sitzung::put_IsBorderRequired(boolean an) {
    std::lock_guard<std::mutex> g(sperre_);
    if (zu_) return ro_e_closed;
    rahmen_ = an != 0;
    setzen("rahmen", rahmen_);
    return S_OK;
}
HRESULT Sitzung::get_MinUpdateInterval(Zeitspanne* abstand) {
    if (!abstand) return E_POINTER;
    std::lock_guard<std::mutex> g(sperre_);
    *abstand = abstand_;
    return S_OK;
}
HRESULT Sitzung::put_MinUpdateInterval(Zeitspanne abstand) {
    std::lock_guard<std::mutex> g(sperre_);
    if (zu_) return ro_e_closed;
    if (abstand < 0) return E_INVALIDARG;
    abstand_ = abstand;
    setzen("abstand", abstand_);
    return S_OK;
}

HRESULT Sitzung::Close() {
    Ref<Vorrat> v;
    Ref<Element> e;
    {
        std::lock_guard<std::mutex> g(sperre_);
        if (zu_) return S_OK;
        zu_ = true;
        v = std::move(vorrat_);
        e = std::move(element_);
    }
    if (v) v->anhalten();
    return S_OK;
}

}  // namespace dienst
