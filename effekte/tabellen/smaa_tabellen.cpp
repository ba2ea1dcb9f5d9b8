// Berechnung der SMAA-Tabellen. Die Rechenschritte folgen dem veroeffentlichten
// Verfahren bis in die Reihenfolge der Gleitkommaoperationen, damit die Bytes mit
// den Tabellen der Referenz uebereinstimmen (Abschneiden statt Runden inklusive).
#include "effekte/tabellen/smaa_tabellen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace effekte::tabellen {
namespace {

struct Punkt {
    double x;
    double y;
};

// Flaechenanteile eines Pixels zwischen Kante (y = 0) und rekonstruierter
// Linie: r, wo die Linie unter der Kante liegt, g, wo sie darueber liegt. Der
// Shader liest beide als Mischgewichte der Nachbarn.
struct Anteile {
    double r = 0.0;
    double g = 0.0;
};

// Gleiche Rundung wie die Referenz: abschneiden, nicht runden.
std::uint8_t als_byte(double wert) {
    const int ganz = static_cast<int>(255.0 * wert);
    return static_cast<std::uint8_t>(std::clamp(ganz, 0, 255));
}

// ---------------------------------------------------------------------------
// Orthogonale Muster

// Wie die Kante an einem Ende der Linie weitergeht (Kreuzungskante).
// Codes im Shader: round(4 * Kreuzung) = 0, 1, 3, 4.
enum class Ende { keine, oben, unten, beide };

constexpr std::array<Ende, 5> ende_aus_code{Ende::keine, Ende::oben, Ende::keine, Ende::unten,
                                            Ende::beide};

// Flaeche zwischen der Kante (y = 0) und der Strecke p1->p2 ueber dem Pixel [x, x+1].
Anteile unter_strecke(Punkt p1, Punkt p2, double x) {
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    const double x1 = x;
    const double x2 = x + 1.0;
    const double y1 = p1.y + dy * (x1 - p1.x) / dx;
    const double y2 = p1.y + dy * (x2 - p1.x) / dx;

    const bool ueberdeckt = (x1 >= p1.x && x1 < p2.x) || (x2 > p1.x && x2 <= p2.x);
    if (!ueberdeckt) return {};

    // Kleine Toleranz: eine Strecke, die die Kante genau an der Pixelgrenze
    // schneidet, zaehlt als Trapez, sonst entstuenden Dreiecke der Flaeche null.
    const bool trapez = std::copysign(1.0, y1) == std::copysign(1.0, y2) ||
                        std::abs(y1) < 1e-4 || std::abs(y2) < 1e-4;
    if (trapez) {
        const double a = (y1 + y2) / 2.0;
        if (a < 0.0) return {std::abs(a), 0.0};
        return {0.0, std::abs(a)};
    }

    // Die Strecke kreuzt die Kante im Pixel: zwei Dreiecke auf beiden Seiten.
    const double xs = -p1.y * dx / dy + p1.x;
    double ganzteil = 0.0;
    const double bruch = std::modf(xs, &ganzteil);
    const double a1 = xs > p1.x ? y1 * bruch / 2.0 : 0.0;
    const double a2 = xs < p2.x ? y2 * (1.0 - bruch) / 2.0 : 0.0;
    const double groesser = std::abs(a1) > std::abs(a2) ? a1 : -a2;
    if (groesser < 0.0) return {std::abs(a1), std::abs(a2)};
    return {std::abs(a2), std::abs(a1)};
}

// Kurze U-Formen wuerden sonst zu stark geglaettet: bis zum Abstand 32 wird
// die Flaeche zu sqrt(2a)/2 hin verschoben.
Anteile u_form_glaetten(Anteile a, int laenge) {
    const double anteil = std::clamp(laenge / 32.0, 0.0, 1.0);
    const double br = std::sqrt(2.0 * a.r) * 0.5;
    const double bg = std::sqrt(2.0 * a.g) * 0.5;
    return {br + (a.r - br) * anteil, bg + (a.g - bg) * anteil};
}

// Flaeche fuer das Pixel im Abstand 'links' vom linken Ende einer Linie, die
// 'rechts' Pixel weiter rechts endet. 'versatz' verschiebt die Enden der
// Rekonstruktion um einen Subpixel-Versatz nach oben/unten.
Anteile ortho_flaeche(Ende ende_links, Ende ende_rechts, int links, int rechts, double versatz) {
    const int laenge = links + rechts + 1;
    const double oben = 0.5 + versatz;
    const double unten = 0.5 + versatz - 1.0;
    const auto hoehe = [&](Ende e) { return e == Ende::oben ? oben : unten; };
    const Punkt mitte{laenge / 2.0, 0.0};
    const double x = links;

    // Ein Ende mit Kreuzung nach beiden Seiten setzt die Kante des anderen Endes
    // gegenlaeufig fort (Z-Form); ohne anderes Ende gibt es nichts zu glaetten.
    if (ende_links == Ende::beide || ende_rechts == Ende::beide) {
        const Ende anderes = ende_links == Ende::beide ? ende_rechts : ende_links;
        if (anderes == Ende::keine || anderes == Ende::beide) return {};
        const Ende gegen = anderes == Ende::oben ? Ende::unten : Ende::oben;
        const Ende l = ende_links == Ende::beide ? gegen : ende_links;
        const Ende r = ende_rechts == Ende::beide ? gegen : ende_rechts;
        return unter_strecke({0.0, hoehe(l)}, {static_cast<double>(laenge), hoehe(r)}, x);
    }

    // Gerade Kante ohne Kreuzungen bleibt ungefiltert (vermeidet Artefakte).
    if (ende_links == Ende::keine && ende_rechts == Ende::keine) return {};

    // L-Form: nur die Haelfte auf der Seite der Kreuzung wird umgeformt; der
    // Versatz wirkt nur dort, damit sie stetig in die gerade Kante uebergeht.
    if (ende_rechts == Ende::keine) {
        if (links > rechts) return {};
        return unter_strecke({0.0, hoehe(ende_links)}, mitte, x);
    }
    if (ende_links == Ende::keine) {
        if (links < rechts) return {};
        return unter_strecke(mitte, {static_cast<double>(laenge), hoehe(ende_rechts)}, x);
    }

    const Anteile haelfte_links = unter_strecke({0.0, hoehe(ende_links)}, mitte, x);
    const Anteile haelfte_rechts =
        unter_strecke(mitte, {static_cast<double>(laenge), hoehe(ende_rechts)}, x);

    // U-Form: zwei Haelften, die zur Mitte hin auf die Kante zulaufen.
    if (ende_links == ende_rechts) {
        const Anteile a = u_form_glaetten(haelfte_links, laenge);
        const Anteile b = u_form_glaetten(haelfte_rechts, laenge);
        return {a.r + b.r, a.g + b.g};
    }

    // Z-Form: eine durchgehende Strecke. Mit Versatz wird sie mit zwei L-Formen
    // gemischt, denn bei begrenzter Suchweite sehen die Randpixel eines langen Z
    // nur ein L; ohne Mischung entstuenden dort Spruenge.
    const Anteile ganz =
        unter_strecke({0.0, hoehe(ende_links)}, {static_cast<double>(laenge), hoehe(ende_rechts)}, x);
    if (!(std::abs(versatz) > 0.0)) return ganz;
    const Anteile l_formen{haelfte_links.r + haelfte_rechts.r, haelfte_links.g + haelfte_rechts.g};
    return {(ganz.r + l_formen.r) / 2.0, (ganz.g + l_formen.g) / 2.0};
}

// ---------------------------------------------------------------------------
// Diagonale Muster

constexpr int stichproben_diag = 30;

// Anteil der Stichproben des Einheitsquadrats ab 'ecke', die rechts der
// gerichteten Geraden p1->p2 liegen (y nach oben). Die Diagonalflaechen werden bewusst
// abgetastet statt exakt berechnet, wie im veroeffentlichten Verfahren.
double abgetastete_flaeche(Punkt p1, Punkt p2, Punkt ecke) {
    // Eine zu einem Punkt entartete Linie (Laenge 1 ohne Versatz) zaehlt das
    // ganze Quadrat, wie im veroeffentlichten Verfahren.
    if (p1.x == p2.x && p1.y == p2.y) return 1.0;
    const double xm = (p1.x + p2.x) / 2.0;
    const double ym = (p1.y + p2.y) / 2.0;
    const double a = p2.y - p1.y;
    const double b = p1.x - p2.x;
    int treffer = 0;
    for (int i = 0; i < stichproben_diag; ++i) {
        const double x = ecke.x + i / static_cast<double>(stichproben_diag - 1);
        for (int j = 0; j < stichproben_diag; ++j) {
            const double y = ecke.y + j / static_cast<double>(stichproben_diag - 1);
            if (a * (x - xm) + b * (y - ym) > 0) ++treffer;
        }
    }
    return treffer / static_cast<double>(stichproben_diag * stichproben_diag);
}

// Moegliche Anfangs- und Endpunkte einer diagonalen Linie (das Ende wird
// zusaetzlich um die Linienlaenge verschoben).
constexpr Punkt p00{0.0, 0.0};
constexpr Punkt p10{1.0, 0.0};
constexpr Punkt p11{1.0, 1.0};

struct Linie {
    Punkt anfang;
    Punkt ende;
};

// Je Kreuzungskombination eine oder zwei Linien. Codes links: 1 Kante laeuft
// unten weiter, 2 nach links; rechts: 1 nach oben, 2 nach rechts; 3 beides.
// Bei zweien ist das Ende der Linie unbekannt (ohne Kreuzung: L- oder U-Ende;
// mit Kreuzung nach beiden Seiten: welches Nachbarmuster folgt); beide
// Moeglichkeiten werden gemittelt. Anders als bei den orthogonalen Mustern
// wird auch die Linie ohne Kreuzungen gefiltert.
struct DiagMuster {
    Linie erste;
    Linie zweite;
    bool gemischt;
};

constexpr std::array<std::array<DiagMuster, 4>, 4> diag_muster{{
    // links ohne Kreuzung
    {{{{p11, p11}, {p10, p10}, true},
      {{p00, p11}, {p10, p11}, true},
      {{p00, p10}, {p10, p10}, true},
      {{p00, p11}, {p10, p10}, true}}},
    // links: Kante laeuft unten weiter
    {{{{p10, p00}, {p10, p10}, true},
      {{p10, p11}, {}, false},
      {{p10, p10}, {}, false},
      {{p10, p11}, {p10, p10}, true}}},
    // links: Kante laeuft nach links weiter
    {{{{p11, p00}, {p11, p10}, true},
      {{p11, p11}, {}, false},
      {{p11, p10}, {}, false},
      {{p11, p11}, {p11, p10}, true}}},
    // links: beides
    {{{{p11, p00}, {p10, p10}, true},
      {{p11, p11}, {p10, p11}, true},
      {{p11, p10}, {p10, p10}, true},
      {{p11, p11}, {p10, p10}, true}}},
}};

// Anteile fuer das Pixel im Abstand 'links' auf einer diagonalen Linie: r aus
// dem Pixel selbst, g aus seinem Gegenueber eine Zeile hoeher.
Anteile diag_linie(Linie linie, int laenge, int links, int code_links, int code_rechts,
                   Punkt versatz) {
    Punkt p1 = linie.anfang;
    Punkt p2{linie.ende.x + laenge, linie.ende.y + laenge};
    // Nur Enden mit Kreuzung werden um den Subpixel-Versatz verschoben.
    if (code_links > 0) p1 = {p1.x + versatz.x, p1.y + versatz.y};
    if (code_rechts > 0) p2 = {p2.x + versatz.x, p2.y + versatz.y};
    const double a1 = abgetastete_flaeche(p1, p2, {1.0 + links, 0.0 + links});
    const double a2 = abgetastete_flaeche(p1, p2, {1.0 + links, 1.0 + links});
    return {1.0 - a1, a2};
}

Anteile diag_flaeche(int code_links, int code_rechts, int links, int rechts, Punkt versatz) {
    const int laenge = links + rechts + 1;
    const DiagMuster& muster = diag_muster[code_links][code_rechts];
    const Anteile a = diag_linie(muster.erste, laenge, links, code_links, code_rechts, versatz);
    if (!muster.gemischt) return a;
    const Anteile b = diag_linie(muster.zweite, laenge, links, code_links, code_rechts, versatz);
    return {(a.r + b.r) / 2.0, (a.g + b.g) / 2.0};
}

// Reihenfolge der Streifen wie in der Referenz; der Shader waehlt sie ueber
// den Subpixel-Index (Streifen 0 = kein Versatz).
constexpr std::array<double, ortho_streifen> ortho_versaetze{0.0,    -0.25, 0.25, -0.125,
                                                             0.125, -0.375, 0.375};
constexpr std::array<Punkt, diag_streifen> diag_versaetze{
    {{0.0, 0.0}, {0.25, -0.25}, {-0.25, 0.25}, {0.125, -0.125}, {-0.125, 0.125}}};

void texel_setzen(std::vector<std::uint8_t>& tabelle, int x, int y, Anteile a) {
    const std::size_t stelle =
        (static_cast<std::size_t>(y) * flaeche_breite + static_cast<std::size_t>(x)) *
        flaeche_bytes_je_texel;
    tabelle[stelle] = als_byte(a.r);
    tabelle[stelle + 1] = als_byte(a.g);
}

// ---------------------------------------------------------------------------
// Suchtabelle

// Die letzte Suche liest vier Kanten mit einem bilinearen Abgriff bei
// (-0.25, -0.125). Kanten 0 1 / 2 3, 3 ist das aktuelle Pixel; der Abgriff
// liefert (e0 + 3 e1 + 7 e2 + 21 e3) / 32, fuer jede Kombination verschieden.
using Kanten = std::array<bool, 4>;

bool kanten_aus_abgriff(int zweiunddreissigstel, Kanten& kanten) {
    for (int bits = 0; bits < 16; ++bits) {
        const Kanten k{(bits & 8) != 0, (bits & 4) != 0, (bits & 2) != 0, (bits & 1) != 0};
        if (k[0] + 3 * k[1] + 7 * k[2] + 21 * k[3] == zweiunddreissigstel) {
            kanten = k;
            return true;
        }
    }
    return false;
}

// Wie viele Pixel die Suche nach links im letzten Schritt noch weitergeht.
int schritte_links(const Kanten& kreuzend, const Kanten& laengs) {
    if (!laengs[3]) return 0;
    if (laengs[2] && !kreuzend[1] && !kreuzend[3]) return 2;
    return 1;
}

// Dasselbe nach rechts; hier beendet auch eine Kreuzung am aktuellen Pixel die Suche.
int schritte_rechts(const Kanten& kreuzend, const Kanten& laengs) {
    if (!laengs[3] || kreuzend[1] || kreuzend[3]) return 0;
    if (laengs[2] && !kreuzend[0] && !kreuzend[2]) return 2;
    return 1;
}

}  // namespace

std::vector<std::uint8_t> flaechentabelle_berechnen() {
    std::vector<std::uint8_t> tabelle(
        static_cast<std::size_t>(flaeche_breite) * flaeche_hoehe * flaeche_bytes_je_texel, 0);

    // Orthogonal: Feld (code_links, code_rechts), darin Texel (i, j) fuer die
    // Abstaende i*i und j*j, weil der Shader mit sqrt(Abstand) adressiert.
    constexpr std::array<int, 4> ortho_codes{0, 1, 3, 4};
    for (int streifen = 0; streifen < ortho_streifen; ++streifen) {
        for (int cl : ortho_codes) {
            for (int cr : ortho_codes) {
                for (int i = 0; i < ortho_feld; ++i) {
                    for (int j = 0; j < ortho_feld; ++j) {
                        const Anteile a = ortho_flaeche(ende_aus_code[cl], ende_aus_code[cr], i * i,
                                                        j * j, ortho_versaetze[streifen]);
                        texel_setzen(tabelle, ortho_feld * cl + i,
                                     5 * ortho_feld * streifen + ortho_feld * cr + j, a);
                    }
                }
            }
        }
    }

    // Diagonal: rechte Haelfte, Abstaende unkomprimiert. Die Streifen 5 und 6
    // bleiben leer.
    for (int streifen = 0; streifen < diag_streifen; ++streifen) {
        for (int cl = 0; cl < 4; ++cl) {
            for (int cr = 0; cr < 4; ++cr) {
                for (int i = 0; i < diag_feld; ++i) {
                    for (int j = 0; j < diag_feld; ++j) {
                        const Anteile a = diag_flaeche(cl, cr, i, j, diag_versaetze[streifen]);
                        texel_setzen(tabelle, flaeche_breite / 2 + diag_feld * cl + i,
                                     4 * diag_feld * streifen + diag_feld * cr + j, a);
                    }
                }
            }
        }
    }
    return tabelle;
}

std::vector<std::uint8_t> suchtabelle_berechnen() {
    // Ungepackt waere sie 66x33: x = 32 * Abgriff der kreuzenden Kanten (links
    // die Suche nach links, ab 33 nach rechts), y = 32 * Abgriff der Laengskanten.
    // Gepackt bleiben die Zeilen 17..32, von unten nach oben, und die Spalten
    // 0..63; alles Weggelassene ist null. Der Shader adressiert genau so
    // (Skalierung 0.5/-2.0, Verschiebung 2.03125 in y).
    std::vector<std::uint8_t> tabelle(static_cast<std::size_t>(suche_breite) * suche_hoehe, 0);
    for (int zeile = 0; zeile < suche_hoehe; ++zeile) {
        const int y = 32 - zeile;
        Kanten laengs{};
        if (!kanten_aus_abgriff(y, laengs)) continue;
        for (int spalte = 0; spalte < suche_breite; ++spalte) {
            const bool nach_rechts = spalte >= 33;
            const int x = nach_rechts ? spalte - 33 : spalte;
            Kanten kreuzend{};
            if (!kanten_aus_abgriff(x, kreuzend)) continue;
            const int schritte =
                nach_rechts ? schritte_rechts(kreuzend, laengs) : schritte_links(kreuzend, laengs);
            // 127 je Schritt nutzt den Wertebereich fuer die Kompression aus;
            // der Shader rechnet mit 255 / 127 zurueck.
            tabelle[static_cast<std::size_t>(zeile) * suche_breite + spalte] =
                static_cast<std::uint8_t>(127 * schritte);
        }
    }
    return tabelle;
}

}  // namespace effekte::tabellen
