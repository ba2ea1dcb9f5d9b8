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

// Was die Startzeile ueber Wine sagt, aus dem, was das System verraet: die Version aus
// wine_get_version (nullptr: ntdll hat die Funktion nicht, etwa bei Wine-Staging mit verborgenen
// Funktionen) und ob die Registry Wines Schluessel hat. Leer: ein echtes Windows.
std::string wine_beschreiben(const char* version, bool wine_schluessel);

// Was die Startzeile ueber die Sitzung sagt, wo das Programm seine Ueberlagerung nicht pruefen
// kann: unter Wine in gamescope (Steam Deck im Spielmodus; gamescope gibt seine Anzeige in
// GAMESCOPE_WAYLAND_DISPLAY weiter, Wine reicht die Umgebung durch). Leer: nichts zu sagen.
std::string sitzungshinweis(bool unter_wine, bool unter_gamescope);

// Ob HKCU\Software\Wine oder HKLM\Software\Wine da ist: jedes Wine-Praefix hat sie, auch wenn
// Wine seine Funktionen verbirgt.
bool wine_schluessel_da();
// Ob einer von Wines Anzeigetreibern (X11, Wayland, macOS) geladen ist. Der Schluessel allein
// beweist nichts: auf Windows kann jedes Programm ihn anlegen; diese Treiber gibt es dort nie.
bool wine_treiber_da();

// Ob ein gescheiterter Start von Windows.Graphics.Capture unter Wine auf GDI ausweicht: nur, wenn
// der Fehler sagt, dass der Dienst nicht wirklich da ist (nicht umgesetzt, Klasse nicht
// angemeldet, Schnittstelle oder Funktion fehlt). Ein Dienst, der ablehnt (Zugriff verweigert,
// kein Speicher, falsches Fenster), verhaelt sich wie auf Windows.
bool ausweichen_noetig(Aufnahmeweg weg, bool unter_wine, Ergebnis fehler);

struct Aufnahmewahl {
    Aufnahmeweg weg = Aufnahmeweg::dienst;
    std::string wine;  // die Version von Wine ("10.0"), leer auf einem echten Windows
};

// Einmal je Prozess gewaehlt und danach unveraendert; ein Ausweichen nach dem Start
// (aufnahme_ausweichen) gilt zusaetzlich, ohne die Wahl zu aendern.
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
// Bilder, die der Aufnahmefaden verwarf, weil dort etwas scheiterte (etwa eine Anforderung von
// Speicher), seit dem Start des Prozesses.
int verworfene_bilder();
}  // namespace gdi

}  // namespace plattform
