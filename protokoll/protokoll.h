// Das Protokoll: jede Meldung eine Zeile auf der Standardausgabe und, wenn verlangt,
// in der Protokolldatei. Dazu die Spurzeilen, die BILD_SPUR einschaltet.
#pragma once

#include <string>

// Formatpruefung durch den Compiler. GCC braucht gnu_printf: mit mingw-w64 hiesse printf die
// Regeln der Microsoft-Laufzeit, das Programm formatiert aber mit den C99-Regeln von mingw-w64
// (__USE_MINGW_ANSI_STDIO). Clang kennt gnu_printf nicht und prueft printf nach C99.
#if defined(__clang__)
#define KRANICH_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define KRANICH_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))
#endif

class Protokoll {
public:
    // Eine Zeile im printf-Stil; laengere Texte als 1023 Bytes werden abgeschnitten.
    static void zeile(const char* format, ...) KRANICH_PRINTF(1, 2);
    // Oeffnet die Protokolldatei zum Anhaengen; ein leerer Pfad tut nichts.
    static void datei_oeffnen(const std::u16string& pfad);
    // Schliesst die Protokolldatei; weitere Zeilen gehen nur noch auf die Standardausgabe.
    static void datei_schliessen();
    // Eine Spurzeile "spur: ...", solange das Budget aus BILD_SPUR reicht.
    static void spur(const char* format, ...) KRANICH_PRINTF(1, 2);
    static bool spur_an();

    // Nur fuer Tests: vergisst Konsolenentscheidung, Spurbudget und Datei.
    static void neu_beginnen();
};
