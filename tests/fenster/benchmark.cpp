// Was der Ersatz-Desktop je Bild kostet: das Probebild malen, den Schirm abgreifen, ein
// praesentiertes Bild uebernehmen. Der Selbsttest tut das auf dem Ersatz viele Male.
#include <benchmark/benchmark.h>

#include <vector>

#include "plattform/ersatz/desktop/bedienung.h"
#include "plattform/ersatz/praesentation.h"
#include "plattform/fenster_malen.h"
#include "selbsttest/probebild.h"
#include "tests/plattform/grab.h"

using namespace plattform;

namespace {

Fenstergriff probefenster(std::int32_t b, std::int32_t h) {
    klasse_anmelden({u"KranichBenchmark", probebild_fensterfunktion, 0, true});
    Rechteck r{0, 0, b, h};
    aussenrechteck_berechnen(r, stil::ueberlappt, 0);
    Fensteranlage a;
    a.klasse = u"KranichBenchmark";
    a.stil = stil::ueberlappt;
    a.x = 120 + r.links;
    a.y = 120 + r.oben;
    a.breite = r.breite();
    a.hoehe = r.hoehe();
    Fenstergriff f = 0;
    fenster_anlegen(a, f);
    fenster_zeigen(f, zeigen::ohne_aktivieren);
    return f;
}

void probebild_malen_bm(benchmark::State& s) {
    Ref<Zeichenflaeche> schirm;
    schirm_holen(schirm);
    Ref<Speicherbild> bild;
    speicherbild_anlegen(*schirm, 800, 450, bild);
    for (auto _ : s) benchmark::DoNotOptimize(probebild_malen(*bild, 800, 450));
}
BENCHMARK(probebild_malen_bm)->Unit(benchmark::kMillisecond);

void fenster_neu_malen_bm(benchmark::State& s) {
    ersatz::desktop_zuruecksetzen();
    const Fenstergriff f = probefenster(800, 450);
    for (auto _ : s) {
        neu_malen_lassen(f, false);
        fenster_auffrischen(f);
    }
    fenster_zerstoeren(f);
}
BENCHMARK(fenster_neu_malen_bm)->Unit(benchmark::kMillisecond);

void klientbereich_greifen_bm(benchmark::State& s) {
    ersatz::desktop_zuruecksetzen();
    const Fenstergriff f = probefenster(800, 450);
    fenster_auffrischen(f);
    hilfe::Schirmbild bild;
    for (auto _ : s) benchmark::DoNotOptimize(hilfe::klient_greifen(f, bild));
    fenster_zerstoeren(f);
}
BENCHMARK(klientbereich_greifen_bm)->Unit(benchmark::kMillisecond);

void praesentieren_bm(benchmark::State& s) {
    ersatz::desktop_zuruecksetzen();
    const Fenstergriff f = probefenster(1920, 1080);
    std::vector<std::uint8_t> bgra(1920 * 1080 * 4, 128);
    for (auto _ : s) ersatz::praesentation_melden(f, 1920, 1080, bgra.data(), 1920 * 4);
    fenster_zerstoeren(f);
}
BENCHMARK(praesentieren_bm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
