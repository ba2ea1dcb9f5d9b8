// Die zwei Wege der Fensteraufnahme im Windows-Bau und die Wahl zwischen ihnen.
//
// Ueber der Naht liegt nur plattform/aufnahme.h (und die Proben aus plattform/system.h); welche
// Umsetzung dahinter antwortet, entscheidet aufnahmewahl() einmal, beim ersten Aufruf am Start:
//   - dienst: Windows.Graphics.Capture (plattform/windows/aufnahme/, Proben in winrt_proben.cpp),
//     ueberall, wo das System es bietet, und auf jedem echten Windows - dort endet ein Start ohne
//     den Dienst am Tor der Aufnahme;
//   - gdi: das Lesen des Spielfensters ueber GDI auf einem eigenen Faden
//     (plattform/windows/gdiaufnahme/), nur unter Wine und nur, wenn der Dienst dort fehlt.
// Die Weiterleitung jeder Aufnahmefunktion an den gewaehlten Weg steht in aufnahmewahl.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "plattform/aufnahme.h"

namespace plattform {

enum class Aufnahmeweg { dienst, gdi };

// Die Regel allein, ohne das System zu fragen.
Aufnahmeweg aufnahmeweg_waehlen(bool dienst_unterstuetzt, bool unter_wine);

struct Aufnahmewahl {
    Aufnahmeweg weg = Aufnahmeweg::dienst;
    std::string wine;  // die Version von Wine ("10.0"), leer auf einem echten Windows
};

// Einmal je Prozess gewaehlt und danach unveraendert.
const Aufnahmewahl& aufnahmewahl();

// Beide Wege bieten dieselben Funktionen wie plattform/aufnahme.h und plattform/system.h.
namespace dienst {
Ergebnis aufnahmegeraet_anlegen(Grafikgeraet* d3d, Dxgigeraet* dxgi, Ref<Aufnahmegeraet>& geraet);
Ergebnis elementfabrik_holen(Ref<Elementfabrik>& fabrik);
Ergebnis bildvorrat_frei_anlegen(Aufnahmegeraet* geraet, std::int32_t format, std::int32_t anzahl,
                                 GroesseInt32 groesse, Ref<Bildvorrat>& vorrat);
Ergebnis aufnahmezugriff_erbitten(std::int32_t art, std::int32_t& status);
Breittext laufzeitfehler_meldung(Ergebnis code);
Ergebnis aufnahme_unterstuetzt(bool& ja);
Ergebnis eigenschaft_vorhanden(const char16_t* typ, const char16_t* eigenschaft, bool& ja);
}  // namespace dienst

namespace gdi {
Ergebnis aufnahmegeraet_anlegen(Grafikgeraet* d3d, Dxgigeraet* dxgi, Ref<Aufnahmegeraet>& geraet);
Ergebnis elementfabrik_holen(Ref<Elementfabrik>& fabrik);
Ergebnis bildvorrat_frei_anlegen(Aufnahmegeraet* geraet, std::int32_t format, std::int32_t anzahl,
                                 GroesseInt32 groesse, Ref<Bildvorrat>& vorrat);
Ergebnis aufnahmezugriff_erbitten(std::int32_t art, std::int32_t& status);
Breittext laufzeitfehler_meldung(Ergebnis code);
Ergebnis aufnahme_unterstuetzt(bool& ja);
Ergebnis eigenschaft_vorhanden(const char16_t* typ, const char16_t* eigenschaft, bool& ja);
}  // namespace gdi

}  // namespace plattform
