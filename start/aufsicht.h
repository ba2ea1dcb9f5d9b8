// Die Ueberwachung eines OMSI-Prozesses: Fenster abwarten, Laeufe starten und beenden.
#pragma once

#include <cstdint>

#include "einstellungen/einstellungen.h"
#include "start/omsi.h"

// Exit-Code, wenn eine Betriebsart in diesem Stand des Programms noch fehlt.
constexpr int code_nicht_enthalten = 9;

int aufsicht_fuehren(std::uint32_t omsi_pid, Prozessgriffe& griffe, Einstellungswache& wache);
