// Leistung der Effektkette je Bild, bei 1920x1080 und 2560x1440, fuer "alles an",
// "ohne Kantenglaettung" und "ohne Ueberstrahlen", auf dem synthetischen Bild der
// Leistungsmessung (Kacheln: ein Drittel der Punkte hat eine Kante), und "alles an" auf
// einem ruhigen Bild mit wenigen Kanten und auf dem Beispielfoto (640x360, gekachelt,
// so dicht an Einzelheiten wie ein echtes Bild dieser Groesse). Je Bild: Wandzeit (Aufzeichnen bis Ergebnis da), GPU-Zeit aus
// Zeitstempeln und die GPU-Zeit jedes Durchgangs (Zeitstempel nach jedem Zeichnen).
//
// Spalten: Time = Wandzeit je Bild (Median ueber die Wiederholungen), CPU = Zeit des
// aufzeichnenden Fadens, gpu_ms = Abstand der Zeitstempel um die Kette, <programm>_ms =
// Zeitstempelabstand je Durchgang (summiert ueber gleichnamige), prozess_cpu_ms =
// Rechenzeit aller Faeden (lavapipe rechnet auf der CPU).
//
// Aufruf: kette-benchmark [--benchmark_filter=...] [--wiederholungen=N] [--cpu_je_durchgang]
// (N Wiederholungen zu je vier Bildern statt fuenf; fuer schnelle Vergleiche 1.
// --cpu_je_durchgang: zusaetzlich <programm>_cpu_ms, die Rechenzeit aller Faeden je
// Durchgang; dafuer wird jeder Durchgang einzeln abgewartet, die Zeiten sind dann nicht
// die des gewoehnlichen Laufs. Zum Vergleichen von Programmvarianten auf belasteter Maschine.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "effekte/effekte.h"
#include "einstellungen/einstellungen.h"
#include "grafik/geraet.h"
#include "plattform/fenster.h"
#include "plattform/gpu.h"
#include "plattform/system.h"
#include "werkzeuge/vorschau/bilddatei.h"

using namespace plattform;

namespace {

constexpr int aufwaermen = 10;
constexpr int stempel_max = 40;  // mehr Durchgaenge hat kein Bild

// Das synthetische Bild: Kacheln 7x5 in drei Helligkeiten ueber einem Verlauf.
std::vector<std::uint32_t> synthetisch(int w, int h) {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t s = static_cast<std::uint32_t>(((x / 7 + y / 5) % 3) * 90 + (x * 255 / w) / 4);
            p[static_cast<std::size_t>(y) * w + x] = 0xFF000000u | s << 16 | (s / 2) << 8 | (255 - s);
        }
    return p;
}

// Das ruhige Bild: Verlaeufe, darauf einige Flaechen mit harten, auch schraegen Raendern;
// Kanten an wenigen Prozent der Punkte.
std::vector<std::uint32_t> ruhig(int w, int h) {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t s = static_cast<std::uint32_t>(60 + 120 * y / h + 40 * x / w);
            if (y > h / 2 + (x - w / 2) / 3) s = static_cast<std::uint32_t>(50 + 30 * x / w);  // Strasse
            if (x > w / 8 && x < w / 3 && y > h / 6 && y < h / 2) s = 200;                 // Haus
            if (x > w / 2 && x < w / 2 + w / 5 && y > h / 4 && y < h / 4 + h / 8) s = 230;  // Schild
            const int dx = x - 3 * w / 4, dy = y - h / 3;
            if (dx * dx + dy * dy < h * h / 64) s = 20;  // Rad
            p[static_cast<std::size_t>(y) * w + x] = 0xFF000000u | s << 16 | (s * 3 / 4) << 8 | (s / 2);
        }
    return p;
}

// Das Beispielfoto, so oft nebeneinander und untereinander, bis es das Bild fuellt.
std::vector<std::uint32_t> foto(int w, int h, std::string& fehler) {
    Rasterbild quelle;
    if (!bild_lesen(KRANICH_FOTO, quelle, fehler)) return {};
    std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[static_cast<std::size_t>(y) * w + x] =
                quelle.punkte[static_cast<std::size_t>(y % quelle.hoehe) * quelle.breite + x % quelle.breite];
    return p;
}

enum class Vorlage { kacheln, ruhig, foto };

Vorlage vorlage(const std::string& name) {
    if (name.find("ruhiges Bild") != std::string::npos) return Vorlage::ruhig;
    if (name.find("Foto") != std::string::npos) return Vorlage::foto;
    return Vorlage::kacheln;
}

Einstellungen variante(const std::string& name) {
    Einstellungen e;
    e.an = e.farbe = e.leuchten = e.smaa = 1;
    e.schaerfe = 0.35f;
    e.pruefbild = 0;
    if (name == "ohne Kantenglaettung") e.smaa = 0;
    if (name == "ohne Ueberstrahlen") e.leuchten = 0;
    return e;
}

bool cpu_je_durchgang = false;  // --cpu_je_durchgang

template <class T>
void abwarten(Grafikkontext& kontext, Abfrage* a, T& wert);

// Setzt nach jedem Durchgang einen Zeitstempel. Mit cpu_je_durchgang wartet er
// zudem jeden Durchgang ab und misst die Rechenzeit aller Faeden dafuer: auf lavapipe
// ein Mass, das andere Last auf der Maschine kaum verschiebt (die Wandzeit schon).
class Stempler : public Durchgangsbeobachter {
public:
    void durchgang_fertig(const char* programm) override {
        if (anzahl + 1 >= stempel_max) return;
        Abfrage* s = stempel[static_cast<std::size_t>(anzahl) + 1].get();
        kontext->beenden(s);
        namen[static_cast<std::size_t>(anzahl)] = programm;
        if (cpu_je_durchgang) {
            std::uint64_t t = 0;
            abwarten(*kontext, s, t);
            const std::clock_t jetzt = std::clock();
            cpu[static_cast<std::size_t>(anzahl)] = 1000.0 * static_cast<double>(jetzt - uhr) / CLOCKS_PER_SEC;
            uhr = jetzt;
        }
        ++anzahl;
    }
    Grafikkontext* kontext = nullptr;
    std::vector<Ref<Abfrage>> stempel;
    std::vector<const char*> namen = std::vector<const char*>(stempel_max, "");
    std::vector<double> cpu = std::vector<double>(stempel_max, 0.0);
    std::clock_t uhr = 0;
    int anzahl = 0;
};

struct Kette {
    Effekte effekte;
    Zwischenbild ziel;
    Stempler stempler;
    Ref<Abfrage> unterbrechung;
};

struct Umgebung {
    Geraet geraet;
    std::string fehler;
    bool bereit = false;
    std::map<std::tuple<int, int, Vorlage>, std::unique_ptr<Kette>> ketten;
};

Umgebung& umgebung() {
    static Umgebung u = [] {
        Umgebung x;
        x.bereit = x.geraet.anlegen(monitor_am_punkt(Punkt{0, 0}, monitor_sonst_haupt), x.fehler);
        return x;
    }();
    return u;
}

Kette* kette_fuer(int w, int h, Vorlage v, std::string& fehler) {
    Umgebung& u = umgebung();
    if (!u.bereit) {
        fehler = "Geraet: " + u.fehler;
        return nullptr;
    }
    auto& platz = u.ketten[{w, h, v}];
    if (platz) return platz.get();
    auto k = std::make_unique<Kette>();
    if (!k->effekte.starten(u.geraet.geraet.get(), fehler) || !k->effekte.einrichten(w, h, fehler) ||
        !k->effekte.zwischenbild_anlegen(k->ziel, w, h, format_b8g8r8a8_unorm, fehler))
        return nullptr;
    const std::vector<std::uint32_t> bild =
        v == Vorlage::ruhig ? ruhig(w, h) : (v == Vorlage::foto ? foto(w, h, fehler) : synthetisch(w, h));
    if (bild.empty()) return nullptr;
    u.geraet.kontext->unterressource_schreiben(k->effekte.eingang.textur.get(), 0, nullptr, bild.data(),
                                               static_cast<std::uint32_t>(w) * 4, 0);
    k->stempler.kontext = u.geraet.kontext.get();
    k->stempler.stempel.resize(stempel_max);
    for (auto& s : k->stempler.stempel)
        if (!gelungen(u.geraet.geraet->abfrage_anlegen(abfrage_zeitstempel, s))) {
            fehler = "Zeitstempel nicht anlegbar";
            return nullptr;
        }
    if (!gelungen(u.geraet.geraet->abfrage_anlegen(abfrage_zeitstempel_unterbrechung, k->unterbrechung))) {
        fehler = "Unterbrechungsabfrage nicht anlegbar";
        return nullptr;
    }
    platz = std::move(k);
    return platz.get();
}

// Wartet mit kurzem Schlaf, damit der eigene Faden die Rechenfaeden der Grafikkarte
// (lavapipe rechnet auf denselben Kernen) nicht bremst.
template <class T>
void abwarten(Grafikkontext& kontext, Abfrage* a, T& wert) {
    while (kontext.daten_holen(a, &wert, sizeof wert, 0) == abfrage_nicht_fertig) schlafen(1);
}

void kette_messen(benchmark::State& state, int w, int h, const std::string& name) {
    std::string fehler;
    Kette* k = kette_fuer(w, h, vorlage(name), fehler);
    if (!k) {
        state.SkipWithError(fehler.c_str());
        return;
    }
    Grafikkontext& kontext = *umgebung().geraet.kontext;
    const Einstellungen e = variante(name);
    int bild = 0;
    for (int i = 0; i < aufwaermen; ++i) k->effekte.rechnen(k->ziel.ziel.get(), e, 0.016 * bild++, 0.016);
    // Erst messen, wenn das Aufwaermen auf der GPU durch ist.
    std::uint64_t t0 = 0;
    kontext.beenden(k->stempler.stempel[0].get());
    abwarten(kontext, k->stempler.stempel[0].get(), t0);

    double gpu_summe = 0.0, prozess_summe = 0.0;
    std::map<std::string, double> je_durchgang;
    for (auto _ : state) {
        const auto anfang = std::chrono::steady_clock::now();
        const std::clock_t prozess_anfang = std::clock();
        kontext.beginnen(k->unterbrechung.get());
        kontext.beenden(k->stempler.stempel[0].get());
        if (cpu_je_durchgang) {
            std::uint64_t t = 0;
            abwarten(kontext, k->stempler.stempel[0].get(), t);
            k->stempler.uhr = std::clock();
        }
        k->stempler.anzahl = 0;
        k->effekte.beobachter = &k->stempler;
        k->effekte.rechnen(k->ziel.ziel.get(), e, 0.016 * bild++, 0.016);
        k->effekte.beobachter = nullptr;
        kontext.beenden(k->unterbrechung.get());

        Zeitstempelunterbrechung u;
        abwarten(kontext, k->unterbrechung.get(), u);
        std::vector<std::uint64_t> zeit(static_cast<std::size_t>(k->stempler.anzahl) + 1);
        abwarten(kontext, k->stempler.stempel[static_cast<std::size_t>(k->stempler.anzahl)].get(), zeit.back());
        const auto ende = std::chrono::steady_clock::now();
        prozess_summe += 1000.0 * static_cast<double>(std::clock() - prozess_anfang) / CLOCKS_PER_SEC;
        for (int i = 0; i < k->stempler.anzahl; ++i)
            abwarten(kontext, k->stempler.stempel[static_cast<std::size_t>(i)].get(), zeit[static_cast<std::size_t>(i)]);

        state.SetIterationTime(std::chrono::duration<double>(ende - anfang).count());
        if (u.unterbrochen || u.frequenz == 0) {
            state.SkipWithError("Zeitstempel unterbrochen");
            break;
        }
        const double ms = 1000.0 / static_cast<double>(u.frequenz);
        gpu_summe += static_cast<double>(zeit.back() - zeit.front()) * ms;
        for (int i = 0; i < k->stempler.anzahl; ++i) {
            const std::string programm = k->stempler.namen[static_cast<std::size_t>(i)];
            je_durchgang[programm + "_ms"] +=
                static_cast<double>(zeit[static_cast<std::size_t>(i) + 1] - zeit[static_cast<std::size_t>(i)]) * ms;
            if (cpu_je_durchgang) je_durchgang[programm + "_cpu_ms"] += k->stempler.cpu[static_cast<std::size_t>(i)];
        }
    }
    state.counters["gpu_ms"] = benchmark::Counter(gpu_summe, benchmark::Counter::kAvgIterations);
    // Rechenzeit aller Faeden des Prozesses (bei lavapipe: auch die Rasterfaeden).
    state.counters["prozess_cpu_ms"] = benchmark::Counter(prozess_summe, benchmark::Counter::kAvgIterations);
    for (const auto& [programm, summe] : je_durchgang)
        state.counters[programm] = benchmark::Counter(summe, benchmark::Counter::kAvgIterations);
    state.SetLabel(umgebung().geraet.name);
}

}  // namespace

int main(int anzahl, char** argumente) {
    // Eigene Schalter vor denen der Bibliothek herausnehmen.
    int wiederholungen = 5;
    int rest = 1;
    for (int i = 1; i < anzahl; ++i) {
        const char* schalter = "--wiederholungen=";
        if (std::strncmp(argumente[i], schalter, std::strlen(schalter)) == 0)
            wiederholungen = std::max(1, std::atoi(argumente[i] + std::strlen(schalter)));
        else if (std::strcmp(argumente[i], "--cpu_je_durchgang") == 0)
            cpu_je_durchgang = true;
        else
            argumente[rest++] = argumente[i];
    }
    anzahl = rest;
    benchmark::Initialize(&anzahl, argumente);
    const std::pair<int, int> groessen[] = {{1920, 1080}, {2560, 1440}};
    const char* varianten[] = {"alles an", "ohne Kantenglaettung", "ohne Ueberstrahlen", "alles an, ruhiges Bild",
                               "alles an, Foto"};
    for (const auto& [w, h] : groessen)
        for (const char* v : varianten) {
            const std::string name = "Kette/" + std::to_string(w) + "x" + std::to_string(h) + "/" + v;
            benchmark::RegisterBenchmark(name.c_str(), kette_messen, w, h, std::string(v))
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(4)
                ->Repetitions(wiederholungen)
                ->ReportAggregatesOnly(true);
        }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
