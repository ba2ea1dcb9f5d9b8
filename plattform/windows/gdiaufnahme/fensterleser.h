// Das eigene Bild eines Fensters, wie Windows.Graphics.Capture es liefert: Rahmen, Titelleiste
// und Klientbereich ueber die sichtbaren Grenzen, ohne die Fenster, die darueber liegen.
#pragma once

#include <windows.h>

#include <cstdint>

namespace plattform::gdi {

enum class Fensterlage {
    fort,        // das Fenster gibt es nicht mehr
    ohne_bild,   // versteckt, minimiert, ohne Flaeche oder gerade in Bewegung: kein Bild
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
    // Ein Abdruck des zuletzt gelesenen Bildes (Lage und Punkte des Klientbereichs und Groesse):
    // zwei gleiche Abdruecke heissen dasselbe Bild (verschiedene Bilder mit gleichem Abdruck mit
    // einer Wahrscheinlichkeit um 2^-64).
    std::uint64_t abdruck() const { return abdruck_; }

private:
    bool bereitstellen(std::int32_t breite, std::int32_t hoehe);
    void freigeben();

    HDC dc_ = nullptr;
    HBITMAP bild_ = nullptr;
    HGDIOBJ alt_ = nullptr;
    std::uint32_t* punkte_ = nullptr;
    std::int32_t breite_ = 0, hoehe_ = 0;
    std::uint64_t abdruck_ = 0;
};

// Ein Klientbereich, aus einem Blick auf das Fenster: Lage im Bild und Groesse gehoeren zusammen.
struct Fenstergeometrie {
    RECT grenzen{};  // sichtbare Grenzen auf dem Schirm
    RECT klient{};   // Klientbereich auf dem Schirm
};
// false: nicht lesbar, oder das Fenster hat sich waehrend des Lesens bewegt.
bool geometrie_lesen(HWND fenster, Fenstergeometrie& g);


}  // namespace plattform::gdi
