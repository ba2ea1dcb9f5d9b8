#include "plattform/ersatz/praesentation.h"

#include <atomic>

namespace plattform::ersatz {
namespace {
std::atomic<Praesentationsempfaenger> empfaenger{nullptr};
}

void praesentation_empfaenger_setzen(Praesentationsempfaenger e) { empfaenger.store(e); }

void praesentation_melden(Fenstergriff fenster, std::uint32_t breite, std::uint32_t hoehe, const std::uint8_t* bgra,
                          std::size_t zeilenabstand) {
    if (auto e = empfaenger.load()) e(fenster, breite, hoehe, bgra, zeilenabstand);
}

}  // namespace plattform::ersatz
