// Programme des Windows-Baus als Kindprozesse eines Tests unter Wine, so wie der Launcher sie
// startet: mit Befehlszeile, zusaetzlicher Umgebung und der Standardausgabe in einer Datei.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Der Windows-Pfad (Z:\...) zu einem Pfad des Rechners; Windows-Pfade bleiben.
std::filesystem::path windowsweg(const std::string& pfad);

// Die Zeilen einer Textdatei ohne Zeilenende.
std::vector<std::string> zeilen_lesen(const std::filesystem::path& datei);

class Kindprozess {
public:
    Kindprozess() = default;
    ~Kindprozess();  // ein noch laufendes Kind wird beendet
    Kindprozess(const Kindprozess&) = delete;
    Kindprozess& operator=(const Kindprozess&) = delete;

    // 'ausgabe': Datei fuer Standard- und Fehlerausgabe (leer: die des Tests); 'umgebung': Namen
    // und Werte, die das Kind zusaetzlich bekommt.
    bool starten(const std::filesystem::path& programm, const std::vector<std::wstring>& argumente,
                 const std::filesystem::path& ausgabe = {},
                 const std::vector<std::pair<std::wstring, std::wstring>>& umgebung = {});
    // Exit-Code, oder -1, wenn das Kind nach so vielen Millisekunden noch laeuft.
    int abwarten(DWORD millisekunden);
    // Wie der Taskmanager: sofort, ohne dass das Programm etwas davon merkt.
    void toeten();
    DWORD kennung() const { return kennung_; }
    HANDLE griff() const { return prozess_; }

private:
    HANDLE prozess_ = nullptr;
    DWORD kennung_ = 0;
};
