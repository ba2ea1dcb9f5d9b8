// Die Effektkette: alle GPU-Objekte der Nachbearbeitung (Programme, Abtaster,
// Konstantenpuffer, SMAA-Tabellen, Zwischenbilder) und der Lauf eines Bilds durch
// ihre Durchgaenge. Laeuft allein auf dem Faden, dem das Geraet gehoert.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "einstellungen/einstellungen.h"
#include "plattform/gpu.h"

// Ein Zwischenbild: Textur mit Ziel- und Quellansicht (Standardbeschreibungen).
struct Zwischenbild {
    plattform::Ref<plattform::Textur> textur;
    plattform::Ref<plattform::Zielansicht> ziel;
    plattform::Ref<plattform::Quellansicht> quelle;
    std::int32_t breite = 0;
    std::int32_t hoehe = 0;
};

// Wer die Durchgaenge beobachten will (Zaehlen in Tests, Zeitmessung je Durchgang im
// Benchmark), haengt sich hier ein; ohne Beobachter kostet es einen Vergleich je Durchgang.
class Durchgangsbeobachter {
public:
    virtual ~Durchgangsbeobachter() = default;
    // Nach dem Zeichenaufruf des Durchgangs; 'programm' ist der Name des Pixelprogramms.
    virtual void durchgang_fertig(const char* programm) = 0;
};

class Effekte {
public:
    static constexpr int leucht_stufen_max = 10;

    // Legt Programme, Abtaster, Puffer, Tabellen und das schwarze Bild an. Ein zweiter
    // Aufruf legt sie neu an; die Zwischenbilder bleiben. false: 'fehler' sagt, was.
    bool starten(plattform::Grafikgeraet* geraet, std::string& fehler);
    // Legt die Zwischenbilder fuer W x H an (nichts, wenn die Groesse schon stimmt).
    bool einrichten(std::int32_t breite, std::int32_t hoehe, std::string& fehler);
    bool zwischenbild_anlegen(Zwischenbild& bild, std::int32_t breite, std::int32_t hoehe, std::uint32_t format,
                              std::string& fehler);
    // Ein Bild: vom Eingangsbild in 'ziel' (W x H oben links).
    void rechnen(plattform::Zielansicht* ziel, const Einstellungen& e, double zeit, double dt);

    // --- Zustand, in dieser Reihenfolge angelegt (und umgekehrt freigegeben) ---
    plattform::Ref<plattform::Grafikgeraet> geraet;
    plattform::Ref<plattform::Grafikkontext> kontext;
    plattform::Ref<plattform::Vertexprogramm> voll_vs;
    plattform::Ref<plattform::Pixelprogramm> leucht_start, mittel, anpassung, hellpass, weichzeichnen, zusammen,
        schaerfen, kanten, gewichte, nachbarn;
    plattform::Ref<plattform::Abtaster> s_linear, s_punkt;
    plattform::Ref<plattform::Puffer> bild_puffer, durchgang_puffer;
    plattform::Ref<plattform::Quellansicht> smaa_flaeche, smaa_suche;
    // Schablone der SMAA-Kanten: die Kantenerkennung markiert jeden Punkt mit Kante, die
    // Gewichte rechnen nur dort (die Grafikkarte laesst die uebrigen vor dem Programm
    // fallen). Fehlt sie, rechnen die Gewichte ueberall, mit demselben Ergebnis.
    plattform::Ref<plattform::Tiefenzustand> kanten_markieren, nur_an_kanten;
    Zwischenbild schwarz;

    std::int32_t breite = 0;
    std::int32_t hoehe = 0;

    Zwischenbild eingang;     // vom Aufrufer befuellt (B8G8R8A8)
    Zwischenbild vereint;     // Ergebnis von zusammen, wenn noch etwas folgt
    Zwischenbild geglaettet;  // Ergebnis von nachbarn, wenn noch geschaerft wird
    Zwischenbild smaa_kanten, smaa_gewichte;
    plattform::Ref<plattform::Textur> kantenschablone_textur;  // W x H, Tiefe und Schablone
    plattform::Ref<plattform::Tiefenansicht> kantenschablone;
    Zwischenbild leucht_a, leucht_b;
    Zwischenbild leuchtdichte[leucht_stufen_max];
    int leucht_stufen = 0;
    Zwischenbild angepasst[2];

    int angepasst_index = 0;
    bool zurueckgesetzt = false;

    Durchgangsbeobachter* beobachter = nullptr;

private:
    void durchgang(plattform::Pixelprogramm* programm, const char* name, plattform::Zielansicht* ziel,
                   std::int32_t breite, std::int32_t hoehe, std::initializer_list<plattform::Quellansicht*> quellen,
                   float x, float y, float z, float w, plattform::Tiefenansicht* tiefe = nullptr);
    void kantenschablone_anlegen(std::int32_t breite, std::int32_t hoehe);
};
