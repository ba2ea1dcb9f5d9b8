// Malen mit GDI: Zeichenflaechen (HDC) von Fenstern, vom Schirm und von Speicherbildern,
// gefuellte Rechtecke, Linien mit breitem Stift und Blockuebertragung (BitBlt). Damit malen
// Ersatzfenster und Selbsttest ihre Bilder und greifen den Schirm ab.
#pragma once

#include <cstdint>

#include "plattform/fenster.h"
#include "plattform/grundlagen.h"

namespace plattform {

// COLORREF: 0x00BBGGRR.
using Farbe = std::uint32_t;
constexpr Farbe farbe(std::uint8_t rot, std::uint8_t gruen, std::uint8_t blau) {
    return static_cast<Farbe>(rot) | static_cast<Farbe>(gruen) << 8 | static_cast<Farbe>(blau) << 16;
}

constexpr std::uint32_t blt_kopieren = 0x00CC0020u;      // SRCCOPY
constexpr std::uint32_t blt_mit_schichten = 0x40000000u; // CAPTUREBLT

// Eine Zeichenflaeche (HDC). Loslassen gibt sie so zurueck, wie sie geholt wurde
// (EndPaint, ReleaseDC oder DeleteDC).
class Zeichenflaeche : public Objekt {
public:
    // CreateSolidBrush, FillRect, DeleteObject: rechte und untere Kante bleiben frei.
    virtual bool rechteck_fuellen(const Rechteck& r, Farbe f) = 0;
    // CreatePen(PS_SOLID, breite, f), SelectObject, MoveToEx, LineTo, alten Stift zurueck, DeleteObject.
    virtual bool linie_ziehen(Punkt von, Punkt bis, int breite, Farbe f) = 0;
    // BitBlt(this, x, y, b, h, quelle, qx, qy, rop).
    virtual bool uebertragen(std::int32_t x, std::int32_t y, std::int32_t b, std::int32_t h, Zeichenflaeche& quelle,
                             std::int32_t qx, std::int32_t qy, std::uint32_t rop) = 0;
};

// Ein Speicherbild mit eigener Zeichenflaeche (CreateCompatibleDC und ein hineingewaehltes Bild).
class Speicherbild : public Zeichenflaeche {
public:
    virtual std::int32_t breite() const = 0;
    virtual std::int32_t hoehe() const = 0;
    // Nur bei DIB-Abschnitten: Zeilen von oben, breite() Punkte je Zeile, Bytes B, G, R, viertes
    // Byte; nach GdiFlush lesbar. Sonst nullptr.
    virtual const std::uint32_t* punkte() const = 0;
};

// BeginPaint; loslassen ist EndPaint. Der ungueltige Bereich gilt danach als gemalt.
Ergebnis malen_beginnen(Fenstergriff fenster, Ref<Zeichenflaeche>& flaeche);
// GetDC(nullptr): der ganze (virtuelle) Schirm, Ursprung oben links am Hauptbildschirm.
Ergebnis schirm_holen(Ref<Zeichenflaeche>& flaeche);
// GetDC(fenster): der Klientbereich eines Fensters, auch eines anderen Prozesses; gelesen wird sein
// eigenes Bild, soweit das System es haelt (der Ersatz: was mit GDI hineingemalt wurde).
Ergebnis fenster_flaeche_holen(Fenstergriff fenster, Ref<Zeichenflaeche>& flaeche);
// CreateCompatibleDC und CreateCompatibleBitmap(vorbild, breite, hoehe).
Ergebnis speicherbild_anlegen(Zeichenflaeche& vorbild, std::int32_t breite, std::int32_t hoehe,
                              Ref<Speicherbild>& bild);
// CreateCompatibleDC und CreateDIBSection: 32 Bit, von oben nach unten (negative Hoehe), BI_RGB.
Ergebnis dib_anlegen(Zeichenflaeche& vorbild, std::int32_t breite, std::int32_t hoehe, Ref<Speicherbild>& bild);
void gdi_leeren();  // GdiFlush

}  // namespace plattform
