// Lage der Fenster im Ersatz-Desktop: Zeigen, Verstecken, Minimieren, Verschieben und
// Einordnen, Rechtecke und die Angaben des DWM.
#include <algorithm>

#include "plattform/ersatz/desktop/desktop.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/fenster.h"

namespace plattform {

using ersatz::Desktop;
using ersatz::desktop;
using ersatz::Fensterdaten;
using ersatz::Sperre;

namespace {

constexpr std::uint32_t fehler_fenstergriff = 1400;  // ERROR_INVALID_WINDOW_HANDLE

// Zeigen und Verstecken mit Aktivierung; unter der Sperre.
void sichtbar_setzen(Desktop& d, Fensterdaten& f, bool sichtbar) {
    if (sichtbar && !(f.stil & stil::sichtbar)) {
        f.stil |= stil::sichtbar;
        f.ungueltig = f.loeschen = true;
        d.wecken();
    } else if (!sichtbar && (f.stil & stil::sichtbar)) {
        f.stil &= ~stil::sichtbar;
        if (d.vordergrund == f.griff) d.naechstes_aktivieren(f.griff);
    }
}

// Aktivieren durch das Programm selbst; WS_EX_NOACTIVATE haelt nur Klicks und das System ab.
void aktivieren(Desktop& d, Fensterdaten& f) {
    d.einordnen(f, einfuegen_oben);
    d.vordergrund = f.griff;
}

}  // namespace

bool fenster_zeigen(Fenstergriff fenster, int art) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    Fensterdaten* f = d.finden(fenster);
    if (!f) return false;
    const bool vorher = (f->stil & stil::sichtbar) != 0;
    const bool minimiert = (f->stil & stil::minimiert) != 0;
    switch (art) {
        case zeigen::verstecken:
            sichtbar_setzen(d, *f, false);
            break;
        case zeigen::minimieren:
            if (!minimiert) {
                // Wie Windows: das minimierte Fenster liegt weit ausserhalb des Schirms.
                f->normal = f->rechteck;
                f->stil |= stil::minimiert;
                f->rechteck = {-32000, -32000, -32000 + 160, -32000 + 28};
                d.klientflaeche_anpassen(*f);
            }
            sichtbar_setzen(d, *f, true);
            if (d.vordergrund == fenster) d.naechstes_aktivieren(fenster);
            break;
        case zeigen::normal:
        case zeigen::wiederherstellen:
        case zeigen::ohne_aktivieren:
            if (minimiert) {
                f->stil &= ~stil::minimiert;
                f->rechteck = f->normal;
                d.klientflaeche_anpassen(*f);
            }
            sichtbar_setzen(d, *f, true);
            if (art != zeigen::ohne_aktivieren) aktivieren(d, *f);
            break;
        default:  // SW_SHOW und alles andere: zeigen, wie es ist, und aktivieren, wenn es versteckt war
            if (!vorher) {
                sichtbar_setzen(d, *f, true);
                aktivieren(d, *f);
            }
            break;
    }
    return vorher;
}

bool fensterrechteck(Fenstergriff fenster, Rechteck& r) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const Fensterdaten* f = d.finden(fenster);
    if (!f || ersatz::stoerung("GetWindowRect")) return false;
    r = f->rechteck;
    return true;
}

bool klientrechteck(Fenstergriff fenster, Rechteck& r) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const Fensterdaten* f = d.finden(fenster);
    if (!f || ersatz::stoerung("GetClientRect")) return false;
    const Rechteck k = d.klientrechteck_schirm(*f);
    r = {0, 0, k.breite(), k.hoehe()};
    return true;
}

bool klient_zu_schirm(Fenstergriff fenster, Punkt& p) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const Fensterdaten* f = d.finden(fenster);
    if (!f || ersatz::stoerung("ClientToScreen")) return false;
    const Rechteck k = d.klientrechteck_schirm(*f);
    p = {p.x + k.links, p.y + k.oben};
    return true;
}

Ergebnis rahmengrenzen(Fenstergriff fenster, Rechteck& r) {
    if (Ergebnis e = ersatz::stoerung("DwmGetWindowAttribute")) return e;
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const Fensterdaten* f = d.finden(fenster);
    if (!f) return aus_win32(fehler_fenstergriff);
    r = d.sichtbare_grenzen(*f);
    return s_ok;
}

Ergebnis verhuellung(Fenstergriff fenster, std::uint32_t& verhuellt) {
    if (Ergebnis e = ersatz::stoerung("DwmGetWindowAttribute")) return e;
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const Fensterdaten* f = d.finden(fenster);
    if (!f) return aus_win32(fehler_fenstergriff);
    verhuellt = f->verhuellt;
    return s_ok;
}

bool aussenrechteck_berechnen(Rechteck& r, std::uint32_t s, std::uint32_t ex) {
    const ersatz::Rahmenmass m = ersatz::rahmenmass(s, ex);
    r = {r.links - m.links, r.oben - m.oben, r.rechts + m.rechts, r.unten + m.unten};
    return true;
}

bool fenster_setzen(Fenstergriff fenster, Fenstergriff danach, std::int32_t x, std::int32_t y, std::int32_t breite,
                    std::int32_t hoehe, std::uint32_t flags) {
    if (ersatz::stoerung("SetWindowPos")) return false;
    Desktop& d = desktop();
    Sperre g(d.sperre);
    Fensterdaten* f = d.finden(fenster);
    if (!f) return false;
    if (!(flags & lage::ohne_reihenfolge) && danach > einfuegen_unten && danach < einfuegen_nicht_immer_oben &&
        !d.finden(danach))
        return false;  // ein Fenster als Einfuegestelle muss es geben
    Rechteck& r = (f->stil & stil::minimiert) ? f->normal : f->rechteck;
    if (!(flags & lage::ohne_ort)) r = {x, y, x + r.breite(), y + r.hoehe()};
    if (!(flags & lage::ohne_groesse))
        r = {r.links, r.oben, r.links + std::max(breite, 0), r.oben + std::max(hoehe, 0)};
    d.klientflaeche_anpassen(*f);
    if (!(flags & lage::ohne_reihenfolge)) d.einordnen(*f, danach);
    if (flags & lage::zeigen) sichtbar_setzen(d, *f, true);
    if (flags & lage::verstecken) sichtbar_setzen(d, *f, false);
    if (!(flags & lage::ohne_aktivieren) && (f->stil & stil::sichtbar)) aktivieren(d, *f);
    return true;
}

}  // namespace plattform
