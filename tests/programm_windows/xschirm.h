// Was ein Spieler unter Linux sieht und tut, fuer Tests unter werkzeuge/mit-fenstermanager: der
// X-Schirm, mit xwd zurueckgelesen (nicht ueber Wine: GDI sagt nur, was Wine zu zeigen meint), und
// echte X11-Eingaben mit xdotool. Beides laeuft ausserhalb von Wine ueber KRANICH_XAUFTRAG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xschirm {

// Ein Bild des ganzen X-Schirms, Punkte als 0x00RRGGBB, Zeilen von oben.
struct Bild {
    int breite = 0, hoehe = 0;
    std::vector<std::uint32_t> punkte;
    std::uint32_t farbe(int x, int y) const {
        return x >= 0 && y >= 0 && x < breite && y < hoehe ? punkte[static_cast<std::size_t>(y) * breite + x] : 0;
    }
};

// Ein Auftrag an werkzeuge/mit-fenstermanager: die Angaben fuer xdotool oder "xwd". 'code' ist der
// Exit-Code des Werkzeugs (-1: kein KRANICH_XAUFTRAG oder keine Antwort in 30 s); die Antwort ist
// seine Ausgabe. 'warten' laeuft, solange die Antwort aussteht (etwa: Nachrichten abholen).
std::string auftrag(const std::string& angaben, int& code, void (*warten)() = nullptr);

// Der ganze Schirm; false (mit Grund in 'warum'), wenn xwd scheitert oder seine Datei nicht lesbar ist.
bool lesen(Bild& bild, std::string& warum);

// Die Datei von xwd (XWD Version 7, ZPixmap, 24 oder 32 Bit je Punkt).
bool xwd_lesen(const std::vector<unsigned char>& datei, Bild& bild, std::string& warum);

}  // namespace xschirm
