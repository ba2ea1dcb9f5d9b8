// Der ganze Selbsttest als Programm auf dem Ersatz.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/grundlagen/kindlauf.h"
#include "tests/selbsttest/ausgabe_pruefen.h"

TEST(SelbsttestProgramm, AllesBestandenMitVierBildern) {
    namespace fs = std::filesystem;
    const std::string ordner = frischer_ordner("selbsttest-programm");
    const std::string bilder = ordner + "/bilder";
    fs::create_directories(bilder);
    const auto e = programm_starten(KRANICH_PROGRAMM, {"--selbsttest"},
                                    {"XDG_RUNTIME_DIR=" + ordner, "BILD_BILDER=" + bilder, "TMPDIR=" + ordner});
    selbsttest_ausgabe_pruefen(e.code, e.zeilen(), bilder);
    // Die Einstellungsdatei des Tests ist wieder weg.
    EXPECT_FALSE(fs::exists(ordner + "/kranich-bild-probe.ini"));
}
