// Grundlage unserer kleinen COM-Objekte, die das System von beliebigen Faeden ruft: zaehlt
// Verweise und antwortet auf IUnknown, IAgileObject und die eine eigene Schnittstelle.
#pragma once

#include <windows.h>

#include <atomic>

#include "plattform/windows/aufnahme/laufzeit_schnittstellen.h"

namespace plattform::winrt {

template <class Schnittstelle>
class AgilesObjekt : public Schnittstelle {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** objekt) override {
        if (!objekt) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, iid_) || IsEqualIID(iid, iid_agile)) {
            *objekt = static_cast<Schnittstelle*>(this);
            AddRef();
            return S_OK;
        }
        // Eine Frage nach einer fremden Schnittstelle ist kein Fehler eines Aufrufs: die
        // Fehlerbeschreibung des Fadens bleibt, wo sie ist.
        *objekt = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++zaehler_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG n = --zaehler_;
        if (n == 0) delete this;
        return n;
    }

protected:
    explicit AgilesObjekt(const IID& iid) : iid_(iid) {}
    virtual ~AgilesObjekt() = default;

private:
    const IID iid_;
    std::atomic<ULONG> zaehler_{1};
};

}  // namespace plattform::winrt
