// Was die Tests selbst vom System brauchen, auf beiden Plattformen.
#pragma once

#include <cstdint>
#include <filesystem>

namespace hilfe {

std::uint32_t eigene_kennung();
std::filesystem::path eigenes_programm();
// nullptr entfernt die Variable.
void umgebung_setzen(const char* name, const char* wert);
// Startet das Programm mit "--warten-ms N"; es schlaeft so lange und endet. 0 bei Fehler.
std::uint32_t starten(const std::filesystem::path& programm, int millisekunden);
// Raeumt den beendeten Kindprozess ab (Linux: waitpid).
void einsammeln(std::uint32_t kennung);
// Laeuft die Windows-Umsetzung unter Wine (dort fehlt manches, was Windows zusagt)?
bool unter_wine();

}  // namespace hilfe
