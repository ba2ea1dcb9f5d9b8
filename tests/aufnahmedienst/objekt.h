// Grundlage der Gegenstaende des Dienstes: gezaehlte Verweise, QueryInterface ueber die
// Schnittstellen der Liste (Kennungen mit __uuidof), IInspectable und IAgileObject. Alle sind
// frei von jedem Faden aufrufbar wie die der frei laufenden Aufnahme unter Windows.
#pragma once

#include <windows.h>
#include <inspectable.h>
#include <winstring.h>

#include <atomic>
#include <type_traits>
#include <utility>

#include "tests/aufnahmedienst/schnittstellen.h"

namespace dienst {

// Haelt genau einen Verweis.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p, bool uebernehmen) : p_(p) {
        if (p_ && !uebernehmen) p_->AddRef();
    }
    Ref(const Ref& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~Ref() { leeren(); }
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void leeren() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    T** setzen() {
        leeren();
        return &p_;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T* weitergeben() {
        if (p_) p_->AddRef();
        return p_;
    }

private:
    T* p_ = nullptr;
};

template <class T>
bool schnittstelle_suchen(void* selbst, REFIID iid, void** aus) {
    if (!IsEqualIID(iid, __uuidof(T))) return false;
    *aus = static_cast<T*>(selbst);
    return true;
}

template <class Erste, class... Weitere>
class Objekt : public Erste, public Weitere... {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** aus) override {
        if (!aus) return E_POINTER;
        *aus = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IAgileObject)) {
            *aus = static_cast<IUnknown*>(static_cast<Erste*>(this));
        } else if (IsEqualIID(iid, __uuidof(IInspectable)) && std::is_base_of_v<IInspectable, Erste>) {
            *aus = static_cast<Erste*>(this);
        } else if (!suchen<Erste, Weitere...>(iid, aus) || !angeboten(iid)) {
            *aus = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++verweise_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG n = --verweise_;
        if (n == 0) delete this;
        return n;
    }
    // IInspectable (nur fuer Schnittstellen, die davon erben, im Verzeichnis der Methoden).
    HRESULT STDMETHODCALLTYPE GetIids(ULONG* anzahl, IID** iids) {
        if (!anzahl || !iids) return E_POINTER;
        *anzahl = 0;
        *iids = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING* name) {
        if (!name) return E_POINTER;
        const wchar_t* n = klassenname();
        return WindowsCreateString(n, static_cast<UINT32>(wcslen(n)), name);
    }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel* stufe) {
        if (!stufe) return E_POINTER;
        *stufe = BaseTrust;
        return S_OK;
    }

protected:
    Objekt() = default;
    virtual ~Objekt() = default;
    // Eine Windows-Fassung ohne eine Schnittstelle verneint sie (etwa Sitzung5 vor 24H2).
    virtual bool angeboten(REFIID) const { return true; }
    virtual const wchar_t* klassenname() const = 0;

private:
    template <class T, class... R>
    bool suchen(REFIID iid, void** aus) {
        if (schnittstelle_suchen<T>(static_cast<T*>(this), iid, aus)) return true;
        if constexpr (sizeof...(R) > 0) return suchen<R...>(iid, aus);
        return false;
    }
    std::atomic<ULONG> verweise_{1};
};

// Neues Objekt mit dem einen Verweis des Erzeugers.
template <class T, class... A>
Ref<T> neu(A&&... a) {
    return Ref<T>(new T(std::forward<A>(a)...), true);
}

// Laufzeittext zu einem festen Text (nicht freigeben: WindowsCreateStringReference waere genug,
// aber eine echte Kopie ueberlebt jeden Aufrufer).
inline HRESULT laufzeittext(const wchar_t* t, HSTRING* aus) {
    if (!aus) return E_POINTER;
    return WindowsCreateString(t, static_cast<UINT32>(wcslen(t)), aus);
}

inline std::wstring aus_laufzeittext(HSTRING h) {
    UINT32 n = 0;
    const wchar_t* p = WindowsGetStringRawBuffer(h, &n);
    return p ? std::wstring(p, n) : std::wstring();
}

}  // namespace dienst
