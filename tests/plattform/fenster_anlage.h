// Ein Probefenster mit gegebenem Aussenrechteck anlegen: fuer die Fenstertests beider
// Plattformen (tests/plattform) und die des Ersatz-Desktops (tests/fenster).
#pragma once

#include <gtest/gtest.h>

#include "plattform/fenster.h"

namespace probefenster {

// Legt das Fenster an (scheitert das, schlaegt der Test fehl und es gibt 0) und zeigt es
// ohne Aktivierung, wenn 'zeigen'.
inline plattform::Fenstergriff anlegen(const char16_t* klasse, const plattform::Rechteck& r, std::uint32_t stil,
                                       std::uint32_t exstil, bool zeigen, const char16_t* titel = u"") {
    plattform::Fensteranlage a;
    a.klasse = klasse;
    a.titel = titel;
    a.stil = stil;
    a.exstil = exstil;
    a.x = r.links;
    a.y = r.oben;
    a.breite = r.breite();
    a.hoehe = r.hoehe();
    plattform::Fenstergriff f = 0;
    EXPECT_TRUE(plattform::gelungen(plattform::fenster_anlegen(a, f)));
    EXPECT_NE(f, 0u);
    if (f && zeigen) plattform::fenster_zeigen(f, plattform::zeigen::ohne_aktivieren);
    return f;
}

}  // namespace probefenster
