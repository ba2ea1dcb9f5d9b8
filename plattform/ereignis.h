// Ein Ereignis zum Wecken eines wartenden Fadens: CreateEventW mit automatischem
// Zuruecksetzen. Andere Faeden duerfen es setzen; loslassen schliesst den Griff (CloseHandle).
#pragma once

#include <cstdint>

#include "plattform/grundlagen.h"
#include "plattform/system.h"

namespace plattform {

class Ereignis : public Objekt {
public:
    virtual bool setzen() = 0;                                        // SetEvent
    // WaitForSingleObject: warten_signalisiert (und zurueckgesetzt), warten_zeitablauf oder
    // warten_fehlgeschlagen.
    virtual std::uint32_t warten(std::uint32_t millisekunden) = 0;
};

// CreateEventW(keine Sicherheitsangaben, automatisch zuruecksetzen, nicht gesetzt, ohne Namen).
Ergebnis ereignis_anlegen(Ref<Ereignis>& ereignis);

}  // namespace plattform
