// Fuehrt Code in einem abgespaltenen Kindprozess aus und faengt seine Standardausgabe:
// so laufen Start und Protokoll mit frischem Prozesszustand (Sperren, Protokolldatei).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct Kindergebnis {
    int code = -1;
    std::string ausgabe;
    std::vector<std::string> zeilen() const;
};

// 'arbeit' laeuft im Kind; ihr Ergebnis ist der Exit-Code. Mit 'als_terminal' ist die
// Standardausgabe des Kindes ein Pseudoterminal statt einer Pipe.
Kindergebnis im_kind(const std::function<int()>& arbeit, bool als_terminal = false);

// Startet ein Programm mit Argumenten und zusaetzlichen Umgebungsvariablen ("NAME=wert").
Kindergebnis programm_starten(const std::string& programm, const std::vector<std::string>& argumente,
                              const std::vector<std::string>& umgebung = {}, bool als_terminal = false);

// Ein frischer, leerer Ordner unter /tmp.
std::string frischer_ordner(const std::string& name);
