// Kosten eines Durchgangs der Schleife auf dem Ersatz: ein Leerlauf (kein Bild, nichts neu zu
// legen) und ein Durchgang mit neuem 1920x1080-Bild (Aufnahme kopieren, Kette, Zeigen) neben
// der Kette allein auf demselben Geraet, waehrend dieselbe Aufnahme laeuft. *_cpu_ms ist die
// Rechenzeit aller Faeden (lavapipe rechnet auf der CPU); sie schwankt mit anderer Last weniger
// als die Wandzeit, enthaelt aber das Vergleichen der Ersatz-Aufnahme, die alle 4 ms das ganze
// Fensterbild ansieht (hintergrund_1080 zeigt, wie viel das in Ruhe ist).
//
// Aufruf: ablauf-benchmark [--benchmark_filter=...]
// Befehlszaehlung des Leerlaufs mit callgrind (ohne das Warten selbst, Warten 0 ms):
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*leerer_durchgang*'
//       bau/linux/ablauf-benchmark --benchmark_filter=leerlauf --benchmark_min_time=0.2
//   callgrind_annotate --inclusive=yes callgrind.out.* | grep -E 'Ablauf::schritt|nachricht_abwarten'
// (inklusive Befehle von schritt minus die von nachricht_abwarten, geteilt durch die Iterationen,
// die der Benchmark selbst nennt).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ablauf/ablauf.h"
#include "plattform/ersatz/aufnahme/stand.h"
#include "plattform/fenster.h"
#include "plattform/fenster_malen.h"
#include "plattform/system.h"
#include "protokoll/fehlertext.h"
#include "selbsttest/probebild.h"

using namespace plattform;

namespace {

std::uint32_t markierung = 0;

// Das Probebild und unten links eine Markierung, die jedes Neumalen aendert: die Aufnahme
// liefert nur geaenderte Bilder.
std::intptr_t omsi_funktion(Fenstergriff f, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    if (n != nachricht::malen) return probebild_fensterfunktion(f, n, w, l);
    Ref<Zeichenflaeche> dc;
    if (!gelungen(malen_beginnen(f, dc))) return 0;
    Rechteck k;
    klientrechteck(f, k);
    Ref<Speicherbild> bild;
    if (k.breite() > 0 && k.hoehe() > 0 && gelungen(speicherbild_anlegen(*dc, k.breite(), k.hoehe(), bild))) {
        probebild_malen(*bild, k.breite(), k.hoehe());
        bild->rechteck_fuellen({0, k.hoehe() - 4, 4, k.hoehe()}, farbe(static_cast<std::uint8_t>(markierung * 37), 0, 0));
        dc->uebertragen(0, 0, k.breite(), k.hoehe(), *bild, 0, 0, blt_kopieren);
    }
    return 0;
}

struct Lauf {
    Ablauf a;
    Fenstergriff omsi = 0;
    std::string fehler;
};

// Ein laufender Ablauf auf einem randlosen Fenster mit diesem Klientbereich, das erste Bild gezeigt.
std::unique_ptr<Lauf> lauf_starten(const Rechteck& klient, const Einstellungen& e) {
    auto l = std::make_unique<Lauf>();
    klasse_anmelden({u"KranichBenchOmsi", omsi_funktion, 0, true});
    Fensteranlage f;
    f.klasse = u"KranichBenchOmsi";
    f.stil = stil::aufklapp | stil::sichtbar;
    f.x = klient.links;
    f.y = klient.oben;
    f.breite = klient.breite();
    f.hoehe = klient.hoehe();
    fenster_anlegen(f, l->omsi);
    if (!l->omsi) {
        l->fehler = "kein Fenster";
        return l;
    }
    fenster_auffrischen(l->omsi);
    if (!l->a.starten(l->omsi, e)) {
        l->fehler = l->a.fehler;
        return l;
    }
    const double ende = sekunden() + 30;
    while (!(l->a.gezeigt && fenster_sichtbar(l->a.ueberlagerung.fenster)) && sekunden() < ende)
        if (!l->a.schritt(8)) break;
    if (!l->a.gezeigt) l->fehler = "kein Bild gezeigt: " + l->a.ende;
    return l;
}

// Malt neu und wartet, bis die Aufnahme das geaenderte Bild geliefert hat.
void neues_bild(Lauf& l) {
    const int vorher = ersatz::aufnahmestand().bilder_geliefert;
    ++markierung;
    neu_malen_lassen(l.omsi, false);
    fenster_auffrischen(l.omsi);
    const double ende = sekunden() + 5;
    while (ersatz::aufnahmestand().bilder_geliefert == vorher && sekunden() < ende) schlafen(1);
}

// Eigene Funktion, damit callgrind genau die gemessenen Durchgaenge zaehlt (nicht die beim Start).
[[gnu::noinline]] bool leerer_durchgang(Ablauf& a) { return a.schritt(0); }

void leerlauf(benchmark::State& state) {
    Einstellungen e;
    e.an = 1;
    e.pruefbild = 1;
    static std::unique_ptr<Lauf> l = lauf_starten({100, 100, 420, 300}, e);
    if (!l->fehler.empty()) {
        state.SkipWithError(l->fehler.c_str());
        return;
    }
    // Ruhe einkehren lassen: kein Bild mehr unterwegs, die Lage stimmt.
    for (int i = 0; i < 20; ++i) l->a.schritt(8);
    const std::uint32_t bilder = l->a.bilder_gezeigt;
    const std::int32_t lage = l->a.zeitraum.verschoben + l->a.zeitraum.reihenfolge + l->a.zeitraum.gezeigt;
    for (auto _ : state) benchmark::DoNotOptimize(leerer_durchgang(l->a));
    state.counters["bilder"] = l->a.bilder_gezeigt - bilder;
    state.counters["lageaenderungen"] =
        l->a.zeitraum.verschoben + l->a.zeitraum.reihenfolge + l->a.zeitraum.gezeigt - lage;
}
BENCHMARK(leerlauf);

Lauf* lauf_1080(benchmark::State& state) {
    Einstellungen e;
    e.an = 1;  // alles an, wie ausgeliefert
    static std::unique_ptr<Lauf> l = lauf_starten({0, 0, 1920, 1080}, e);
    if (!l->fehler.empty()) {
        state.SkipWithError(l->fehler.c_str());
        return nullptr;
    }
    return l.get();
}

// Ein Durchgang mit neuem Bild und die Kette allein, abwechselnd im selben Lauf: so trifft
// andere Last auf der Maschine beide gleich. Die Zeit des Benchmarks ist die des Durchgangs.
void durchgang_gegen_kette_1080(benchmark::State& state) {
    Lauf* l = lauf_1080(state);
    if (!l) return;
    Ablauf& a = l->a;
    Ref<Abfrage> fertig;
    if (!gelungen(a.geraet.geraet->abfrage_anlegen(abfrage_zeitstempel, fertig))) {
        state.SkipWithError("Zeitstempel nicht anlegbar");
        return;
    }
    auto kette_allein = [&] {
        a.effekte.rechnen(a.ueberlagerung.ziel.get(), a.einstellungen, sekunden(), 0.016);
        a.geraet.kontext->beenden(fertig.get());
        std::uint64_t t = 0;
        while (a.geraet.kontext->daten_holen(fertig.get(), &t, sizeof t, 0) == abfrage_nicht_fertig) schlafen(1);
    };
    for (int i = 0; i < 2; ++i) {
        neues_bild(*l);
        a.schritt(0);
        kette_allein();
    }
    const std::uint32_t bilder = a.bilder_gezeigt;
    double durchgang_s = 0, kette_s = 0, durchgang_cpu = 0, kette_cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        neues_bild(*l);
        state.ResumeTiming();
        double t0 = sekunden();
        std::clock_t c0 = std::clock();
        // Die Ersatz-Bildkette liest beim Zeigen den Rueckpuffer zurueck und wartet dafuer auf die GPU.
        a.schritt(0);
        durchgang_s += sekunden() - t0;
        durchgang_cpu += static_cast<double>(std::clock() - c0);
        state.PauseTiming();
        t0 = sekunden();
        c0 = std::clock();
        kette_allein();
        kette_s += sekunden() - t0;
        kette_cpu += static_cast<double>(std::clock() - c0);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["durchgang_ms"] = 1000.0 * durchgang_s / n;
    state.counters["kette_ms"] = 1000.0 * kette_s / n;
    state.counters["mehr_prozent"] = 100.0 * (durchgang_s / kette_s - 1.0);
    state.counters["durchgang_cpu_ms"] = 1000.0 * durchgang_cpu / CLOCKS_PER_SEC / n;
    state.counters["kette_cpu_ms"] = 1000.0 * kette_cpu / CLOCKS_PER_SEC / n;
    if (a.bilder_gezeigt - bilder != state.iterations()) state.SkipWithError("nicht jeder Durchgang zeigte ein Bild");
}

// Das Kleinste der Wiederholungen neben dem Median: auf einer Maschine, die andere mitbenutzen,
// liegt es am naechsten an dem, was der Durchgang selbst kostet.
double kleinstes(const std::vector<double>& werte) { return *std::min_element(werte.begin(), werte.end()); }

BENCHMARK(durchgang_gegen_kette_1080)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(5)
    ->ComputeStatistics("min", kleinstes)
    ->ReportAggregatesOnly();

// Was die laufende Ersatz-Aufnahme im Hintergrund kostet (Rechenzeit je 100 ms Ruhe): zum
// Einordnen von prozess_cpu_ms der beiden Messungen oben.
void hintergrund_1080(benchmark::State& state) {
    if (!lauf_1080(state)) return;
    double prozess_ms = 0;
    for (auto _ : state) {
        const std::clock_t anfang = std::clock();
        schlafen(100);
        prozess_ms += 1000.0 * static_cast<double>(std::clock() - anfang) / CLOCKS_PER_SEC;
    }
    state.counters["prozess_cpu_ms"] = prozess_ms / static_cast<double>(state.iterations());
}
BENCHMARK(hintergrund_1080)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
