// Was ein ganzer Selbsttest hinterlaesst, auf beiden Plattformen gleich geprueft: jede Pruefung
// besteht, die Zusammenfassung stimmt mit den Zeilen ueberein, und die vier Bilder liegen mit
// richtigen Koepfen im Ordner.
#pragma once

#include <string>
#include <vector>

// 'zeilen' ohne Zeilenende, 'bilder' der Ordner aus BILD_BILDER.
void selbsttest_ausgabe_pruefen(int code, const std::vector<std::string>& zeilen, const std::string& bilder);
