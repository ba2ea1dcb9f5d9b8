// Gezielte Fehler fuer Tests: jeder Aufruf der Ersatzplattform kann mit einem
// gewaehlten Code scheitern. Aufrufe werden mit dem Namen des Windows-Aufrufs benannt.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plattform/grundlagen.h"

namespace plattform::ersatz {

// Die naechsten 'anzahl' Aufrufe von 'aufruf' (nach 'danach' ungestoerten) scheitern
// mit 'code'; anzahl < 0 heisst: jeder weitere Aufruf.
void stoerung_setzen(const char* aufruf, Ergebnis code, int anzahl = 1, int danach = 0);
// Die naechsten 'anzahl' Aufrufe von 'aufruf' fuehren vorher 'tun' aus (anzahl < 0: jeder
// weitere): so aendert ein Test etwa eine Datei genau zwischen zwei Aufrufen des Programms.
void beim_aufruf(const char* aufruf, std::function<void()> tun, int anzahl = 1);
// Hebt auch das Mitschreiben und die Handlungen beim Aufruf auf.
void stoerungen_aufheben();

// Jeder Aufruf fragt hier nach seiner Stoerung; ab aufrufe_mitschreiben werden die Namen
// dabei in ihrer Reihenfolge gemerkt. Fuer Tests, die eine Reihenfolge von Aufrufen pruefen.
void aufrufe_mitschreiben();
std::vector<std::string> mitgeschriebene_aufrufe();
// Code, mit dem dieser Aufruf scheitern soll; 0, wenn er gelingen darf.
Ergebnis stoerung(const char* aufruf);

}  // namespace plattform::ersatz
