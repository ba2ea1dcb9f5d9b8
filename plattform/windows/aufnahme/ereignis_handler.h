// Die Empfaenger der Ereignisse FrameArrived und Closed als kleine COM-Objekte: sie
// rufen den Ereignisempfaenger der Aufnahme auf, bis sie abgeschaltet werden. Sie sind
// agil, damit der frei laufende Vorrat sie direkt auf seinen Faeden ruft.
#pragma once

#include <windows.h>

#include <mutex>
#include <vector>

#include "plattform/aufnahme.h"
#include "plattform/windows/aufnahme/agiles_objekt.h"
#include "plattform/windows/aufnahme/laufzeit_schnittstellen.h"

namespace plattform::winrt {

template <class Schnittstelle, class Absender>
class Handler final : public AgilesObjekt<Schnittstelle> {
public:
    Handler(const IID& iid, Ref<Ereignisempfaenger> empfaenger)
        : AgilesObjekt<Schnittstelle>(iid), empfaenger_(std::move(empfaenger)) {}

    HRESULT STDMETHODCALLTYPE Invoke(Absender*, IInspectable*) override {
        std::lock_guard<std::mutex> g(sperre_);
        if (empfaenger_) empfaenger_->ausgeloest();
        return S_OK;
    }

    // Danach ruft der Handler niemanden mehr; ein laufender Aufruf wird abgewartet.
    void abschalten() {
        Ref<Ereignisempfaenger> weg;
        {
            std::lock_guard<std::mutex> g(sperre_);
            weg = std::move(empfaenger_);
        }
    }

private:
    ~Handler() override = default;
    std::mutex sperre_;
    Ref<Ereignisempfaenger> empfaenger_;
};

using Vorrathandler = Handler<IFramePoolHandler, IDirect3D11CaptureFramePool>;
using Elementhandler = Handler<IItemHandler, IGraphicsCaptureItem>;

// Merkt sich die angemeldeten Handler je Marke, um sie beim Abmelden abzuschalten.
template <class H>
class Anmeldungen {
public:
    ~Anmeldungen() {
        for (auto& e : liste_) {
            e.handler->abschalten();
            e.handler->Release();
        }
    }
    // Legt einen Handler an und meldet ihn mit hinzufuegen(handler, &marke) an, etwa
    // add_FrameArrived; gemerkt wird er nur, wenn das gelang.
    template <class Hinzufuegen>
    HRESULT anmelden(const IID& iid, const Ref<Ereignisempfaenger>& empfaenger, Hinzufuegen hinzufuegen,
                     Anmeldemarke& marke) {
        auto* h = new H(iid, empfaenger);
        Marke m{};
        const HRESULT hr = hinzufuegen(h, &m);
        if (SUCCEEDED(hr)) {
            merken(m.value, h);
            marke = m.value;
        } else {
            h->abschalten();
        }
        h->Release();
        return hr;
    }
    void merken(INT64 marke, H* handler) {
        handler->AddRef();
        std::lock_guard<std::mutex> g(sperre_);
        liste_.push_back({marke, handler});
    }
    void abschalten(INT64 marke) {
        H* h = nullptr;
        {
            std::lock_guard<std::mutex> g(sperre_);
            for (auto it = liste_.begin(); it != liste_.end(); ++it) {
                if (it->marke != marke) continue;
                h = it->handler;
                liste_.erase(it);
                break;
            }
        }
        if (!h) return;
        h->abschalten();
        h->Release();
    }

private:
    struct Eintrag {
        INT64 marke;
        H* handler;
    };
    std::mutex sperre_;
    std::vector<Eintrag> liste_;
};

}  // namespace plattform::winrt
