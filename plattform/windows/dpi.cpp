// Das DPI-Bewusstsein, das der Prozess wirklich hat. Das Manifest verlangt "pro Bildschirm,
// Version 2"; eine Kompatibilitaetseinstellung der exe oder eine vom Launcher geerbte kann das
// aufheben, ohne dass das Programm davon erfaehrt.
#include "plattform/system.h"

#include <windows.h>

namespace plattform {
namespace {

// DPI_AWARENESS_CONTEXT und DPI_AWARENESS aus winuser.h: die Funktionen fehlen vor Windows 10
// 1607 (der Prozess erst ab 1703) und werden darum zur Laufzeit gesucht.
using Kontext = HANDLE;
const Kontext pro_bildschirm_v1 = reinterpret_cast<Kontext>(static_cast<INT_PTR>(-3));
const Kontext pro_bildschirm_v2 = reinterpret_cast<Kontext>(static_cast<INT_PTR>(-4));
using KontextLesen = Kontext(WINAPI*)();
using ArtLesen = int(WINAPI*)(Kontext);
using FadenSetzen = Kontext(WINAPI*)(Kontext);
using ProzessSetzen = BOOL(WINAPI*)(Kontext);

Dpibewusstsein als_bewusstsein(int art) {
    switch (art) {
        case 0: return Dpibewusstsein::keins;
        case 1: return Dpibewusstsein::system;
        case 2: return Dpibewusstsein::pro_bildschirm;
        default: return Dpibewusstsein::unbekannt;
    }
}

template <class T>
T suchen(HMODULE modul, const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(modul, name)));
}

}  // namespace

Dpilage dpi_bewusstsein_sichern() {
    Dpilage lage;
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return lage;
    const auto kontext = suchen<KontextLesen>(user32, "GetThreadDpiAwarenessContext");
    const auto art = suchen<ArtLesen>(user32, "GetAwarenessFromDpiAwarenessContext");
    if (!kontext || !art) return lage;
    lage.vorher = lage.jetzt = als_bewusstsein(art(kontext()));
    if (lage.vorher == Dpibewusstsein::pro_bildschirm) return lage;
    // Erst fuer den ganzen Prozess: dann sehen auch spaeter gestartete Faeden echte Bildpunkte.
    // Steht die Vorgabe des Prozesses schon fest (durch eine Kompatibilitaetseinstellung),
    // verweigert Windows das; dann bleibt dieser Faden, der alle Fenster anlegt und misst.
    if (const auto prozess = suchen<ProzessSetzen>(user32, "SetProcessDpiAwarenessContext"))
        lage.prozess = prozess(pro_bildschirm_v2) || prozess(pro_bildschirm_v1);
    if (als_bewusstsein(art(kontext())) != Dpibewusstsein::pro_bildschirm) {
        if (const auto faden = suchen<FadenSetzen>(user32, "SetThreadDpiAwarenessContext"))
            if (!faden(pro_bildschirm_v2)) faden(pro_bildschirm_v1);
    }
    lage.jetzt = als_bewusstsein(art(kontext()));
    return lage;
}

}  // namespace plattform
