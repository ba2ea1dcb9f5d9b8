// Codes und breite Texte als Protokolltext, und die eine Uhr des Programms.
#pragma once

#include <cstdint>
#include <string>

// "0x%08X", gefolgt von einem Leerzeichen und dem Systemtext, wo das System einen hat.
std::string fehlertext(std::uint32_t code);
inline std::string fehlertext(std::int32_t code) { return fehlertext(static_cast<std::uint32_t>(code)); }

// UTF-16 nach UTF-8.
std::string utf8(const std::u16string& text);

// Sekunden seit dem ersten Aufruf, vom hochaufloesenden Zaehler.
double sekunden();
