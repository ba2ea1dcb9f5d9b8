// Das Warten auf die Antwort einer Zugriffsbitte (IAsyncOperation<AppCapabilityAccessStatus>),
// fuer sich, damit es auch mit einer nachgebildeten Operation pruefbar ist.
#pragma once

#include <windows.h>

#include <cstdint>

#include "plattform/windows/aufnahme/laufzeit_schnittstellen.h"

namespace plattform::winrt {

// Meldet einen Fertigmelder an der Operation an und wartet ohne Zeitgrenze, bis er gerufen
// wird (auf welchem Faden auch immer, auch schon waehrend put_Completed). Fertig: S_OK und
// 'status' ist die Antwort; abgebrochen: e_abgebrochen; gescheitert: ihr Fehlercode (E_FAIL,
// wenn sie keinen nennt). 'status' bleibt ausser beim Erfolg unberuehrt.
HRESULT zugriff_abwarten(IAccessOperation* operation, std::int32_t& status);

}  // namespace plattform::winrt
