#include "ablauf/ausschnitt.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// lround auf 32 Bit: Haelften weg von der Null. Ein winziges Aussenrechteck vor einem grossen
// Bild macht riesige Faktoren; was ueber den Zahlenbereich hinausginge, bleibt an dessen Grenze
// stehen und wird danach ohnehin auf das Bild geklemmt.
std::int64_t runden(double wert) {
    constexpr double grenze = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    return std::lround(std::clamp(wert, -grenze - 1.0, grenze));
}

// Untere Grenze zuerst, dann die obere: die obere gewinnt.
std::int32_t klemmen(std::int64_t wert, std::int32_t unten, std::int32_t oben) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(wert, unten), oben));
}

}  // namespace

Bildausschnitt ausschnitt_berechnen(const plattform::Rechteck& aussen, const plattform::Rechteck& innen,
                                    std::int32_t bild_breite, std::int32_t bild_hoehe) {
    // Differenzen in double und Kanten in 64 Bit: nichts laeuft ueber, auch bei Unsinnswerten.
    auto d = [](std::int32_t a, std::int32_t b) { return static_cast<double>(a) - static_cast<double>(b); };
    const double sx = bild_breite / d(aussen.rechts, aussen.links);
    const double sy = bild_hoehe / d(aussen.unten, aussen.oben);
    const std::int64_t links = runden(d(innen.links, aussen.links) * sx);
    const std::int64_t oben = runden(d(innen.oben, aussen.oben) * sy);
    const std::int64_t rechts = links + runden(d(innen.rechts, innen.links) * sx);
    const std::int64_t unten = oben + runden(d(innen.unten, innen.oben) * sy);

    Bildausschnitt a;
    a.links = klemmen(links, 0, bild_breite);
    a.oben = klemmen(oben, 0, bild_hoehe);
    a.rechts = klemmen(rechts, a.links, bild_breite);
    a.unten = klemmen(unten, a.oben, bild_hoehe);
    return a;
}
