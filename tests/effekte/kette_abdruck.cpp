// Abdruck der Effektkette fuer den Vergleich vor und nach einer Umstellung der
// Programme und zwischen den Plattformen: rechnet die Faelle von abdruckfaelle.h durch
// die Kette und schreibt je Fall die Bytes des Ergebnisses, der SMAA-Kanten und der
// SMAA-Gewichte in eine Datei unter dem angegebenen Ordner, dazu je Bild die Eingabe
// (.ein). Zwei Abdrucke derselben Plattform vergleicht man mit cmp; den Vergleich der
// Plattformen macht tests/kettenvergleich.
//
// Mit --fingerabdruecke statt eines Ordners: je Fall eine Zeile "<fall> <Fingerabdruck>"
// auf die Standardausgabe, im Format der gespeicherten Tabelle des Abdrucktests
// (tests/effekte/abdruecke.txt). Die Bytes haengen vom Rasterer ab; wer lavapipe
// wechselt, schreibt die Tabelle damit neu, nachdem er die Bilder verglichen hat.
//
// Aufruf: kette-abdruck <ordner> | --fingerabdruecke
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/effekte/abdruckfaelle.h"

namespace {

bool schreiben(const std::string& datei, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(datei.c_str(), "wb");
    if (!f) return false;
    const bool gut = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && gut;
}

}  // namespace

int main(int anzahl, char** argumente) {
    if (anzahl != 2) {
        std::fprintf(stderr, "Aufruf: kette-abdruck <ordner> | --fingerabdruecke\n");
        return 2;
    }
    const std::string ordner = argumente[1];
    const bool nur_fingerabdruecke = ordner == "--fingerabdruecke";
    Kettenlauf lauf;
    std::string fehler;
    if (!lauf.starten(fehler)) {
        std::fprintf(stderr, "Kette startet nicht: %s\n", fehler.c_str());
        return 1;
    }

    if (!nur_fingerabdruecke) {
        // Inhaltsverzeichnis fuer Vergleiche: je Bild Name, Breite, Hoehe; je Variante ihr Name.
        std::string verzeichnis;
        for (const Abdruckbild& b : abdruckbilder())
            verzeichnis += std::string("bild ") + b.name + " " + std::to_string(b.breite) + " " +
                           std::to_string(b.hoehe) + "\n";
        for (const Abdruckvariante& v : abdruckvarianten()) verzeichnis += "variante " + v.name + "\n";
        if (!schreiben(ordner + "/faelle.txt", {verzeichnis.begin(), verzeichnis.end()})) {
            std::fprintf(stderr, "%s/faelle.txt nicht schreibbar\n", ordner.c_str());
            return 1;
        }
    }

    const bool gelungen = abdruecke_rechnen(
        lauf, fehler,
        [&](const Abdruckbild& b, const std::string& fall, const Punkte& eingabe, const std::vector<std::uint8_t>& bytes) {
            if (nur_fingerabdruecke) {
                std::printf("%s %016" PRIx64 "\n", fall.c_str(), fingerabdruck(bytes.data(), bytes.size()));
                return true;
            }
            const std::string datei = ordner + "/" + fall + ".roh";
            if (!schreiben(datei, bytes) ||
                !schreiben(ordner + "/" + b.name + ".ein",
                           {reinterpret_cast<const std::uint8_t*>(eingabe.data()),
                            reinterpret_cast<const std::uint8_t*>(eingabe.data() + eingabe.size())})) {
                fehler = datei + " nicht schreibbar";
                return false;
            }
            return true;
        });
    if (!gelungen) {
        std::fprintf(stderr, "%s\n", fehler.c_str());
        return 1;
    }
    return 0;
}
