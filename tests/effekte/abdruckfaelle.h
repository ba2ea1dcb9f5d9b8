// Die Faelle des Kettenabdrucks: einige verschiedene Bilder (Kacheln wie in der
// Leistungsmessung, schraege Kanten, Rauschen, auch in ungeraden Groessen) mit allem an
// und jeder Tonabbildung, mit jedem Effekt allein, alles aus und als Pruefbild. Je Fall
// die Bytes des Ergebnisses, der SMAA-Kanten und der SMAA-Gewichte. kette-abdruck
// schreibt sie in Dateien, der Abdrucktest vergleicht ihre Fingerabdruecke mit den
// gespeicherten.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/effekte/kettenlauf.h"

struct Abdruckbild {
    const char* name;
    int breite, hoehe;
    Punkte (*malen)(int, int);
    float schaerfe;  // Schaerfe der Varianten, die schaerfen
};

struct Abdruckvariante {
    std::string name;
    Einstellungen e;
};

const std::vector<Abdruckbild>& abdruckbilder();
const std::vector<Abdruckvariante>& abdruckvarianten();

// Rechnet jeden Fall (Bild x Variante, je drei Bilder) und gibt ihn weiter:
// Fallname "<bild>_<variante>", Eingabe und die Bytes (Ergebnis, Kanten, Gewichte).
// false, wenn die Kette fuer eine Groesse nicht einzurichten war ('fehler' sagt welche).
bool abdruecke_rechnen(Kettenlauf& lauf, std::string& fehler,
                       const std::function<bool(const Abdruckbild&, const std::string& fall, const Punkte& eingabe,
                                                const std::vector<std::uint8_t>& bytes)>& weiter);

// 64-Bit-FNV-1a: ein Fingerabdruck der Bytes, der jede Aenderung eines Bytes sieht.
std::uint64_t fingerabdruck(const std::uint8_t* daten, std::size_t groesse);
