// Das eigene Bild eines Fensters, wie Windows.Graphics.Capture es liefert: Rahmen, Titelleiste
// und Klientbereich ueber die sichtbaren Grenzen, ohne die Fenster, die darueber liegen.
#pragma once

#include <windows.h>

#include <cstdint>

namespace plattform::gdi {

enum class Fensterlage {
    fort,        // das Fenster gibt es nicht mehr
    ohne_bild,   // versteckt, minimiert oder ohne Flaeche: Windows liefert dann kein Bild
    da,
};

// DWMWA_EXTENDED_FRAME_BOUNDS, ohne DWM-Antwort GetWindowRect.
bool sichtbare_grenzen(HWND fenster, RECT& grenzen);

// Liest das Bild eines Fensters ueber seine sichtbaren Grenzen, immer wieder in denselben
// DIB-Abschnitt, solange die Groesse bleibt: den Klientbereich mit GetDC und BitBlt an seiner
// Stelle; Rahmen und Titelleiste bleiben schwarz (die Kette nimmt nur den Klientbereich). Unter
// Wine haelt jedes Fenster des eigenen Prozesses sein Bild in einer eigenen Flaeche: was darueber
// liegt, erscheint nicht (anders als beim Abgreifen des Schirms). Fenster anderer Prozesse liest
// Wine vom X-Server; verdeckte Teile kommen dort nur mit einem Compositor (durchsicht.h).
// PrintWindow malt unter Wine nichts. Gehoert einem Faden.
class Fensterleser {
public:
    Fensterleser() = default;
    ~Fensterleser() { freigeben(); }
    Fensterleser(const Fensterleser&) = delete;
    Fensterleser& operator=(const Fensterleser&) = delete;

    Fensterlage lesen(HWND fenster);
    // Das zuletzt gelesene Bild: Zeilen von oben, Bytes B, G, R, A (A = 255); gilt bis zum
    // naechsten lesen.
    std::int32_t breite() const { return breite_; }
    std::int32_t hoehe() const { return hoehe_; }
    const std::uint32_t* punkte() const { return punkte_; }

private:
    bool bereitstellen(std::int32_t breite, std::int32_t hoehe);
    void freigeben();

    HDC dc_ = nullptr;
    HBITMAP bild_ = nullptr;
    HGDIOBJ alt_ = nullptr;
    std::uint32_t* punkte_ = nullptr;
    std::int32_t breite_ = 0, hoehe_ = 0;
};

}  // namespace plattform::gdi
