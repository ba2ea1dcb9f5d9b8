// Das Bild eines Fensters ueber GDI, wie der Dienst es seinen Bildern gibt: der sichtbare
// Rahmen des Fensters (ohne die unsichtbaren Ziehraender), deckend, von oben nach unten.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace dienst {

// Die sichtbaren Grenzen eines Fensters in Schirmkoordinaten.
bool fenstergrenzen(HWND fenster, RECT& grenzen);

enum class Lesung { da, ohne_bild, fort };

class Fensterbild {
public:
    Fensterbild() = default;
    ~Fensterbild();
    Fensterbild(const Fensterbild&) = delete;
    Fensterbild& operator=(const Fensterbild&) = delete;

    Lesung lesen(HWND fenster);
    std::int32_t breite() const { return breite_; }
    std::int32_t hoehe() const { return hoehe_; }
    const std::uint32_t* punkte() const { return punkte_; }

private:
    bool anlegen(std::int32_t breite, std::int32_t hoehe);
    void leeren();
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ vorher_ = nullptr;
    std::uint32_t* punkte_ = nullptr;
    std::int32_t breite_ = 0, hoehe_ = 0;
};

}  // namespace dienst
