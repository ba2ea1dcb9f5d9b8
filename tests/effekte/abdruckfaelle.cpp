#include "tests/effekte/abdruckfaelle.h"

#include <cmath>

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

}  // namespace

const std::vector<Abdruckbild>& abdruckbilder() {
    static const std::vector<Abdruckbild> bilder = {
        {"kacheln", 480, 270, kacheln, 0.35f},
        {"schraeg", 320, 240, schraeg, 0.35f},
        {"rauschen", 200, 150, rauschen, 0.35f},
        // ungerade Groessen (halbe Groesse rundet ab) und ohne Schaerfen, damit das Zittern
        // des Zusammenfuehrens unverdeckt im Ergebnis steht
        {"schraeg_ungerade", 321, 239, schraeg, 0.0f},
        {"rauschen_ungerade", 201, 149, rauschen, 0.0f},
        // je nur eine Seite ungerade: der Hellpass liest nur bei zwei geraden Seiten an Texelmitten
        {"schraeg_hoehe_ungerade", 320, 239, schraeg, 0.35f},
        {"schraeg_breite_ungerade", 321, 240, schraeg, 0.35f},
    };
    return bilder;
}

const std::vector<Abdruckvariante>& abdruckvarianten() {
    static const std::vector<Abdruckvariante> varianten = [] {
        // Alles an mit jeder Tonabbildung (-1: ohne Farbe und Belichtung), jeder Effekt
        // allein, alles aus und das Pruefbild.
        std::vector<Abdruckvariante> v;
        for (int verfahren = -1; verfahren <= 3; ++verfahren) {
            Einstellungen e;
            e.an = e.farbe = e.leuchten = e.smaa = 1;
            e.vignette = 0.3f;
            if (verfahren < 0)
                e.farbe = 0;
            else
                e.verfahren = verfahren;
            v.push_back({std::to_string(verfahren), e});
        }
        const Einstellungen aus = alles_aus();
        Einstellungen nur_farbe = aus, nur_leuchten = aus, nur_smaa = aus, nur_schaerfe = aus, pruefbild = aus;
        nur_farbe.farbe = 1;
        nur_leuchten.leuchten = 1;
        nur_smaa.smaa = 1;
        nur_schaerfe.schaerfe = 0.35f;
        pruefbild.pruefbild = 1;
        for (const Abdruckvariante& x :
             {Abdruckvariante{"aus", aus}, Abdruckvariante{"farbe", nur_farbe}, Abdruckvariante{"leuchten", nur_leuchten},
              Abdruckvariante{"smaa", nur_smaa}, Abdruckvariante{"schaerfe", nur_schaerfe},
              Abdruckvariante{"pruefbild", pruefbild}})
            v.push_back(x);
        return v;
    }();
    return varianten;
}

bool abdruecke_rechnen(Kettenlauf& lauf, std::string& fehler,
                       const std::function<bool(const Abdruckbild&, const std::string& fall, const Punkte& eingabe,
                                                const std::vector<std::uint8_t>& bytes)>& weiter) {
    for (const Abdruckbild& b : abdruckbilder())
        for (const Abdruckvariante& v : abdruckvarianten()) {
            Einstellungen e = v.e;
            if (e.schaerfe > 0.0f) e.schaerfe = b.schaerfe;
            if (!lauf.einrichten(b.breite, b.hoehe)) {
                fehler = "einrichten " + std::to_string(b.breite) + "x" + std::to_string(b.hoehe) + " misslang";
                return false;
            }
            const Punkte eingabe = b.malen(b.breite, b.hoehe);
            lauf.eingeben(eingabe);
            const Punkte aus = lauf.rechnen(e, 3);
            std::vector<std::uint8_t> alles(reinterpret_cast<const std::uint8_t*>(aus.data()),
                                            reinterpret_cast<const std::uint8_t*>(aus.data() + aus.size()));
            for (const auto& teil :
                 {lauf.lesen(lauf.effekte.smaa_kanten, 2), lauf.lesen(lauf.effekte.smaa_gewichte, 4)})
                alles.insert(alles.end(), teil.begin(), teil.end());
            if (!weiter(b, std::string(b.name) + "_" + v.name, eingabe, alles)) return false;
        }
    return true;
}

std::uint64_t fingerabdruck(const std::uint8_t* daten, std::size_t groesse) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < groesse; ++i) {
        h ^= daten[i];
        h *= 1099511628211ull;
    }
    return h;
}
