// Das Urteil der Probe der Aufnahme ueber GDI auf Fensterbilder (ob ein Compositor das Spiel unter
// der Ueberlagerung lesbar haelt), aus Folgen von Lesungen. Laeuft auch ohne Wine.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plattform/windows/gdiaufnahme/durchsichtsurteil.h"

using namespace plattform::gdi;

namespace {

constexpr std::uint32_t spiel = 0x3C78C8u, schwarz = 0, m0 = markenfarben[0], m1 = markenfarben[1];

// Eine Lesung: Farbe der Marke, was GDI am Fenster las (nicht_lesbar: nichts), was der Schirm zeigte.
constexpr std::int64_t nicht_lesbar = -1;
Markenlesung l(int farbe, std::int64_t fenster, std::int64_t schirm) {
    Markenlesung x;
    x.farbe = farbe;
    x.fenster_gelesen = fenster >= 0;
    x.fenster = fenster >= 0 ? static_cast<std::uint32_t>(fenster) : 0;
    x.schirm_gelesen = schirm >= 0;
    x.schirm = schirm >= 0 ? static_cast<std::uint32_t>(schirm) : 0;
    return x;
}

const char* name(Durchsicht d) {
    switch (d) {
    case Durchsicht::gehalten: return "gehalten";
    case Durchsicht::verdeckt_gelesen: return "verdeckt_gelesen";
    default: return "unbestimmt";
    }
}

TEST(Durchsicht, NurDieMarkeIstBeweis) {
    struct Fall {
        const char* was;
        std::vector<Markenlesung> lesungen;
        Durchsicht urteil;
    };
    constexpr int aus = ohne_marke;
    const Fall faelle[] = {
        {"nichts gelesen", {}, Durchsicht::unbestimmt},
        // Mit Compositor: der Schirm zeigt die Marke, das Fenster das Spiel.
        {"Compositor", {l(aus, spiel, spiel), l(0, spiel, spiel), l(0, spiel, m0)}, Durchsicht::gehalten},
        {"Marke nie auf dem Schirm", {l(aus, spiel, spiel), l(0, spiel, spiel), l(0, spiel, spiel)},
         Durchsicht::unbestimmt},
        {"Schirm nicht lesbar", {l(aus, spiel, spiel), l(0, spiel, nicht_lesbar)}, Durchsicht::unbestimmt},
        {"schwarzes Spiel mit Compositor", {l(aus, schwarz, schwarz), l(0, schwarz, m0), l(0, schwarz, m0)},
         Durchsicht::unbestimmt},
        {"schwarzer Start, dann das Spiel", {l(aus, schwarz, schwarz), l(0, schwarz, m0), l(0, spiel, m0)},
         Durchsicht::gehalten},
        // Ohne Compositor liest GDI am Fenster, was auf dem Schirm darueber liegt: die Marke ...
        {"ohne Compositor, Markenfarben", {l(aus, spiel, spiel), l(0, m0, m0), l(aus, spiel, spiel), l(1, m1, m1)},
         Durchsicht::verdeckt_gelesen},
        {"ohne Compositor, Schirm nicht lesbar", {l(aus, spiel, nicht_lesbar), l(0, m0, nicht_lesbar),
                                                  l(aus, spiel, nicht_lesbar), l(1, m1, nicht_lesbar)},
         Durchsicht::verdeckt_gelesen},
        // ... oder schwarz, solange sie darueber liegt, und das Spiel, sobald sie fort ist.
        {"ohne Compositor, schwarz im Takt der Marke",
         {l(aus, spiel, spiel), l(0, spiel, spiel), l(0, schwarz, m0), l(aus, schwarz, spiel), l(aus, spiel, spiel),
          l(1, schwarz, m1)},
         Durchsicht::verdeckt_gelesen},
        {"einmal schwarz: das Spiel laedt", {l(aus, spiel, spiel), l(0, schwarz, m0), l(aus, schwarz, schwarz)},
         Durchsicht::unbestimmt},
        {"schwarz, dann hell, dann nicht mehr schwarz",
         {l(aus, spiel, spiel), l(0, schwarz, m0), l(aus, spiel, spiel), l(1, spiel, spiel), l(1, spiel, spiel)},
         Durchsicht::unbestimmt},
        {"schwarz ohne die Marke auf dem Schirm",
         {l(aus, spiel, spiel), l(0, schwarz, spiel), l(aus, spiel, spiel), l(1, schwarz, spiel)},
         Durchsicht::unbestimmt},
        {"schwarz ohne Spiel davor", {l(aus, schwarz, schwarz), l(0, schwarz, m0), l(aus, schwarz, schwarz),
                                      l(1, schwarz, m1)},
         Durchsicht::unbestimmt},
        {"nur die erste Farbe", {l(aus, spiel, spiel), l(0, m0, m0), l(aus, m0, m0)}, Durchsicht::unbestimmt},
        {"das Spiel zeigt die erste Farbe", {l(aus, m0, m0), l(0, m0, m0), l(aus, m0, m0), l(1, m0, m1)},
         Durchsicht::unbestimmt},
        {"die Farben vertauscht", {l(0, m1, m0), l(aus, spiel, spiel), l(1, m0, m1)}, Durchsicht::unbestimmt},
        {"Widerspruch", {l(aus, spiel, spiel), l(0, spiel, m0), l(0, m0, m0), l(aus, spiel, spiel), l(1, m1, m1)},
         Durchsicht::unbestimmt},
        {"Fenster nicht lesbar", {l(aus, nicht_lesbar, spiel), l(0, nicht_lesbar, m0), l(aus, nicht_lesbar, spiel),
                                  l(1, nicht_lesbar, m1)},
         Durchsicht::unbestimmt},
        {"Rest der anderen Farbe unter der Marke", {l(1, m0, m1)}, Durchsicht::unbestimmt},
        // Rootless XWayland: der Schirm liest sich ueberall schwarz, das Fenster als Spiel.
        {"XWayland", {l(aus, spiel, schwarz), l(0, spiel, schwarz), l(0, spiel, schwarz)}, Durchsicht::gehalten},
        {"XWayland, einmal mit der Marke ist zu wenig", {l(aus, spiel, schwarz), l(0, spiel, schwarz)},
         Durchsicht::unbestimmt},
        {"XWayland, nie ohne Marke gelesen", {l(0, spiel, schwarz), l(0, spiel, schwarz), l(1, spiel, schwarz)},
         Durchsicht::unbestimmt},
        {"XWayland, schwarzer Start", {l(aus, schwarz, schwarz), l(0, schwarz, schwarz), l(0, schwarz, schwarz)},
         Durchsicht::unbestimmt},
        {"XWayland, schwarzer Start, dann das Spiel",
         {l(aus, schwarz, schwarz), l(0, schwarz, schwarz), l(aus, spiel, schwarz), l(1, spiel, schwarz),
          l(1, spiel, schwarz)},
         Durchsicht::gehalten},
        // Zeigt der Schirm einmal etwas, hat er ein Bild: dann gilt nur die Marke auf ihm.
        {"Schirm einmal hell", {l(aus, spiel, spiel), l(0, spiel, schwarz), l(0, spiel, schwarz)},
         Durchsicht::unbestimmt},
        {"Schirm zeigt die Marke nicht, sonst schwarz",
         {l(aus, spiel, schwarz), l(0, spiel, schwarz), l(0, spiel, schwarz), l(1, spiel, m0)},
         Durchsicht::unbestimmt},
        {"Schirm schwarz, Fenster liest die Marke",
         {l(aus, spiel, schwarz), l(0, m0, schwarz), l(0, spiel, schwarz), l(1, spiel, schwarz)},
         Durchsicht::unbestimmt},
        {"Schirm schwarz und nicht lesbar", {l(aus, spiel, schwarz), l(0, spiel, nicht_lesbar), l(0, spiel, schwarz),
                                             l(1, spiel, schwarz)},
         Durchsicht::unbestimmt},
        {"unbekannte Farbe", {l(2, spiel, m0)}, Durchsicht::unbestimmt},
    };
    for (const Fall& f : faelle)
        EXPECT_STREQ(name(durchsicht_urteilen(f.lesungen)), name(f.urteil)) << f.was;
}

}  // namespace
