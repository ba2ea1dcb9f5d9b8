#include "selbsttest/pruefpunkt.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>

Pruefstand& pruefstand() {
    static Pruefstand stand;
    return stand;
}

void pruefpunkt_melden(const char* bezeichnung, bool ok, const char* format, ...) {
    char einzelheiten[512] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(einzelheiten, sizeof einzelheiten, format, args);
    va_end(args);
    Pruefstand& s = pruefstand();
    ++s.gesamt;
    if (ok) ++s.bestanden;
    Protokoll::zeile("  [%s] %s%s%s", ok ? " OK " : "FEHL", bezeichnung, einzelheiten[0] ? " - " : "", einzelheiten);
}

std::int32_t farbabstand(plattform::Farbe a, plattform::Farbe b) {
    if (a == farbe_ausserhalb || b == farbe_ausserhalb) return abstand_ausserhalb;
    const int r = std::abs(rot_von(a) - rot_von(b));
    const int g = std::abs(gruen_von(a) - gruen_von(b));
    const int bl = std::abs(blau_von(a) - blau_von(b));
    return r > g ? (r > bl ? r : bl) : (g > bl ? g : bl);
}

double helligkeit(plattform::Farbe f) {
    if (f == farbe_ausserhalb) return std::numeric_limits<double>::quiet_NaN();
    return 0.2126 * rot_von(f) + 0.7152 * gruen_von(f) + 0.0722 * blau_von(f);
}

plattform::Farbe farbe_in(const std::vector<std::uint32_t>& punkte, std::int32_t breite, std::int32_t hoehe,
                          std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || x >= breite || y >= hoehe) return farbe_ausserhalb;
    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(breite) + static_cast<std::size_t>(x);
    if (i >= punkte.size()) return farbe_ausserhalb;
    return farbwert(punkte[i]);
}
