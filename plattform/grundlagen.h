// Gemeinsame Grundlagen der Plattformschicht: Ergebniscodes im HRESULT-Format,
// gezaehlte Referenzen auf Plattformobjekte und der 16-Bit-Text der Systemaufrufe.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace plattform {

// Ergebnis eines Plattformaufrufs: ein HRESULT (negativ = Fehler). Die Namen der
// Codes sind klein geschrieben, damit sie nicht mit den Makros von windows.h kollidieren.
using Ergebnis = std::int32_t;

constexpr Ergebnis code(std::uint32_t wert) { return static_cast<Ergebnis>(wert); }

constexpr Ergebnis s_ok = 0;
constexpr Ergebnis e_fail = code(0x80004005u);
constexpr Ergebnis e_invalidarg = code(0x80070057u);
constexpr Ergebnis e_outofmemory = code(0x8007000Eu);
constexpr Ergebnis e_nointerface = code(0x80004002u);
constexpr Ergebnis e_notimpl = code(0x80004001u);
constexpr Ergebnis e_accessdenied = code(0x80070005u);
constexpr Ergebnis e_handle = code(0x80070006u);

inline bool gelungen(Ergebnis e) { return e >= 0; }

// Win32-Fehlercode (GetLastError) als HRESULT, wie HRESULT_FROM_WIN32.
constexpr Ergebnis aus_win32(std::uint32_t fehler) {
    return fehler == 0 ? 0 : code(0x80070000u | (fehler & 0xFFFFu));
}

// Der Fehlercode eines gescheiterten Aufrufs: ist keiner gesetzt (0), E_FAIL, damit ein
// Fehlschlag nie als S_OK weitergeht.
constexpr Ergebnis aus_win32_fehlschlag(std::uint32_t fehler) { return fehler ? aus_win32(fehler) : e_fail; }

// Griffe auf Fenster (HWND) und Bildschirme (HMONITOR); 0 = keiner.
using Fenstergriff = std::uintptr_t;
using Monitorgriff = std::uintptr_t;

// Text in UTF-16, wie ihn Windows in seinen W-Aufrufen nimmt und gibt.
using Breittext = std::u16string;

// Basis aller Plattformobjekte: ein Referenzzaehler, das letzte loslassen zerstoert.
class Objekt {
public:
    Objekt() = default;
    Objekt(const Objekt&) = delete;
    Objekt& operator=(const Objekt&) = delete;
    void festhalten() { zaehler_.fetch_add(1, std::memory_order_relaxed); }
    void loslassen() {
        if (zaehler_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

protected:
    virtual ~Objekt() = default;

private:
    std::atomic<std::int32_t> zaehler_{1};
};

// Gezaehlte Referenz; haelt genau eine Referenz auf ihr Objekt.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Uebernimmt eine bereits gezaehlte Referenz (etwa frisch mit new angelegt).
    static Ref uebernehmen(T* p) {
        Ref r;
        r.p_ = p;
        return r;
    }
    explicit Ref(T* p) : p_(p) {
        if (p_) p_->festhalten();
    }
    Ref(const Ref& o) : p_(o.p_) {
        if (p_) p_->festhalten();
    }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    Ref(const Ref<U>& o) : p_(o.get()) {
        if (p_) p_->festhalten();
    }
    ~Ref() { freigeben(); }
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void freigeben() {
        if (T* p = std::exchange(p_, nullptr)) p->loslassen();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

template <class T, class... A>
Ref<T> neu(A&&... a) {
    return Ref<T>::uebernehmen(new T(std::forward<A>(a)...));
}

}  // namespace plattform
