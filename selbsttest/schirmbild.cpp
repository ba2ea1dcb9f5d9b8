#include "selbsttest/schirmbild.h"

#include "selbsttest/pruefpunkt.h"

using namespace plattform;

Farbe Schirmbild::farbe(std::int32_t x, std::int32_t y) const { return farbe_in(punkte, breite(), hoehe(), x, y); }

bool schirm_abgreifen(const Rechteck& bereich, Schirmbild& bild) {
    // Was nicht abgegriffen wurde, liegt ausserhalb: weder ein frueheres Bild im selben Schirmbild
    // noch ein schwarzes DIB duerfen nach einem Fehlschlag als Schirminhalt durchgehen.
    bild.bereich = bereich;
    bild.punkte.clear();
    const std::int32_t b = bereich.breite(), h = bereich.hoehe();
    if (b <= 0 || h <= 0) return false;
    Ref<Zeichenflaeche> schirm;
    if (!gelungen(schirm_holen(schirm))) return false;
    Ref<Speicherbild> dib;
    if (!gelungen(dib_anlegen(*schirm, b, h, dib))) return false;
    // Mit CAPTUREBLT kommen auch geschichtete Fenster mit, also die Ueberlagerung selbst.
    const bool gut =
        dib->uebertragen(0, 0, b, h, *schirm, bereich.links, bereich.oben, blt_kopieren | blt_mit_schichten);
    gdi_leeren();
    const std::uint32_t* p = dib->punkte();
    if (!gut || !p) return false;
    bild.punkte.assign(p, p + static_cast<std::size_t>(b) * static_cast<std::size_t>(h));
    return true;
}
