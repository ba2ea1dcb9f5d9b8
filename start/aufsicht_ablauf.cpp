#include "protokoll/protokoll.h"
#include "start/aufsicht.h"

int aufsicht_fuehren(std::uint32_t omsi_pid, Prozessgriffe& griffe, Einstellungswache& wache) {
    (void)griffe;
    (void)wache;
    Protokoll::zeile("Die Bildverbesserung fuer OMSI (Prozess %lu) ist in diesem Stand noch nicht enthalten.",
                     static_cast<unsigned long>(omsi_pid));
    return code_sonst_gescheitert;
}
