// Jedes Bild der Kette bleibt Byte fuer Byte, wie es war: die Faelle des Kettenabdrucks
// und die Vorschau des Beispielfotos gegen die gespeicherten Fingerabdruecke
// (tests/effekte/abdruecke.txt). Schlaegt er fehl, hat eine Aenderung ein Bild veraendert;
// war das gewollt (oder kam ein anderes lavapipe), vergleicht man die Bilder und schreibt
// die Tabelle mit "kette-abdruck --fingerabdruecke" und der Zeile der Vorschau neu.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/effekte/abdruckfaelle.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> gespeicherte() {
    std::map<std::string, std::string> tabelle;
    std::ifstream datei(KRANICH_ABDRUECKE);
    std::string fall, wert;
    while (datei >> fall >> wert) tabelle[fall] = wert;
    return tabelle;
}

std::string hex(std::uint64_t wert) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, wert);
    return text;
}

TEST(Kettenabdruck, JederFallWieGespeichert) {
    const auto tabelle = gespeicherte();
    ASSERT_FALSE(tabelle.empty()) << KRANICH_ABDRUECKE << " fehlt";
    Kettenlauf lauf;
    std::string fehler;
    ASSERT_TRUE(lauf.starten(fehler)) << fehler;
    std::vector<std::string> gesehen;
    ASSERT_TRUE(abdruecke_rechnen(lauf, fehler,
                                  [&](const Abdruckbild&, const std::string& fall, const Punkte&,
                                      const std::vector<std::uint8_t>& bytes) {
                                      gesehen.push_back(fall);
                                      const auto gespeichert = tabelle.find(fall);
                                      EXPECT_NE(gespeichert, tabelle.end()) << fall << " nicht gespeichert";
                                      if (gespeichert != tabelle.end()) {
                                          EXPECT_EQ(gespeichert->second, hex(fingerabdruck(bytes.data(), bytes.size())))
                                              << fall << ": Ergebnis, Kanten oder Gewichte veraendert";
                                      }
                                      return true;
                                  }))
        << fehler;
    // Kein gespeicherter Fall faellt stillschweigend weg.
    for (const auto& [fall, wert] : tabelle) {
        if (fall.rfind("vorschau_", 0) != 0) {
            EXPECT_NE(std::find(gesehen.begin(), gesehen.end(), fall), gesehen.end()) << fall << " nicht gerechnet";
        }
    }
}

// Das Beispielfoto mit den Vorgaben (alles an) durch das Vorschauwerkzeug, drei Bilder.
TEST(Kettenabdruck, VorschauDesFotosWieGespeichert) {
    const auto tabelle = gespeicherte();
    const auto gespeichert = tabelle.find("vorschau_foto");
    ASSERT_NE(gespeichert, tabelle.end());
    const fs::path aus = fs::temp_directory_path() / ("kranich-abdruck-" + std::to_string(::getpid()) + ".bmp");
    const std::string befehl = std::string(KRANICH_VORSCHAU) + " " + KRANICH_FOTO + " " + aus.string() +
                               " --bilder 3 >/dev/null 2>&1";
    const int status = std::system(befehl.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << befehl;
    std::ifstream datei(aus, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(datei)), std::istreambuf_iterator<char>());
    fs::remove(aus);
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(gespeichert->second, hex(fingerabdruck(bytes.data(), bytes.size())));
}

}  // namespace
