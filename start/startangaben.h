// Die zerlegte Befehlszeile.
#pragma once

#include <cstdint>
#include <string>

struct Startangaben {
    std::uint32_t omsi_pid = 0;
    bool omsi_auto = false;
    std::uint32_t eltern_pid = 0;
    std::u16string einstellungen_pfad;
    std::u16string protokoll_pfad;
    bool erzwingen = false;
    bool selbsttest_an = false;
    bool umgebung_an = false;
};

enum class Zerlegung {
    fertig,          // alle Argumente gelesen
    ersatzfenster,   // --ersatzfenster: nur das Ersatzfenster laeuft
    unbekannt,       // ein Argument, das keine Angabe ist
};

struct Zerlegungsergebnis {
    Zerlegung art = Zerlegung::fertig;
    double sekunden = 60.0;     // Laufzeit des Ersatzfensters
    std::u16string argument;    // das unbekannte Argument
};

// argumente[0] ist der Programmname und wird uebersprungen.
Zerlegungsergebnis startangaben_lesen(int anzahl, const char16_t* const* argumente, Startangaben& angaben);

// Dezimalzahl aus den fuehrenden Ziffern; ohne Ziffern 0.
std::uint32_t ganzzahl_lesen(const std::u16string& text);

extern const char* const aufrufzeile;
