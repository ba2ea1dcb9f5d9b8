// Das Protokoll: jede Meldung eine Zeile auf der Standardausgabe und, wenn verlangt,
// in der Protokolldatei. Dazu die Spurzeilen, die BILD_SPUR einschaltet.
#pragma once

#include <string>

#define KRANICH_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))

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
