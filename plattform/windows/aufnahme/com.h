// Kleine Helfer fuer COM und die Windows-Laufzeit in der Aufnahme: ein gezaehlter
// Zeiger, Laufzeittexte und Aktivierungsfabriken.
#pragma once

#include <windows.h>
#include <inspectable.h>
#include <roapi.h>
#include <winstring.h>

#include <utility>

namespace plattform::winrt {

// Haelt genau eine Referenz auf eine COM-Schnittstelle.
template <class T>
class Com {
public:
    Com() = default;
    Com(const Com& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    Com(Com&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~Com() { leeren(); }
    Com& operator=(Com o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void leeren() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    // Fuer Ausgabeparameter: leert zuerst.
    T** setzen() {
        leeren();
        return &p_;
    }
    void** setzen_void() { return reinterpret_cast<void**>(setzen()); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    template <class U>
    HRESULT abfragen(const IID& iid, Com<U>& ziel) const {
        if (!p_) return E_POINTER;
        return p_->QueryInterface(iid, ziel.setzen_void());
    }

private:
    T* p_ = nullptr;
};

// Eine HSTRING aus einem festen Text, die sich selbst freigibt.
class Laufzeitname {
public:
    explicit Laufzeitname(const wchar_t* text) {
        ergebnis_ = WindowsCreateString(text, static_cast<UINT32>(wcslen(text)), &h_);
    }
    // Breittexte der Plattformschnittstelle: wchar_t hat unter Windows dieselben 16 Bit.
    explicit Laufzeitname(const char16_t* text) : Laufzeitname(reinterpret_cast<const wchar_t*>(text)) {
        static_assert(sizeof(wchar_t) == sizeof(char16_t));
    }
    ~Laufzeitname() {
        if (h_) WindowsDeleteString(h_);
    }
    Laufzeitname(const Laufzeitname&) = delete;
    Laufzeitname& operator=(const Laufzeitname&) = delete;
    HSTRING get() const { return h_; }
    HRESULT ergebnis() const { return ergebnis_; }

private:
    HSTRING h_ = nullptr;
    HRESULT ergebnis_;
};

// RoGetActivationFactory fuer die Klasse, nach der Schnittstelle 'iid'.
template <class T>
HRESULT fabrik_holen(const wchar_t* klasse, const IID& iid, Com<T>& fabrik) {
    Laufzeitname name(klasse);
    if (FAILED(name.ergebnis())) return name.ergebnis();
    return RoGetActivationFactory(name.get(), iid, fabrik.setzen_void());
}

}  // namespace plattform::winrt
