// Fuehrt Code in einem abgespaltenen Kindprozess aus und faengt seine Standardausgabe:
// so laufen Start und Protokoll mit frischem Prozesszustand (Sperren, Protokolldatei).
#pragma once

#include <sys/types.h>

#include <cstdint>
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

// Ein Kindprozess, der nur wartet, bis er beendet wird: ein Spiel oder ein Launcher zum
// Beobachten. Er haelt keine Ausgabe offen und stirbt mit seinem Elternprozess.
class Wartekind {
public:
    Wartekind();
    ~Wartekind();
    Wartekind(const Wartekind&) = delete;
    Wartekind& operator=(const Wartekind&) = delete;
    // Beendet das Kind und wartet, bis es wirklich weg ist.
    void beenden();
    // Beendet das Kind, ohne es einzusammeln: seine Nummer bleibt bis zum Ende des Tests gueltig,
    // auch fuer ein Programm, das den Prozess erst danach oeffnet.
    void toeten();
    std::uint32_t kennung() const { return static_cast<std::uint32_t>(pid_); }

private:
    pid_t pid_ = -1;
};

// Ein Programm, das im Hintergrund laeuft, waehrend der Test handelt.
class Laufendes {
public:
    Laufendes(const std::string& programm, const std::vector<std::string>& argumente,
              const std::vector<std::string>& umgebung = {});
    ~Laufendes();
    Laufendes(const Laufendes&) = delete;
    Laufendes& operator=(const Laufendes&) = delete;
    // Liest die Ausgabe, bis diese Zeile darin steht; false nach 'sekunden' oder am Ende der Ausgabe.
    bool zeile_abwarten(const std::string& zeile, double sekunden = 20.0);
    // Liest den Rest und wartet auf das Ende; nach 'sekunden' wird das Programm abgebrochen.
    Kindergebnis abwarten(double sekunden = 20.0);
    bool laeuft();

private:
    bool lesen(int warten_ms);
    pid_t pid_ = -1;
    int lesen_ = -1;
    Kindergebnis ergebnis_;
};
