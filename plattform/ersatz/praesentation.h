// Nahtstelle zwischen Ersatz-GPU und Ersatz-Desktop: jede Bildkette meldet ihr
// praesentiertes Bild dem Desktop, der es gestreckt im Client-Bereich des Fensters zeigt.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plattform/grundlagen.h"

namespace plattform::ersatz {

// bgra: Zeilen von oben nach unten, 4 Bytes je Punkt (B, G, R, A), 'zeilenabstand' Bytes je Zeile.
using Praesentationsempfaenger = void (*)(Fenstergriff fenster, std::uint32_t breite, std::uint32_t hoehe,
                                          const std::uint8_t* bgra, std::size_t zeilenabstand);

// Der Desktop meldet sich hier an (einmal, beim Anlegen).
void praesentation_empfaenger_setzen(Praesentationsempfaenger empfaenger);
// Die Bildkette ruft dies bei jedem Present; ohne Empfaenger geschieht nichts.
void praesentation_melden(Fenstergriff fenster, std::uint32_t breite, std::uint32_t hoehe, const std::uint8_t* bgra,
                          std::size_t zeilenabstand);

}  // namespace plattform::ersatz
