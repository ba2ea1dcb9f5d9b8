// Das vierte Byte und der Abdruck eines von GDI gelesenen Bildes, in einem Durchgang. GDI laesst
// das Byte leer, die Aufnahme liefert deckende Punkte; der Durchgang beruehrt jeden Punkt ohnehin,
// und der Abdruck kostet in ihm kaum mehr (bei 1920 x 1080 weit unter einer Millisekunde), wo ein
// Vergleich mit dem letzten Bild einen zweiten Puffer und einen zweiten Lauf ueber 8 MB braeuchte.
// Ohne System, damit es auch ohne Wine pruefbar ist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace plattform::gdi {

// 2^64 durch den goldenen Schnitt, ungerade: mit ihm multipliziert streut jedes Bit eines Wertes
// ueber das ganze Wort. Alles, was in einen Abdruck eingeht (Punkte, Lage, Malstand), mischt mit ihm.
inline constexpr std::uint64_t abdruck_faktor = 0x9E3779B97F4A7C15u;

namespace abdruck_detail {
inline constexpr std::uint64_t faktor = abdruck_faktor;
// Vier Spuren ohne Abhaengigkeit untereinander: der Prozessor rechnet sie neben einander.
inline std::uint64_t mischen(std::uint64_t spur, std::uint64_t wert) {
    spur = (spur ^ wert) * faktor;
    return spur ^ (spur >> 32);
}
inline std::uint64_t endmischen(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    return h ^ (h >> 33);
}
}  // namespace abdruck_detail

// Setzt das vierte Byte jedes Punktes von 'zeilen' Zeilen zu 'breite' Punkten (Zeilenabstand
// 'abstand' Punkte) auf 255 und gibt den Abdruck der Punkte zurueck, ausgehend von 'anfang'
// (damit gehen Lage und Groesse in ihn ein). Gleiche Punkte geben gleiche Abdruecke; verschiedene
// mit einer Wahrscheinlichkeit um 2^-64.
inline std::uint64_t deckend_mit_abdruck(std::uint32_t* punkte, std::int32_t breite, std::int32_t zeilen,
                                         std::size_t abstand, std::uint64_t anfang) {
    using abdruck_detail::mischen;
    constexpr std::uint64_t deckend = 0xFF000000FF000000u;
    std::uint64_t s0 = anfang, s1 = anfang + 1, s2 = anfang + 2, s3 = anfang + 3;
    const auto b = static_cast<std::size_t>(breite > 0 ? breite : 0);
    for (std::int32_t zeile = 0; zeile < zeilen; ++zeile) {
        std::uint32_t* p = punkte + static_cast<std::size_t>(zeile) * abstand;
        std::size_t i = 0;
        // Je zwei Punkte als ein 64-Bit-Wort; memcpy, weil die Zeile nicht auf 8 Bytes liegen muss.
        for (; i + 8 <= b; i += 8) {
            std::uint64_t w[4];
            std::memcpy(w, p + i, sizeof w);
            for (std::uint64_t& x : w) x |= deckend;
            std::memcpy(p + i, w, sizeof w);
            s0 = mischen(s0, w[0]);
            s1 = mischen(s1, w[1]);
            s2 = mischen(s2, w[2]);
            s3 = mischen(s3, w[3]);
        }
        for (; i < b; ++i) {
            p[i] |= 0xFF000000u;
            s0 = mischen(s0, p[i]);
        }
        s1 = mischen(s1, static_cast<std::uint64_t>(zeile));  // die Zeilengrenze: verschobene Reste zaehlen
    }
    using abdruck_detail::endmischen;
    return endmischen(endmischen(endmischen(endmischen(s0) ^ s1) ^ s2) ^ s3);
}

}  // namespace plattform::gdi
