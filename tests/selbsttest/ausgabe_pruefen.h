// Was ein ganzer Selbsttest hinterlaesst, auf beiden Plattformen gleich geprueft: jede Pruefung
// besteht, die Zusammenfassung stimmt mit den Zeilen ueberein, und die vier Bilder liegen mit
// richtigen Koepfen im Ordner.
#pragma once

#include <string>
#include <vector>

// 'zeilen' ohne Zeilenende, 'bilder' der Ordner aus BILD_BILDER.
void selbsttest_ausgabe_pruefen(int code, const std::vector<std::string>& zeilen, const std::string& bilder);

// Dasselbe fuer einen Selbsttest, der nach seinen Laufpruefungen beendet wurde ("  (aufgeraeumt)",
// vor der Leistungsmessung): 46 Pruefpunkte, alle bestanden, dieselben vier Bilder, keine
// Zusammenfassung. Die Leistungsmessung laeuft einmal je Grafikschicht, nicht in jedem Lauf.
void selbsttest_ausgabe_pruefen_ohne_leistung(const std::vector<std::string>& zeilen, const std::string& bilder);
