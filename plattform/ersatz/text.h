// Bytes von Linux (Argumente, Umgebung, Pfade) als UTF-16 und zurueck, ohne Verlust.
//
// Linux-Pfade sind Bytes, nicht unbedingt gueltiges UTF-8. Das Programm traegt sie als UTF-16 wie
// unter Windows; ein ungueltiges Byte wird dabei zur einzelnen Ersatzhaelfte U+DC80 bis U+DCFF
// und beim Oeffnen wieder genau dieses Byte. Gueltiges UTF-8 kann keine einzelne Ersatzhaelfte
// ergeben, also gibt es keine Verwechslung. Im Protokoll (utf8_wandeln) erscheint sie als U+FFFD.
#pragma once

#include <string>

#include "plattform/grundlagen.h"

namespace plattform::ersatz {

Breittext umkehrbar_utf16(const std::string& bytes);
std::string umkehrbar_bytes(const Breittext& text);

}  // namespace plattform::ersatz
