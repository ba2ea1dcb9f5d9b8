// Die Steigung, die der lange Lauf je Stunde meldet: ein Leck ist eine Steigung, ein einzelner
// Ausreisser oder ein gleichbleibender Wert keine.
#include <gtest/gtest.h>

#include <vector>

#include "tests/dauerlauf/steigung.h"

TEST(Steigung, AusgleichsgeradeDurchDieMesspunkte) {
    const struct {
        const char* name;
        std::vector<double> x, y;
        double erwartet;
    } faelle[] = {
        {"gleichbleibend", {0.1, 0.2, 0.3, 0.4}, {500, 500, 500, 500}, 0.0},
        {"gerade Linie", {0.0, 0.5, 1.0}, {100, 150, 200}, 100.0},
        {"fallend", {1, 2, 3}, {9, 6, 3}, -3.0},
        // Ein Ausreisser in der Mitte hebt den Mittelwert, nicht die Steigung.
        {"Ausreisser in der Mitte", {1, 2, 3, 4, 5}, {10, 10, 40, 10, 10}, 0.0},
        // Schwankend um eine Gerade: die kleinsten Quadrate treffen ihre Steigung.
        {"um eine Gerade", {0, 1, 2, 3}, {1, 2.5, 4.5, 7}, 2.0},
        {"ein Punkt", {1}, {7}, 0.0},
        {"kein Punkt", {}, {}, 0.0},
        {"alle zur selben Zeit", {2, 2, 2}, {1, 5, 9}, 0.0},
    };
    for (const auto& f : faelle) EXPECT_NEAR(steigung(f.x, f.y), f.erwartet, 1e-9) << f.name;
}
