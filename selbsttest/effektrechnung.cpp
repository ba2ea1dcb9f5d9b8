#include "selbsttest/effektrechnung.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "selbsttest/probebild.h"
#include "selbsttest/pruefpunkt.h"
#include "selbsttest/sollwerte.h"

using plattform::Farbe;

Durchlassvergleich durchlass_vergleichen(const std::vector<std::uint32_t>& szene, std::int32_t breite,
                                         std::int32_t hoehe, const Schirmbild& r) {
    Durchlassvergleich v;
    for (std::int32_t y = 0; y < hoehe; y += 2)
        for (std::int32_t x = 0; x < breite; x += 2) {
            ++v.verglichen;
            if (farbabstand(farbe_in(szene, breite, hoehe, x, y), r.farbe(x, y)) > 2) ++v.abweichend;
        }
    return v;
}

std::vector<std::uint8_t> kantenmaske(const Schirmbild& r, std::int32_t breite, std::int32_t hoehe) {
    std::vector<std::uint8_t> m(
        static_cast<std::size_t>(std::max(breite, 0)) * static_cast<std::size_t>(std::max(hoehe, 0)), 0);
    auto markieren = [&](std::int32_t x, std::int32_t y) {
        for (std::int32_t j = std::max(y - 4, 0); j <= std::min(y + 5, hoehe - 1); ++j)
            for (std::int32_t i = std::max(x - 4, 0); i <= std::min(x + 5, breite - 1); ++i)
                m[static_cast<std::size_t>(j) * static_cast<std::size_t>(breite) + static_cast<std::size_t>(i)] = 1;
    };
    for (std::int32_t y = 0; y < hoehe; ++y)
        for (std::int32_t x = 0; x + 1 < breite; ++x) {
            const double hier = helligkeit(r.farbe(x, y));
            bool kante = std::abs(hier - helligkeit(r.farbe(x + 1, y))) > 12.0;
            if (!kante && y + 1 < hoehe) kante = std::abs(hier - helligkeit(r.farbe(x, y + 1))) > 12.0;
            if (kante) markieren(x, y);
        }
    return m;
}

bool nahe_der_linie(std::int32_t x, std::int32_t y) {
    const double ax = probebild_linie_von.x, ay = probebild_linie_von.y;
    const double dx = probebild_linie_bis.x - ax, dy = probebild_linie_bis.y - ay;  // 390, 170
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double nx = ax + dx * t - x, ny = ay + dy * t - y;
    return nx * nx + ny * ny <= 36.0;
}

Glaettungsvergleich glaettung_vergleichen(const Schirmbild& r, const Schirmbild& g,
                                          const std::vector<std::uint8_t>& maske, std::int32_t breite,
                                          std::int32_t hoehe) {
    Glaettungsvergleich v;
    for (std::int32_t y = 0; y < hoehe; ++y)
        for (std::int32_t x = 0; x < breite; ++x) {
            const Farbe vorher = r.farbe(x, y), nachher = g.farbe(x, y);
            if (vorher == farbe_ausserhalb || nachher == farbe_ausserhalb) {
                ++v.abseits;
                continue;
            }
            if (vorher == nachher) continue;
            if (nahe_der_linie(x, y)) ++v.an_der_linie;
            const std::size_t i =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(breite) + static_cast<std::size_t>(x);
            if (i < maske.size() && maske[i] == 0) ++v.abseits;
        }
    return v;
}

Helligkeitsmittel helligkeit_mitteln(const Schirmbild& r, const Schirmbild& g, std::int32_t breite,
                                     std::int32_t hoehe) {
    Helligkeitsmittel m;
    double summe_r = 0, summe_g = 0;
    for (std::int32_t y = 0; y < hoehe; y += 8)
        for (std::int32_t x = 0; x < breite; x += 8) {
            const double hr = helligkeit(r.farbe(x, y)), hg = helligkeit(g.farbe(x, y));
            ++m.anzahl;
            summe_r += hr;
            summe_g += hg;
            if (!(hg >= 1.0) && hr > 20.0) ++m.loecher;
        }
    if (m.anzahl > 0) {
        m.vorher = summe_r / m.anzahl;
        m.nachher = summe_g / m.anzahl;
    }
    return m;
}

std::int32_t groesster_abstand_in_spalte(const Schirmbild& r, const Schirmbild& g, std::int32_t x, std::int32_t von,
                                         std::int32_t bis) {
    std::int32_t groesster = 0;
    for (std::int32_t y = von; y <= bis; ++y)
        groesster = std::max(groesster, farbabstand(r.farbe(x, y), g.farbe(x, y)));
    return groesster;
}

Kantenvergleich kante_vergleichen(const Schirmbild& r, const Schirmbild& g, std::int32_t hell_x, std::int32_t dunkel_x,
                                  std::int32_t von, std::int32_t bis, double schaerfe) {
    constexpr double unbekannt = std::numeric_limits<double>::quiet_NaN();
    Kantenvergleich k{std::numeric_limits<double>::infinity(), 0};
    for (std::int32_t y = von; y <= bis; ++y)
        for (const std::int32_t x : {hell_x, dunkel_x}) {
            const Farbwerte soll = geschaerft(r, x, y, schaerfe);
            const double wirkung = kanalabstand(soll, r.farbe(x, y));
            const double abweichung = kanalabstand(soll, g.farbe(x, y));
            if (std::isnan(wirkung) || std::isnan(abweichung)) return {unbekannt, unbekannt};
            k.kleinste_wirkung = std::min(k.kleinste_wirkung, wirkung);
            k.groesste_abweichung = std::max(k.groesste_abweichung, abweichung);
        }
    if (von > bis) return {unbekannt, unbekannt};
    return k;
}
