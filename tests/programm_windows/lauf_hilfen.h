// Gemeinsames der Tests, die Kranich-Bild.exe unter Wine als eigene Prozesse starten: Ordner,
// Dateien, Fenster anderer Prozesse und das Probebild auf dem Schirm.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

class Kindprozess;

namespace lauf {

namespace fs = std::filesystem;

// Ein leerer Ordner 'name' unter dem Bauordner der Tests.
fs::path frischer_ordner(const std::string& name);

// Zeilen des Protokolls ohne den Zeitvorsatz "hh:mm:ss.mmm ".
std::vector<std::string> ohne_zeit(std::vector<std::string> zeilen);

// Schreibt 'text' als ganze Datei (Bytes, wie ein Launcher).
void schreiben(const fs::path& datei, const std::string& text);

// Das sichtbare Fenster der Klasse 'klasse' des Prozesses; wartet hoechstens 'sekunden'.
HWND sichtbares_fenster(DWORD prozess, const char* klasse, double sekunden = 0);

// Der Klientbereich eines Fensters in Schirmkoordinaten.
RECT klient_auf_schirm(HWND f);

// Wie viele der neun Proben auf dem Schirm im Klientbereich des Spiels zeigen, was das Probebild
// dort hat (umgekehrt: mit dem Pruefbild): die vier Flecken, der unten rechts, die vier Ecken.
int probebild_treffer(HWND spiel, bool umgekehrt);

// Laesst den Selbsttest 'k' (Ausgabe in 'ausgabe') bis zum Ende seiner Laufpruefungen laufen
// ("  (aufgeraeumt)": der Ablauf ist abgebaut, nur die Leistungsmessung kaeme noch) und beendet
// ihn dann. Die Leistungsmessung kostet unter Wine Minuten und laeuft einmal je Grafikschicht
// (Vulkan, wined3d, DXVK), nicht in jedem Lauf auf einem anderen Desktop. false: der Selbsttest
// endete vorher oder kam in 'sekunden' nicht so weit.
bool selbsttest_ohne_leistung(Kindprozess& k, const fs::path& ausgabe, double sekunden);

// Wartet bis 'bedingung' gilt, hoechstens 'sekunden': Start und Umschalten unter Wine brauchen
// unterschiedlich lange. Das ist kein Zeitmass; nur ein Ende, falls nie etwas geschieht.
template <class F>
bool abwarten(double sekunden, F bedingung) {
    const auto ende = std::chrono::steady_clock::now() + std::chrono::duration<double>(sekunden);
    for (;;) {
        if (bedingung()) return true;
        if (std::chrono::steady_clock::now() > ende) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace lauf
