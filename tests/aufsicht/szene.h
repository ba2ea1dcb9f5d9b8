// Eine Buehne fuer die Ueberwachung: das Spiel und der Launcher als echte Kindprozesse, das
// Spielfenster auf dem Ersatz-Desktop diesem Spielprozess zugeordnet, die Einstellungsdatei auf
// der Platte, eine Uhr, die die Szene selbst weiterstellt, und Laeufe mit gezielten Fehlern.
// Jede Szene laeuft in einem eigenen Kindprozess (im_kind): so beginnen Protokoll und
// Aufraeumzaehler frisch, und der Notausgang darf den ganzen Prozess beenden.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ablauf/ablauf.h"
#include "einstellungen/einstellungen.h"
#include "start/aufsicht.h"
#include "start/omsi.h"
#include "tests/grundlagen/kindlauf.h"

// Zeit der Szene: jeder Schritt eines Laufs stellt sie um sein Warten weiter, jedes Schlafen
// der Ueberwachung um die verlangte Zeit. Jedes Schlafen steht im Protokoll.
class Szenentakt : public Takt {
public:
    double jetzt() override { return zeit; }
    void schlafen(std::uint32_t millisekunden) override;

    double zeit = 0;
    std::function<void(std::uint32_t)> beim_schlafen;  // was die Szene waehrend des Schlafens tut
};

// Was die Laeufe einer Szene tun; gilt fuer alle Laeufe der Szene, 'lauf' zaehlt sie ab 1.
struct Drehbuch {
    int lauf = 0;
    // Start: scheitert, wenn verlangt, mit diesem Code und Text.
    bool start_scheitert = false;
    std::uint32_t start_code = 0;
    std::string start_fehler;
    // Ein Lauf endet von selbst nach so vielen Schritten (0: nie); mit 'ende_code' (nicht 0) wie ein
    // Lauf, der entschieden hat, dass ein Neustart nichts aendert, sonst wie ein verlorenes Geraet.
    int ende_nach_schritten = 0;
    std::uint32_t ende_code = 0;
    std::string ende_text;
    // Was waehrend eines Schritts geschieht (Fenster schliessen, Datei aendern, Spiel beenden).
    std::function<void(int lauf, int schritt, double zeit)> im_schritt;
    // Wenn die Ueberwachung dem Lauf neue Einstellungen gibt, mit der Zeit der Szene.
    std::function<void(const Einstellungen& e, double zeit)> bei_einstellungen;
    // Nur fuer echte Ablaeufe: vor jedem Schritt, mit Zugriff auf den Ablauf.
    std::function<void(Ablauf& ablauf, int lauf, int schritt)> im_ablauf;
    // Das Beenden dieses Laufs (0: keines) haengt so lange, in echter Zeit.
    int beenden_haengt_in_lauf = 0;
    std::uint32_t beenden_haengt_ms = 0;
};

// Ein Lauf, der keine Bilder rechnet: er sieht nur das Fenster auf dem Desktop und das Drehbuch.
// Er schreibt "probe: ..." ins Protokoll, wenn die Ueberwachung ihn startet, berichten oder
// beenden laesst oder ihm Einstellungen gibt, und wenn ein Schritt anders als 8 ms warten soll.
class Probelauf : public Lauf {
public:
    Probelauf(Szenentakt& takt, Drehbuch& buch) : takt_(takt), buch_(buch) {}
    bool starten(plattform::Fenstergriff omsi_fenster, const Einstellungen& e) override;
    bool schritt(std::uint32_t warten_ms) override;
    void berichten() override;
    void beenden() override;
    void einstellungen_geben(const Einstellungen& e) override;
    std::string fehler() const override { return fehler_; }
    std::uint32_t code() const override { return code_; }
    std::string ende() const override { return ende_; }

private:
    Szenentakt& takt_;
    Drehbuch& buch_;
    int nummer_ = 0;
    int schritte_ = 0;
    plattform::Fenstergriff fenster_ = 0;
    std::string fehler_, ende_;
    std::uint32_t code_ = 0;
};

// Ein sichtbares Spielfenster mit 800 x 600 Klientpunkten, dem Prozess 'kennung' zugeordnet.
plattform::Fenstergriff spielfenster_anlegen(std::uint32_t kennung);

// Schreibt die Einstellungsdatei neu und gibt ihr eine Schreibzeit, die sich sicher von der
// vorigen unterscheidet (Dateisysteme speichern sie oft nur grob).
void einstellungen_schreiben(const std::string& pfad, const std::string& inhalt);

// Alles, was eine Ueberwachung braucht, mit Vorgaben: Einstellungen mit bild_an=1 in 'ordner'.
struct Szene {
    explicit Szene(const std::string& ordner, bool mit_launcher = false, bool erzwingen = false);
    // Die Ueberwachung mit Probelaeufen oder echten Ablaeufen; das Ergebnis ist ihr Exit-Code.
    int fuehren();

    bool echte_ablaeufe = false;

    std::string datei;
    std::u16string pfad;
    bool erzwingen;
    Einstellungen einstellungen;
    Lesestand gelesen;  // wie beim Start des Programms gelesen
    Wartekind spiel;
    std::unique_ptr<Wartekind> launcher;
    Prozessgriffe griffe;
    Szenentakt takt;
    Drehbuch buch;
};
