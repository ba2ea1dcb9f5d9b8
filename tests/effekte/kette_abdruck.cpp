// Abdruck der Effektkette fuer den Vergleich vor und nach einer Umstellung der
// Programme und zwischen den Plattformen: rechnet einige verschiedene Bilder (Kacheln wie
// in der Leistungsmessung, schraege Kanten, Rauschen) mit allem an und jeder
// Tonabbildung, mit jedem Effekt allein, alles aus und als Pruefbild durch die Kette und
// schreibt je Fall die Bytes des Ergebnisses, der SMAA-Kanten und der SMAA-Gewichte
// in eine Datei unter dem angegebenen Ordner, dazu je Bild die Eingabe (.ein). Zwei
// Abdrucke derselben Plattform vergleicht man mit cmp; die Bytes haengen vom Rasterer ab
// und taugen nicht als feste Erwartung (den Vergleich der Plattformen macht
// tests/kettenvergleich).
//
// Aufruf: kette-abdruck <ordner>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/effekte/kettenlauf.h"

namespace {

Punkte kacheln(int w, int h) {
    Punkte p(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t s = static_cast<std::uint32_t>(((x / 7 + y / 5) % 3) * 90 + (x * 255 / w) / 4);
            p[static_cast<std::size_t>(y) * w + x] = 0xFF000000u | s << 16 | (s / 2) << 8 | (255 - s);
        }
    return p;
}

// Harte schraege Kanten in mehreren Steigungen (auch 45 Grad), ein Kreis und helle Flecken (Ueberstrahlen).
Punkte schraeg(int w, int h) {
    Punkte p(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v = 40;
            if (y > 0.37 * x + 10) v = 200;
            if (x - y > 150 && x - y < 190) v = 90;        // 45 Grad: diagonale Suche
            if (2 * y - x > 100 && 2 * y - x < 130) v = 160;
            if (x > 2.6 * y + 60) v = 120;
            if (y < h / 2 && x + y > w / 2 + 40) v = 250;
            const double dx = x - 0.7 * w, dy = y - 0.65 * h;
            if (dx * dx + dy * dy < 0.04 * w * w) v = 10;
            if ((x / 16 + y / 16) % 7 == 0 && x > w / 3) v = 255;
            p[static_cast<std::size_t>(y) * w + x] = grau(v) & (0xFFFFFF00u | static_cast<std::uint32_t>(255 - v / 3));
        }
    return p;
}

Punkte rauschen(int w, int h) {
    Punkte p(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::uint32_t zustand = 987654321u;
    for (auto& x : p) {
        zustand = zustand * 1664525u + 1013904223u;
        x = 0xFF000000u | (zustand >> 8 & 0xFFFFFFu);
    }
    return p;
}

bool schreiben(const std::string& datei, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(datei.c_str(), "wb");
    if (!f) return false;
    const bool gut = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && gut;
}

}  // namespace

int main(int anzahl, char** argumente) {
    if (anzahl != 2) {
        std::fprintf(stderr, "Aufruf: kette-abdruck <ordner>\n");
        return 2;
    }
    const std::string ordner = argumente[1];
    Kettenlauf lauf;
    std::string fehler;
    if (!lauf.starten(fehler)) {
        std::fprintf(stderr, "Kette startet nicht: %s\n", fehler.c_str());
        return 1;
    }
    struct Fall {
        const char* name;
        int w, h;
        Punkte (*bild)(int, int);
        float schaerfe;
    } const faelle[] = {
        {"kacheln", 480, 270, kacheln, 0.35f},
        {"schraeg", 320, 240, schraeg, 0.35f},
        {"rauschen", 200, 150, rauschen, 0.35f},
        // ungerade Groessen (halbe Groesse rundet ab) und ohne Schaerfen, damit das Zittern
        // des Zusammenfuehrens unverdeckt im Ergebnis steht
        {"schraeg_ungerade", 321, 239, schraeg, 0.0f},
        {"rauschen_ungerade", 201, 149, rauschen, 0.0f},
    };
    // Je Bild: alles an mit jeder Tonabbildung (-1: ohne Farbe und Belichtung), jeder Effekt
    // allein, alles aus und das Pruefbild.
    struct Variante {
        std::string name;
        Einstellungen e;
    };
    std::vector<Variante> varianten;
    for (int verfahren = -1; verfahren <= 3; ++verfahren) {
        Einstellungen e;
        e.an = e.farbe = e.leuchten = e.smaa = 1;
        e.vignette = 0.3f;
        if (verfahren < 0)
            e.farbe = 0;
        else
            e.verfahren = verfahren;
        varianten.push_back({std::to_string(verfahren), e});
    }
    Einstellungen aus = alles_aus();
    Einstellungen nur_farbe = aus, nur_leuchten = aus, nur_smaa = aus, nur_schaerfe = aus, pruefbild = aus;
    nur_farbe.farbe = 1;
    nur_leuchten.leuchten = 1;
    nur_smaa.smaa = 1;
    nur_schaerfe.schaerfe = 0.35f;
    pruefbild.pruefbild = 1;
    for (const Variante& v : {Variante{"aus", aus}, Variante{"farbe", nur_farbe}, Variante{"leuchten", nur_leuchten},
                              Variante{"smaa", nur_smaa}, Variante{"schaerfe", nur_schaerfe},
                              Variante{"pruefbild", pruefbild}})
        varianten.push_back(v);

    // Inhaltsverzeichnis fuer Vergleiche: je Bild Name, Breite, Hoehe; je Variante ihr Name.
    std::string verzeichnis;
    for (const Fall& f : faelle)
        verzeichnis += std::string("bild ") + f.name + " " + std::to_string(f.w) + " " + std::to_string(f.h) + "\n";
    for (const Variante& v : varianten) verzeichnis += "variante " + v.name + "\n";
    if (!schreiben(ordner + "/faelle.txt", {verzeichnis.begin(), verzeichnis.end()})) {
        std::fprintf(stderr, "%s/faelle.txt nicht schreibbar\n", ordner.c_str());
        return 1;
    }

    for (const Fall& f : faelle)
        for (const Variante& v : varianten) {
            Einstellungen e = v.e;
            if (e.schaerfe > 0.0f) e.schaerfe = f.schaerfe;
            if (!lauf.einrichten(f.w, f.h)) {
                std::fprintf(stderr, "einrichten %dx%d misslang\n", f.w, f.h);
                return 1;
            }
            const Punkte eingabe = f.bild(f.w, f.h);
            lauf.eingeben(eingabe);
            const Punkte aus = lauf.rechnen(e, 3);
            std::vector<std::uint8_t> alles(reinterpret_cast<const std::uint8_t*>(aus.data()),
                                            reinterpret_cast<const std::uint8_t*>(aus.data() + aus.size()));
            for (const auto& teil : {lauf.lesen(lauf.effekte.smaa_kanten, 2), lauf.lesen(lauf.effekte.smaa_gewichte, 4)})
                alles.insert(alles.end(), teil.begin(), teil.end());
            const std::string datei = ordner + "/" + f.name + "_" + v.name + ".roh";
            if (!schreiben(datei, alles) ||
                !schreiben(ordner + "/" + f.name + ".ein",
                           {reinterpret_cast<const std::uint8_t*>(eingabe.data()),
                            reinterpret_cast<const std::uint8_t*>(eingabe.data() + eingabe.size())})) {
                std::fprintf(stderr, "%s nicht schreibbar\n", datei.c_str());
                return 1;
            }
        }
    return 0;
}
