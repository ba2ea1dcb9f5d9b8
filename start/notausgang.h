// Der Notausgang: eine Wache, die den ganzen Prozess beendet, wenn ein Aufraeumen haengt.
#pragma once

#include <cstdint>

// Vor dem Aufraeumen: zaehlt den Aufraeumzaehler hoch und stellt eine abgekoppelte Wache auf,
// die nach 3 s mit 'code' beendet, wenn das Aufraeumen bis dahin nicht fertig gemeldet ist.
void aufraeumen_bewachen(std::uint32_t code);
// Nach dem Aufraeumen: die Wache dieses Aufraeumens geht danach leer aus.
void aufraeumen_fertig();
