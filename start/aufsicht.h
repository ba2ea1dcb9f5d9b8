// Die Ueberwachung eines OMSI-Prozesses: Fenster abwarten, Laeufe starten und beenden.
#pragma once

#include <cstdint>

#include "einstellungen/einstellungen.h"
#include "start/omsi.h"

// Exit-Code fuer ein Ende, das keinen eigenen Code hat: COM laesst sich nicht starten, das
// Ersatzfenster entsteht nicht, oder eine Betriebsart fehlt in diesem Stand des Programms noch.
constexpr int code_sonst_gescheitert = 9;

int aufsicht_fuehren(std::uint32_t omsi_pid, Prozessgriffe& griffe, Einstellungswache& wache);
