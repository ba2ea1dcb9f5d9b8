#include "start/notausgang.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "plattform/system.h"
#include "protokoll/protokoll.h"

namespace {

// Jedes Aufraeumen rueckt den Zaehler zweimal weiter: davor (der neue Stand ist seine
// Generation) und danach. Eine Wache, die spaet aufwacht, trifft daher nie die Generation
// eines spaeteren Aufraeumens.
std::atomic<std::uint32_t> aufraeumzaehler{0};

void wachen(std::uint32_t generation, std::uint32_t code) {
    plattform::schlafen(3000);
    if (aufraeumzaehler.load() != generation) return;
    Protokoll::zeile("Aufraeumen haengt - Notausgang.");
    // Ohne Destruktoren: das haengende Aufraeumen haelt vielleicht Sperren, die sie braeuchten.
    // Das Protokoll hat jede Zeile schon weggeschrieben.
    plattform::prozess_sofort_beenden(code);
}

}  // namespace

void aufraeumen_bewachen(std::uint32_t code) {
    const std::uint32_t generation = aufraeumzaehler.fetch_add(1) + 1;
    try {
        std::thread(wachen, generation, code).detach();
    } catch (const std::system_error&) {
        // Ohne Faden bleibt nur, ohne Wache aufzuraeumen; das Ende des Laufs soll daran nicht scheitern.
        Protokoll::zeile("Notausgang laesst sich nicht aufstellen - Aufraeumen ohne Wache.");
    }
}

void aufraeumen_fertig() { aufraeumzaehler.fetch_add(1); }
