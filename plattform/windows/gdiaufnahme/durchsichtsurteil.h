// Das Urteil der Probe, ob GDI unter Wine ein verdecktes Fenster eines anderen Prozesses als sein
// eigenes Bild liest (durchsicht.h), allein aus dem, was die Probe gelesen hat: ohne System, damit
// es auch ohne Wine pruefbar ist.
//
// Beweis ist nur, was die Marke bewirkt. Ohne Compositor liest GDI am Fenster, was darueber liegt:
// die Farbe der Marke, oder (Xvfb, manche X-Server) schwarz, solange sie darueber liegt, und wieder
// das Spiel, sobald sie fort ist. Folgt das Gelesene der Marke so zweimal, oder zeigt es beide
// Markenfarben, fehlt der Compositor. Zeigt der Schirm die Marke und GDI am Fenster trotzdem das
// Spiel (weder schwarz noch eine Markenfarbe), haelt ein Compositor das Bild des Fensters. Schwarz
// allein beweist nichts: ein Spiel zeigt beim Laden oft schwarz, auch genau dann, wenn die Marke
// erscheint - aber es wird nicht zweimal im Takt der Marke schwarz und wieder hell.
//
// Ohne Bild des Schirms (rootless XWayland unter KWin, GNOME Shell: jedes oberste Fenster ist dort
// umgeleitet, ein Wurzelbild gibt es nicht, GDI liest den Schirm mit Erfolg als schwarz) beweist
// der Unterschied selbst: liest GDI am Fenster das Spiel, wo der Schirm im selben Augenblick
// schwarz zeigt, kommt das Bild des Fensters nicht vom Schirm, also von einem, der es abseits
// haelt. Ohne Compositor liest GDI am Fenster, was der Schirm dort zeigt (oder schwarz, wo die
// Marke liegt, waehrend der Schirm sie zeigt). Erst mehrmals so, mit und ohne Marke, und nie etwas
// anderes als schwarz auf dem Schirm: ein Spiel, das gerade von schwarz auf hell wechselt, trifft
// einzelne Lesungen.
#pragma once

#include <cstdint>
#include <span>

namespace plattform::gdi {

enum class Durchsicht {
    gehalten,          // das Fenster liest sich auch verdeckt als sein eigenes Bild
    verdeckt_gelesen,  // gelesen wird, was darueber liegt
    unbestimmt,        // keine Aussage: schwarz, nicht lesbar, Marke nicht auf dem Schirm
};

// Zwei Farben (0x00RRGGBB), die ein Spiel kaum genau dort zeigt; zeigt es eine, verraet die andere
// den Schirm.
inline constexpr std::uint32_t markenfarben[2] = {0xFF00FEu, 0x01FE02u};
inline constexpr int ohne_marke = -1;

// Ein Blick der Probe auf ihren Punkt, waehrend die Marke in 'farbe' (0 oder 1) darueber liegt
// oder, mit ohne_marke, nicht.
struct Markenlesung {
    int farbe = ohne_marke;
    bool fenster_gelesen = false;  // GDI am Fenster, wie die Aufnahme liest
    std::uint32_t fenster = 0;
    bool schirm_gelesen = false;   // derselbe Punkt auf dem Schirm
    std::uint32_t schirm = 0;
};

inline bool ist_markenfarbe(std::uint32_t wert) { return wert == markenfarben[0] || wert == markenfarben[1]; }

// Das Spiel selbst: gelesen, weder schwarz noch eine Markenfarbe.
inline bool zeigt_spiel(const Markenlesung& l) { return l.fenster_gelesen && l.fenster != 0 && !ist_markenfarbe(l.fenster); }
// Die Marke liegt sichtbar darueber (der Schirm zeigt sie).
inline bool marke_auf_schirm(const Markenlesung& l) {
    return l.farbe >= 0 && l.farbe <= 1 && l.schirm_gelesen && l.schirm == markenfarben[l.farbe];
}
// Das Fenster liest sich, wie es ohne Compositor unter der Marke aussieht.
inline bool marke_wirkt(const Markenlesung& l) {
    if (l.farbe < 0 || l.farbe > 1 || !l.fenster_gelesen) return false;
    return l.fenster == markenfarben[l.farbe] || (l.fenster == 0 && marke_auf_schirm(l));
}

// So oft muss das Fenster das Spiel zeigen, waehrend der Schirm dort schwarz ist, mit der Marke
// darueber, bevor der Schirm als ohne Bild gilt (dazu einmal ohne sie).
inline constexpr int schirmlos_mit_marke = 2;

// Der Schirm hat kein Bild, das Fenster liest sich trotzdem als Spiel (siehe oben).
inline bool schirm_ohne_bild(std::span<const Markenlesung> lesungen) {
    int mit_marke = 0, ohne = 0;
    for (const Markenlesung& l : lesungen) {
        if (!l.schirm_gelesen || l.schirm != 0) return false;
        if (!zeigt_spiel(l)) continue;
        if (l.farbe == ohne_marke) ++ohne;
        else ++mit_marke;
    }
    return ohne >= 1 && mit_marke >= schirmlos_mit_marke;
}

inline Durchsicht durchsicht_urteilen(std::span<const Markenlesung> lesungen) {
    bool marke_gelesen[2] = {false, false};
    bool spiel_unter_marke = false;
    int im_takt = 0;           // wie oft das Gelesene vom Spiel (ohne Marke) zur Marke wechselte
    bool spiel_davor = false;  // zuletzt ohne Marke das Spiel gelesen
    for (const Markenlesung& l : lesungen) {
        if (l.farbe < ohne_marke || l.farbe > 1) return Durchsicht::unbestimmt;
        if (l.farbe == ohne_marke) {
            if (zeigt_spiel(l)) spiel_davor = true;
            continue;
        }
        if (l.fenster_gelesen && l.fenster == markenfarben[l.farbe]) marke_gelesen[l.farbe] = true;
        if (marke_auf_schirm(l) && zeigt_spiel(l)) spiel_unter_marke = true;
        if (spiel_davor && marke_wirkt(l)) {
            ++im_takt;
            spiel_davor = false;
        }
    }
    const bool verdeckt = (marke_gelesen[0] && marke_gelesen[1]) || im_takt >= 2;
    if (!verdeckt && !marke_gelesen[0] && !marke_gelesen[1] && schirm_ohne_bild(lesungen)) return Durchsicht::gehalten;
    // Beides zugleich widerspricht sich (das Spiel zeigte kurz eine Markenfarbe): noch einmal.
    if (verdeckt && !spiel_unter_marke) return Durchsicht::verdeckt_gelesen;
    if (spiel_unter_marke && !verdeckt && !marke_gelesen[0] && !marke_gelesen[1]) return Durchsicht::gehalten;
    return Durchsicht::unbestimmt;
}

}  // namespace plattform::gdi
