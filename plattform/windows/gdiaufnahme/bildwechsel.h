// Wann die Aufnahme ueber GDI ein gelesenes Bild hinausgibt und wie oft sie liest, allein aus
// Abdruck (abdruck.h) und Uhr: ohne System, damit es auch ohne Wine pruefbar ist.
//
// Windows.Graphics.Capture liefert nur nach einer Aenderung; so auch hier: ein Bild, das dem
// zuletzt gelieferten gleicht, geht nicht hinaus, und ein stehendes Spiel kostet weder Hochladen
// noch Kette. Nach einer Aenderung geht ein gleiches Bild noch hoechstens zweimal im Abstand von
// 0,5 s hinaus: die Ueberlagerung erscheint erst nach ihrem ersten Bild, und was sie gezeigt hat,
// solange sie versteckt war, bringt Wine nicht immer auf den Schirm. Ein Fenster, das wieder ein
// Bild hat (nach Minimieren oder Verstecken), zaehlt als Aenderung, aus demselben Grund.
//
// Geliefert heisst: genutzt. Ein Bild, das der Ablauf verwirft (minimiert, gleich nach einer neuen
// Groesse, ein Ausschnitt, der nicht passt, eine Kette, die sich nicht einrichten liess), geht beim
// naechsten Lesen wieder hinaus, auch wenn es gleich blieb: sonst zeigte die Ueberlagerung eines
// stehenden Spiels das alte Bild, bis sich das Spiel bewegt.
#pragma once

#include <chrono>
#include <cstdint>

namespace plattform::gdi {

class Bildwechsel {
public:
    using Uhr = std::chrono::steady_clock;
    static constexpr auto auffrischen = std::chrono::milliseconds(500);
    static constexpr int hoechstens_auffrischen = 2;
    // Steht das Bild so lange, liest der Faden nur noch im ruhigen Takt: das Lesen selbst (der
    // X-Server schickt 8 MB je Bild bei 1920 x 1080) kostete ein stehendes Spiel sonst ein Viertel
    // eines Kerns. Was Bewegung verspricht (das Fenster bewegt, vergroessert, wieder gezeigt,
    // Eingaben an das Spiel), weckt ihn sofort (regung) und bringt den vollen Takt zurueck.
    static constexpr auto ruhig_ab = std::chrono::seconds(1);
    static constexpr auto takt = std::chrono::microseconds(16667);  // ein Bild je Bildwechsel (60 Hz)
    static constexpr auto ruhiger_takt = std::chrono::milliseconds(100);

    explicit Bildwechsel(Uhr::time_point jetzt) : geaendert_(jetzt), geliefert_um_(jetzt) {}

    // Nach einem Lesen: 'da' (das Fenster hatte ein Bild) mit 'abdruck'. true: hinausgeben.
    bool hinaus(bool da, std::uint64_t abdruck, Uhr::time_point jetzt) {
        if (!da) {
            vorher_da_ = false;
            return false;
        }
        const bool gleich = geliefert_ && vorher_da_ && abdruck == letzter_;
        vorher_da_ = true;
        if (!gleich) {
            geaendert_ = jetzt;
            auffrischungen_ = 0;
            return true;
        }
        if (verworfen_) return true;
        return jetzt - geliefert_um_ >= auffrischen && auffrischungen_ < hoechstens_auffrischen;
    }
    // Das Bild mit 'abdruck' ist als Lieferung 'nummer' hinausgegangen.
    void geliefert(std::uint64_t abdruck, Uhr::time_point jetzt, std::uint64_t nummer = 0) {
        if (geliefert_ && abdruck == letzter_ && !verworfen_) ++auffrischungen_;
        geliefert_ = true;
        verworfen_ = false;
        letzter_ = abdruck;
        geliefert_um_ = jetzt;
        nummer_ = nummer;
    }
    // Der Ablauf hat Lieferung 'nummer' verworfen; zaehlt nur fuer die letzte (eine aeltere hat
    // er fuer eine neuere liegen lassen).
    void verworfen(std::uint64_t nummer) {
        if (geliefert_ && nummer != 0 && nummer == nummer_) verworfen_ = true;
    }
    // Ist die letzte Lieferung verworfen und wartet darauf, noch einmal hinauszugehen?
    bool nochmal() const { return verworfen_; }
    // Etwas verspricht Bewegung: wieder im vollen Takt lesen.
    void regung(Uhr::time_point jetzt) { geaendert_ = jetzt; }
    // Der Abstand bis zum naechsten Lesen.
    Uhr::duration abstand(Uhr::time_point jetzt) const {
        return jetzt - geaendert_ < ruhig_ab ? std::chrono::duration_cast<Uhr::duration>(takt)
                                             : std::chrono::duration_cast<Uhr::duration>(ruhiger_takt);
    }

private:
    Uhr::time_point geaendert_, geliefert_um_;
    std::uint64_t letzter_ = 0, nummer_ = 0;
    bool geliefert_ = false, vorher_da_ = false, verworfen_ = false;
    int auffrischungen_ = 0;
};

}  // namespace plattform::gdi
