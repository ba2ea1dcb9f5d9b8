// Lage und Reihenfolge der Fenster obersten Ranges.
#include "plattform/fenster.h"

#include "plattform/windows/fenster/gemeinsam.h"

namespace plattform {
namespace {

struct Aufzaehlung {
    Fensterrueckruf rueckruf;
    void* kontext;
};

BOOL CALLBACK aufzaehlen_einzeln(HWND h, LPARAM l) {
    auto* a = reinterpret_cast<Aufzaehlung*>(l);
    return a->rueckruf(win::griff(h), a->kontext) ? TRUE : FALSE;
}

}  // namespace

bool fenster_setzen(Fenstergriff f, Fenstergriff danach, std::int32_t x, std::int32_t y, std::int32_t breite,
                    std::int32_t hoehe, std::uint32_t flags) {
    return SetWindowPos(win::hwnd(f), win::hwnd(danach), x, y, breite, hoehe, flags) != 0;
}

Fenstergriff fenster_darueber(Fenstergriff f) { return win::griff(GetWindow(win::hwnd(f), GW_HWNDPREV)); }
Fenstergriff fenster_besitzer(Fenstergriff f) { return win::griff(GetWindow(win::hwnd(f), GW_OWNER)); }
bool besitzer_setzen(Fenstergriff f, Fenstergriff besitzer) {
    // Der alte Wert 0 ist auch ein Erfolg: nur ein gesetzter Fehlercode sagt, dass es scheiterte.
    SetLastError(0);
    return SetWindowLongPtrW(win::hwnd(f), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(win::hwnd(besitzer))) != 0 ||
           GetLastError() == 0;
}
Fenstergriff fenster_darunter(Fenstergriff f) { return win::griff(GetWindow(win::hwnd(f), GW_HWNDNEXT)); }
Fenstergriff oberstes_fenster() { return win::griff(GetTopWindow(nullptr)); }
Fenstergriff wurzelfenster(Fenstergriff f) { return win::griff(GetAncestor(win::hwnd(f), GA_ROOT)); }
Fenstergriff fenster_am_punkt(Punkt p) { return win::griff(WindowFromPoint(POINT{p.x, p.y})); }

bool fenster_aufzaehlen(Fensterrueckruf rueckruf, void* kontext) {
    Aufzaehlung a{rueckruf, kontext};
    return EnumWindows(aufzaehlen_einzeln, reinterpret_cast<LPARAM>(&a)) != 0;
}

}  // namespace plattform
