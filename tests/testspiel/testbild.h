// Das Bild des Testspiels, wie es die Tests auf dem Schirm wiederfinden: vier Viertel in
// bekannten Farben und ein heller Block, der im Band zwischen oberer und unterer Haelfte
// waagrecht wandert. Die Messpunkte liegen so, dass der Block sie nie trifft; kein Viertel ist
// schwarz oder eine Markenfarbe der Aufnahme, und umgekehrt bleiben alle vier verschieden.
#pragma once

#include <cstdint>

namespace testbild {

struct Farbe {
    std::uint8_t rot = 0, gruen = 0, blau = 0;
    friend constexpr bool operator==(Farbe, Farbe) = default;
};

// Oben links, oben rechts, unten links, unten rechts.
inline constexpr Farbe viertel[4] = {{200, 60, 50}, {60, 170, 70}, {50, 80, 200}, {220, 200, 60}};
inline constexpr const char* viertelname[4] = {"oben links", "oben rechts", "unten links", "unten rechts"};
inline constexpr Farbe blockfarbe{240, 240, 240};
inline constexpr int blockseite = 48;
// So viele Punkte je Sekunde wandert der Block.
inline constexpr int blocktempo = 240;

constexpr Farbe umgekehrt(Farbe f) {
    return {static_cast<std::uint8_t>(255 - f.rot), static_cast<std::uint8_t>(255 - f.gruen),
            static_cast<std::uint8_t>(255 - f.blau)};
}

struct Punkt {
    int x = 0, y = 0;
};

// Das Viertel, in dem ein Punkt eines Bildes von 'breite' x 'hoehe' liegt.
constexpr int viertel_bei(int x, int y, int breite, int hoehe) {
    return (x >= breite / 2 ? 1 : 0) + (y >= hoehe / 2 ? 2 : 0);
}

// Je Viertel zwei Messpunkte: seine Mitte und seine aeussere Ecke, 'rand' Punkte nach innen
// (die Ecken zeigen, ob ein Bild genau deckt). Das Band des Blocks (Hoehe/2 +- Blockseite/2)
// meiden beide, solange das Bild mindestens 4 x Blockseite hoch ist.
constexpr Punkt mitte(int i, int breite, int hoehe) {
    return {i % 2 ? 3 * breite / 4 : breite / 4, i / 2 ? 3 * hoehe / 4 : hoehe / 4};
}
constexpr Punkt ecke(int i, int breite, int hoehe, int rand = 4) {
    return {i % 2 ? breite - 1 - rand : rand, i / 2 ? hoehe - 1 - rand : rand};
}

// Die linke Kante des Blocks nach 'sekunden' (er laeuft hin und her, nie aus dem Bild).
constexpr int blockstelle(double sekunden, int breite) {
    const int weg = breite - blockseite;
    if (weg <= 0) return 0;
    const long long s = static_cast<long long>(sekunden * blocktempo) % (2LL * weg);
    return static_cast<int>(s < weg ? s : 2LL * weg - s);
}

}  // namespace testbild
