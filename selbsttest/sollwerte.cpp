#include "selbsttest/sollwerte.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "selbsttest/pruefpunkt.h"

using namespace plattform;

namespace {

constexpr double unbekannt = std::numeric_limits<double>::quiet_NaN();
constexpr Farbwerte keine{unbekannt, unbekannt, unbekannt};

using Rgb = std::array<double, 3>;

double sat(double x) { return std::clamp(x, 0.0, 1.0); }
double lin(double c) { return std::pow(std::max(c, 0.00001), 2.2); }
double enc(double c) { return std::pow(std::max(c, 0.00001), 1.0 / 2.2); }
double y709(const Rgb& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

Rgb gespeichert(Farbe f) { return {rot_von(f) / 255.0, gruen_von(f) / 255.0, blau_von(f) / 255.0}; }

// Ein Zwischenbild der Kette auf der CPU: breite x hoehe Punkte zu je drei Werten (die
// Helligkeitsstufen nutzen nur den ersten).
struct Ebene {
    std::int32_t breite = 0, hoehe = 0;
    std::vector<Rgb> punkte;

    Ebene(std::int32_t b, std::int32_t h)
        : breite(b), hoehe(h), punkte(static_cast<std::size_t>(b) * static_cast<std::size_t>(h)) {}
    Rgb& an(std::int32_t x, std::int32_t y) {
        return punkte[static_cast<std::size_t>(y) * static_cast<std::size_t>(breite) + static_cast<std::size_t>(x)];
    }
    const Rgb& geklemmt(std::int32_t x, std::int32_t y) const {
        x = std::clamp(x, 0, breite - 1);
        y = std::clamp(y, 0, hoehe - 1);
        return punkte[static_cast<std::size_t>(y) * static_cast<std::size_t>(breite) + static_cast<std::size_t>(x)];
    }
    // Bilinear bei (u, v), Raender geklemmt, wie der lineare Abtaster der Kette.
    Rgb abtasten(double u, double v) const {
        const double x = u * breite - 0.5, y = v * hoehe - 0.5;
        const double x0 = std::floor(x), y0 = std::floor(y);
        const double fx = x - x0, fy = y - y0;
        const auto i = static_cast<std::int32_t>(x0), j = static_cast<std::int32_t>(y0);
        Rgb c{};
        for (int k = 0; k < 3; ++k)
            c[k] = (1 - fy) * ((1 - fx) * geklemmt(i, j)[k] + fx * geklemmt(i + 1, j)[k]) +
                   fy * ((1 - fx) * geklemmt(i, j + 1)[k] + fx * geklemmt(i + 1, j + 1)[k]);
        return c;
    }
    double u(std::int32_t x) const { return (x + 0.5) / breite; }
    double v(std::int32_t y) const { return (y + 0.5) / hoehe; }
};

Ebene eingangsbild(const Schirmbild& r) {
    Ebene e(r.breite(), r.hoehe());
    for (std::int32_t y = 0; y < e.hoehe; ++y)
        for (std::int32_t x = 0; x < e.breite; ++x) e.an(x, y) = gespeichert(r.farbe(x, y));
    return e;
}

// Vier Abtastungen um die Mitte eines Punktes, je einen Punkt der Quelle daneben.
template <class Wert>
double vier_mitteln(const Ebene& quelle, double u, double v, Wert wert) {
    const double dx = 1.0 / quelle.breite, dy = 1.0 / quelle.hoehe;
    return 0.25 * (wert(quelle.abtasten(u - dx, v - dy)) + wert(quelle.abtasten(u + dx, v - dy)) +
                   wert(quelle.abtasten(u - dx, v + dy)) + wert(quelle.abtasten(u + dx, v + dy)));
}

// Die Helligkeitskette: Stufe 0 auf einem Viertel mit dem Mittel von ln L, jede weitere ein
// Viertel der vorigen, bis 1 x 1.
std::vector<Ebene> helligkeitsstufen(const Ebene& eingang) {
    std::vector<Ebene> stufen;
    std::int32_t b = std::max(eingang.breite / 4, 1), h = std::max(eingang.hoehe / 4, 1);
    for (int n = 0; n < 10; ++n) {
        Ebene stufe(b, h);
        const Ebene& quelle = stufen.empty() ? eingang : stufen.back();
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < b; ++x) {
                double mittel;
                if (stufen.empty())
                    mittel = vier_mitteln(quelle, stufe.u(x), stufe.v(y), [](const Rgb& c) {
                        return std::log(std::max(y709({lin(c[0]), lin(c[1]), lin(c[2])}), 0.0001));
                    });
                else
                    mittel = vier_mitteln(quelle, stufe.u(x), stufe.v(y), [](const Rgb& c) { return c[0]; });
                stufe.an(x, y) = {mittel, 0, 0};
            }
        stufen.push_back(std::move(stufe));
        if (b == 1 && h == 1) break;
        b = std::max(b / 4, 1);
        h = std::max(h / 4, 1);
    }
    return stufen;
}

// Der helle Anteil auf halber Groesse: Schwelle mit weichem Knie, Anhebung im Dunkeln und
// Daempfung, wo die ganze Umgebung hell ist. Die Belichtung ist ohne Farbe 1.
Ebene heller_anteil(const Ebene& eingang, double angepasst, const Ebene& flaeche, const Einstellungen& e) {
    Ebene hell(std::max(eingang.breite / 2, 1), std::max(eingang.hoehe / 2, 1));
    const double dunkel = sat(1.0 - 11.111111 * angepasst);
    const double knie = std::max(static_cast<double>(e.leucht_knie), 0.0001);
    const double staerke = e.leuchtstaerke * (1.0 + dunkel * (e.nacht_anhebung - 1.0));
    const double halb = 0.5 * e.leucht_schwelle;
    const double dx = 0.5 / eingang.breite, dy = 0.5 / eingang.hoehe;
    for (std::int32_t y = 0; y < hell.hoehe; ++y)
        for (std::int32_t x = 0; x < hell.breite; ++x) {
            const double u = hell.u(x), v = hell.v(y);
            const Rgb a = eingang.abtasten(u - dx, v - dy), b = eingang.abtasten(u + dx, v - dy),
                      c = eingang.abtasten(u - dx, v + dy), d = eingang.abtasten(u + dx, v + dy);
            Rgb s;
            for (int k = 0; k < 3; ++k) s[k] = lin(0.25 * (a[k] + b[k] + c[k] + d[k]));
            const double l = y709(s);
            const double t = l - e.leucht_schwelle;
            double q = std::min(std::max(t + knie, 0.0), 2.0 * knie);
            q = q * q / (4.0 * knie);
            const double m = std::exp(flaeche.abtasten(u, v)[0]);
            const double r = sat((m - halb) / std::max(halb, 0.0001));
            const double daempfung = 1.0 + r * (e.flaechen_daempfung - 1.0);
            const double faktor = std::max(t, q) / std::max(l, 0.0001) * staerke * daempfung;
            for (int k = 0; k < 3; ++k) hell.an(x, y)[k] = s[k] * faktor;
        }
    return hell;
}

// Ein Schritt des trennbaren Weichzeichners entlang (schritt_u, schritt_v).
Ebene weichzeichnen(const Ebene& quelle, double schritt_u, double schritt_v) {
    Ebene ziel(quelle.breite, quelle.hoehe);
    for (std::int32_t y = 0; y < ziel.hoehe; ++y)
        for (std::int32_t x = 0; x < ziel.breite; ++x) {
            const double u = ziel.u(x), v = ziel.v(y);
            auto s = [&](double f) { return quelle.abtasten(u + f * schritt_u, v + f * schritt_v); };
            const Rgb m = s(0), n1 = s(1.3846154), n2 = s(-1.3846154), w1 = s(3.2307692), w2 = s(-3.2307692);
            for (int k = 0; k < 3; ++k)
                ziel.an(x, y)[k] = 0.2270270 * m[k] + 0.3162162 * (n1[k] + n2[k]) + 0.0702703 * (w1[k] + w2[k]);
        }
    return ziel;
}

bool lesbar(const Schirmbild& r, std::int32_t x, std::int32_t y) {
    return x >= 0 && y >= 0 && x < r.breite() && y < r.hoehe() && r.farbe(x, y) != farbe_ausserhalb;
}

}  // namespace

Farbwerte geschaerft(const Schirmbild& r, std::int32_t x, std::int32_t y, double schaerfe) {
    if (!lesbar(r, x, y)) return keine;
    auto punkt = [&](std::int32_t i, std::int32_t j) {
        return gespeichert(r.farbe(std::clamp(i, 0, r.breite() - 1), std::clamp(j, 0, r.hoehe() - 1)));
    };
    const Rgb c = punkt(x, y);
    const Rgb nachbarn[4] = {punkt(x, y - 1), punkt(x, y + 1), punkt(x - 1, y), punkt(x + 1, y)};
    // Dunkle Punkte bleiben, wie sie sind; ab 0,12 Helligkeit wirkt das Schaerfen voll.
    const double t = sat((y709(c) - 0.02) * 10.000001);
    const double schutz = t * t * (3.0 - 2.0 * t);
    Rgb s;
    for (int k = 0; k < 3; ++k) {
        double mn = c[k], mx = c[k], summe = 0;
        for (const Rgb& n : nachbarn) {
            mn = std::min(mn, n[k]);
            mx = std::max(mx, n[k]);
            summe += n[k];
        }
        // Spielraum: je naeher ein Kanal an 0 oder 1, desto weniger wird er angehoben.
        const double spielraum = std::sqrt(sat(std::min(mn, 1.0 - mx) / std::max(mx, 0.0001)));
        const double w = -spielraum * schutz * sat(schaerfe);
        s[k] = sat((c[k] + 0.18 * w * summe) / std::max(1.0 + 0.72 * w, 0.25));
    }
    return {s[0] * 255.0, s[1] * 255.0, s[2] * 255.0};
}

Farbwerte ueberstrahlt(const Schirmbild& r, std::int32_t x, std::int32_t y, const Einstellungen& e) {
    if (!lesbar(r, x, y)) return keine;
    for (std::int32_t j = 0; j < r.hoehe(); ++j)
        for (std::int32_t i = 0; i < r.breite(); ++i)
            if (r.farbe(i, j) == farbe_ausserhalb) return keine;

    const Ebene eingang = eingangsbild(r);
    const std::vector<Ebene> stufen = helligkeitsstufen(eingang);
    // Nach dem Einschwingen auf ein stehendes Bild ist die angepasste Helligkeit das
    // geometrische Mittel der letzten Stufe; die Flaeche ist Stufe 1 (oder 0, wenn es nur die gibt).
    const double angepasst = std::exp(stufen.back().punkte[0][0]);
    const Ebene& flaeche = stufen[std::min<std::size_t>(stufen.size() - 1, 1)];

    Ebene a = heller_anteil(eingang, angepasst, flaeche, e);
    const double radius = e.leucht_radius > 0 ? e.leucht_radius : 1.0;
    for (const double faktor : {1.0, 2.0, 3.0, 5.0}) {
        const Ebene b = weichzeichnen(a, faktor * radius / a.breite, 0);
        a = weichzeichnen(b, 0, faktor * radius / a.hoehe);
    }

    // Zusammenfuegen ohne Farbe: Belichtung 1, keine Tonkurve, Kontrast und Saettigung 1.
    const Rgb szene = eingang.geklemmt(x, y);
    const Rgb hof = a.abtasten(eingang.u(x), eingang.v(y));
    Rgb c;
    for (int k = 0; k < 3; ++k) c[k] = sat(enc(lin(szene[k]) + hof[k]));
    return {c[0] * 255.0, c[1] * 255.0, c[2] * 255.0};
}

double helligkeit_von(const Farbwerte& f) { return 0.2126 * f.rot + 0.7152 * f.gruen + 0.0722 * f.blau; }

double kanalabstand(const Farbwerte& soll, Farbe ist) {
    if (ist == farbe_ausserhalb || std::isnan(soll.rot + soll.gruen + soll.blau)) return unbekannt;
    return std::max({std::abs(soll.rot - rot_von(ist)), std::abs(soll.gruen - gruen_von(ist)),
                     std::abs(soll.blau - blau_von(ist))});
}
