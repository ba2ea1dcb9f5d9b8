// Wo OMSIs Innenflaeche im aufgenommenen Fensterbild liegt: reine Rechnung ohne Geraet und
// ohne Fenster, damit sie sich an einer Tabelle von Faellen pruefen laesst.
#pragma once

#include <cstdint>

#include "plattform/fenster.h"

// Kleiner als so viele Punkte je Seite lohnt die Kette nicht (und SMAA braucht Nachbarn).
constexpr std::int32_t kleinster_ausschnitt = 16;

// Ein Kasten im Fensterbild; rechte und untere Kante gehoeren nicht dazu.
struct Bildausschnitt {
    std::int32_t links = 0, oben = 0, rechts = 0, unten = 0;
    std::int32_t breite() const { return rechts - links; }
    std::int32_t hoehe() const { return unten - oben; }
    bool brauchbar() const { return breite() >= kleinster_ausschnitt && hoehe() >= kleinster_ausschnitt; }
    friend bool operator==(const Bildausschnitt&, const Bildausschnitt&) = default;
};

// Das Fensterbild (bild_breite x bild_hoehe) zeigt das Aussenrechteck 'aussen' gestreckt; der
// Ausschnitt ist 'innen' (beide auf dem Schirm) darin, gerundet und auf das Bild geklemmt.
// 'aussen' muss Breite und Hoehe von mindestens 1 haben.
Bildausschnitt ausschnitt_berechnen(const plattform::Rechteck& aussen, const plattform::Rechteck& innen,
                                    std::int32_t bild_breite, std::int32_t bild_hoehe);
