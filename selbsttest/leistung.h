// Die Leistungsmessung am Ende des Selbsttests: wie lange die Effektkette je Bild auf der
// Grafikkarte rechnet, fuer drei Varianten, ohne Fenster, Aufnahme und Ueberlagerung.
#pragma once

#include <cstdint>
#include <vector>

// Misst bei breite x hoehe; Zeilen und ein Pruefpunkt "Leistung BxH messbar".
void leistung_messen(std::int32_t breite, std::int32_t hoehe);

// Das kuenstliche Eingangsbild (Bytes B, G, R, A je Punkt): Kacheln von 7 x 5 Punkten in drei
// Helligkeiten ueber einem langsamen Verlauf, damit Kanten, Flaechen und Helles vorkommen.
std::vector<std::uint32_t> leistungsbild(std::int32_t breite, std::int32_t hoehe);

// Millisekunden je Bild aus einem GPU-Abschnitt ueber 'bilder' Bilder; -1.0, wenn unterbrochen
// oder ohne Frequenz.
double zeit_je_bild(std::uint64_t anfang, std::uint64_t ende, std::uint64_t frequenz, bool unterbrochen, int bilder);
