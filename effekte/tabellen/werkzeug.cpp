// smaa-tabellen ORDNER: schreibt die SMAA-Tabellen als rohe Bytes nach ORDNER.
// Die Ausgabe wird unter effekte/shader eingecheckt und dort eingebettet.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "effekte/tabellen/smaa_tabellen.h"

namespace {

bool datei_schreiben(const std::filesystem::path& pfad, const std::vector<std::uint8_t>& bytes) {
    std::ofstream datei(pfad, std::ios::binary | std::ios::trunc);
    if (!datei) return false;
    datei.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    datei.close();
    return static_cast<bool>(datei);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Aufruf: smaa-tabellen ORDNER\n";
        return 1;
    }
    const std::filesystem::path ordner = argv[1];
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } ausgaben[] = {
        {"smaa_flaeche.bin", effekte::tabellen::flaechentabelle_berechnen()},
        {"smaa_suche.bin", effekte::tabellen::suchtabelle_berechnen()},
    };
    for (const auto& ausgabe : ausgaben) {
        const std::filesystem::path pfad = ordner / ausgabe.name;
        if (!datei_schreiben(pfad, ausgabe.bytes)) {
            std::cerr << "Kann " << pfad.string() << " nicht schreiben\n";
            return 1;
        }
    }
    return 0;
}
