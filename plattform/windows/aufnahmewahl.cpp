// Die Naht zwischen der Aufnahme und ihren zwei Wegen (siehe aufnahmewege.h): hier faellt die
// Wahl, und jede Aufnahmefunktion geht an den gewaehlten Weg.
#include <windows.h>

#include <atomic>
#include <initializer_list>

#include "plattform/system.h"
#include "plattform/windows/aufnahmewege.h"

namespace plattform {
namespace {

// Wine gibt sich an dieser Funktion von ntdll zu erkennen; ein echtes Windows hat sie nie.
// nullptr: die Funktion fehlt.
const char* wine_version() {
    using Version = const char*(__cdecl*)();
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto version =
        ntdll ? reinterpret_cast<Version>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version"))) : nullptr;
    return version ? version() : nullptr;
}

// Nach einem gescheiterten Start des Dienstes unter Wine: fortan GDI.
std::atomic<bool> ausgewichen{false};

bool ueber_gdi() { return aufnahmewahl().weg == Aufnahmeweg::gdi || ausgewichen.load(); }

constexpr Ergebnis regdb_e_classnotreg = code(0x80040154u);        // REGDB_E_CLASSNOTREG
constexpr Ergebnis class_e_classnotavailable = code(0x80040111u);  // CLASS_E_CLASSNOTAVAILABLE
constexpr Ergebnis e_proc_not_found = code(0x8007007Fu);           // ERROR_PROC_NOT_FOUND
constexpr Ergebnis e_mod_not_found = code(0x8007007Eu);            // ERROR_MOD_NOT_FOUND

}  // namespace

Aufnahmeweg aufnahmeweg_waehlen(bool dienst_unterstuetzt, bool unter_wine) {
    // Auf einem echten Windows nie GDI: dort gilt das Tor der Aufnahme.
    return !dienst_unterstuetzt && unter_wine ? Aufnahmeweg::gdi : Aufnahmeweg::dienst;
}

std::string wine_beschreiben(const char* version, bool wine_schluessel) {
    if (version) return *version ? version : "?";
    return wine_schluessel ? "ohne Versionsangabe" : "";
}

std::string sitzungshinweis(bool unter_wine, bool unter_gamescope) {
    if (!unter_wine || !unter_gamescope) return {};
    return "Sitzung: gamescope (Steam Deck im Spielmodus) - gamescope zeigt die Fenster einer Anwendung nach der "
           "anderen; ob die Ueberlagerung dort ueber OMSI zu sehen ist, ist nicht geprueft. Bleibt das Spiel ohne "
           "verbessertes Bild, im Desktop-Modus spielen.";
}

std::string sitzung_beschreibung() {
    wchar_t wert[64] = {};
    const bool gamescope = GetEnvironmentVariableW(L"GAMESCOPE_WAYLAND_DISPLAY", wert, 64) > 0;
    return sitzungshinweis(!aufnahmewahl().wine.empty(), gamescope);
}

bool wine_schluessel_da() {
    for (const HKEY wurzel : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        HKEY schluessel = nullptr;
        if (RegOpenKeyExW(wurzel, L"Software\\Wine", 0, KEY_READ, &schluessel) == ERROR_SUCCESS) {
            RegCloseKey(schluessel);
            return true;
        }
    }
    return false;
}

bool wine_treiber_da() {
    // Der Anzeigetreiber wird erst mit dem ersten Zugriff auf den Schirm geladen.
    if (HDC schirm = GetDC(nullptr)) ReleaseDC(nullptr, schirm);
    for (const wchar_t* treiber : {L"winex11.drv", L"winewayland.drv", L"winemac.drv"})
        if (GetModuleHandleW(treiber)) return true;
    return false;
}

bool ausweichen_noetig(Aufnahmeweg weg, bool unter_wine, Ergebnis fehler) {
    if (weg != Aufnahmeweg::dienst || !unter_wine) return false;
    for (const Ergebnis fehlt : {e_notimpl, e_nointerface, regdb_e_classnotreg, class_e_classnotavailable,
                                 e_proc_not_found, e_mod_not_found})
        if (fehler == fehlt) return true;
    return false;
}

bool aufnahme_ausweichen(Ergebnis fehler) {
    const Aufnahmewahl& w = aufnahmewahl();
    if (ausgewichen.load() || !ausweichen_noetig(w.weg, !w.wine.empty(), fehler)) return false;
    ausgewichen = true;
    return true;
}

const Aufnahmewahl& aufnahmewahl() {
    static const Aufnahmewahl wahl = [] {
        Aufnahmewahl w;
        const char* version = wine_version();
        // Die Registry nur, wenn ntdll die Funktion nicht hat: Wine mit verborgenen Funktionen. Den
        // Schluessel kann auf Windows jedes Programm anlegen; erst mit Wines Anzeigetreiber gilt er.
        w.wine = wine_beschreiben(version, !version && wine_schluessel_da() && wine_treiber_da());
        bool dienst_da = false;
        if (!gelungen(dienst::aufnahme_unterstuetzt(dienst_da))) dienst_da = false;
        w.weg = aufnahmeweg_waehlen(dienst_da, !w.wine.empty());
        return w;
    }();
    return wahl;
}

std::string aufnahmeweg_beschreibung() {
    const Aufnahmewahl& w = aufnahmewahl();
    if (w.wine.empty()) return {};
    if (w.weg == Aufnahmeweg::gdi) return "ueber GDI unter Wine " + w.wine + " (Windows.Graphics.Capture fehlt)";
    if (ausgewichen.load())
        return "ueber GDI unter Wine " + w.wine + " (Windows.Graphics.Capture laesst sich nicht starten)";
    return "ueber Windows.Graphics.Capture unter Wine " + w.wine;
}

std::uint32_t aufnahme_verworfene_bilder() { return static_cast<std::uint32_t>(gdi::verworfene_bilder()); }

Ueberlagerungsweg ueberlagerungsweg() {
    const bool wine = !aufnahmewahl().wine.empty();
    return {wine, wine};
}

// --- Weiterleitung ----------------------------------------------------------------------------

Ergebnis aufnahmegeraet_anlegen(Grafikgeraet* d3d, Dxgigeraet* dxgi, Ref<Aufnahmegeraet>& geraet) {
    return ueber_gdi() ? gdi::aufnahmegeraet_anlegen(d3d, dxgi, geraet) : dienst::aufnahmegeraet_anlegen(d3d, dxgi, geraet);
}

Ergebnis elementfabrik_holen(Ref<Elementfabrik>& fabrik) {
    return ueber_gdi() ? gdi::elementfabrik_holen(fabrik) : dienst::elementfabrik_holen(fabrik);
}

Ergebnis bildvorrat_frei_anlegen(Aufnahmegeraet* geraet, std::int32_t format, std::int32_t anzahl,
                                 GroesseInt32 groesse, Ref<Bildvorrat>& vorrat) {
    return ueber_gdi() ? gdi::bildvorrat_frei_anlegen(geraet, format, anzahl, groesse, vorrat)
                 : dienst::bildvorrat_frei_anlegen(geraet, format, anzahl, groesse, vorrat);
}

Ergebnis aufnahmezugriff_erbitten(std::int32_t art, std::int32_t& status) {
    return ueber_gdi() ? gdi::aufnahmezugriff_erbitten(art, status) : dienst::aufnahmezugriff_erbitten(art, status);
}

Breittext laufzeitfehler_meldung(Ergebnis code) {
    return ueber_gdi() ? gdi::laufzeitfehler_meldung(code) : dienst::laufzeitfehler_meldung(code);
}

Ergebnis aufnahme_unterstuetzt(bool& ja) {
    return ueber_gdi() ? gdi::aufnahme_unterstuetzt(ja) : dienst::aufnahme_unterstuetzt(ja);
}

Ergebnis eigenschaft_vorhanden(const char16_t* typ, const char16_t* eigenschaft, bool& ja) {
    return ueber_gdi() ? gdi::eigenschaft_vorhanden(typ, eigenschaft, ja)
                 : dienst::eigenschaft_vorhanden(typ, eigenschaft, ja);
}

}  // namespace plattform
