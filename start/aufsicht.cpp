#include "start/aufsicht.h"

#include "protokoll/protokoll.h"
#include "start/notausgang.h"
#include "start/omsi_fenster.h"

namespace {

constexpr std::uint32_t schrittwarten_ms = 8;
constexpr std::uint32_t fensterwarten_ms = 500;
// Eine neue Einstellungsdatei gilt erst, wenn sie beim zweiten Blick gleich aussieht. Mit dem
// zweiten Blick eine Zehntelsekunde nach dem ersten bleibt es bei der halben Sekunde, in der eine
// Aenderung des Launchers wirkt.
constexpr double pruefabstand = 0.4;
constexpr double nachschau = 0.1;
constexpr std::uint32_t nachschau_ms = static_cast<std::uint32_t>(nachschau * 1000);
constexpr double erster_bericht = 10.0;
constexpr double berichtsabstand = 60.0;
constexpr std::uint32_t neustartpause_ms = 1000;
constexpr int hoechstens_neustarts = 5;

// Ein Ende von aussen; nullptr, solange der Lauf weitergehen darf.
using Endgrund = const char*;

class Aufsicht {
public:
    Aufsicht(std::uint32_t omsi_pid, Prozessgriffe& griffe, Einstellungswache& wache, Aufsichtsteile& teile)
        : omsi_pid_(omsi_pid), griffe_(griffe), wache_(wache), teile_(teile) {}

    int fuehren() {
        for (int neustarts = 0;; ++neustarts) {
            Endgrund grund = nullptr;
            const plattform::Fenstergriff fenster = fenster_abwarten(grund);
            if (!fenster) {
                Protokoll::zeile("Ende: %s.", grund);
                return 0;
            }
            omsi_fenster_melden(fenster);

            std::unique_ptr<Lauf> lauf = teile_.lauf_bauen();
            if (!lauf->starten(fenster, wache_.aktuell)) {
                Protokoll::zeile("Start fehlgeschlagen: %s", lauf->fehler().c_str());
                // Ein Fehlschlag ohne Code darf beim Launcher nicht als normales Ende ankommen.
                const std::uint32_t code = lauf->code() != 0 ? lauf->code() : code_kette_oder_ueberlagerung;
                // Auch das halb Gebaute raeumt unter der Wache auf: haengt es, erfaehrt der
                // Launcher den Code trotzdem.
                aufraeumen_bewachen(code);
                lauf->beenden();
                aufraeumen_fertig();
                return static_cast<int>(code);
            }

            grund = laufen(*lauf);
            // Ein Lauf, der mit einem Code endet, hat entschieden, dass ein Neustart nichts aendert
            // (kein Compositor mehr unter Wine): Ende mit diesem Code, ohne das Budget der Neustarts,
            // das fuer Fehler gedacht ist.
            const std::uint32_t endcode = grund ? 0 : lauf->code();
            aufraeumen(*lauf, grund ? code_normal : endcode != 0 ? endcode : code_notausgang);
            if (grund) {
                Protokoll::zeile("Ende: %s.", grund);
                return 0;
            }
            if (endcode != 0) {
                Protokoll::zeile("Ende: %s.", lauf->ende().c_str());
                return static_cast<int>(endcode);
            }
            Protokoll::zeile("Aufnahme vorbei: %s", lauf->ende().c_str());
            // Der Zaehler erholt sich nie: ein Spiel, das immer wieder die Aufnahme verliert,
            // soll nicht endlos Geraet und Ueberlagerung neu aufbauen.
            if (neustarts >= hoechstens_neustarts) {
                Protokoll::zeile("Zu viele Neustarts - die Bildverbesserung bleibt fuer diese OMSI-Sitzung aus.");
                return code_zu_viele_neustarts;
            }
            teile_.takt.schlafen(neustartpause_ms);
        }
    }

private:
    Endgrund prozessende() {
        if (prozess_beendet(*griffe_.omsi)) return "OMSI beendet";
        if (griffe_.eltern && prozess_beendet(*griffe_.eltern)) return "Launcher beendet";
        return nullptr;
    }

    // Sucht das Spielfenster, bis es da ist; 0 mit 'grund', wenn die Ueberwachung vorher endet.
    // Ist das Fenster schon beim ersten Suchen da, laeuft keine Pruefung vor dem Start.
    plattform::Fenstergriff fenster_abwarten(Endgrund& grund) {
        for (;;) {
            if (const plattform::Fenstergriff f = omsi_fenster_finden(omsi_pid_)) return f;
            if ((grund = prozessende())) return 0;
            einstellungen_pruefen(wache_);
            if (!wache_.aktuell.an) {
                grund = "abgeschaltet";
                return 0;
            }
            teile_.takt.schlafen(wache_.nachschauen ? nachschau_ms : fensterwarten_ms);
        }
    }

    // Treibt den Lauf; nullptr, wenn er von selbst endete, sonst der Grund von aussen.
    // Das Tempo gibt das Warten im Schritt vor; die Aufsicht schlaeft hier nie.
    Endgrund laufen(Lauf& lauf) {
        Takt& takt = teile_.takt;
        double naechste_pruefung = 0;
        double naechster_bericht = takt.jetzt() + erster_bericht;
        if (!lauf.schritt(schrittwarten_ms)) return nullptr;
        for (;;) {
            const double t = takt.jetzt();
            if (t >= naechste_pruefung) {
                if (const Endgrund g = prozessende()) return g;
                const bool geaendert = einstellungen_pruefen(wache_);
                if (!wache_.aktuell.an) return "abgeschaltet";
                naechste_pruefung = t + (wache_.nachschauen ? nachschau : pruefabstand);
                if (geaendert) lauf.einstellungen_geben(wache_.aktuell);
            }
            if (t >= naechster_bericht) {
                lauf.berichten();
                naechster_bericht = t + berichtsabstand;
            }
            if (!lauf.schritt(schrittwarten_ms)) return nullptr;
        }
    }

    // Der letzte Bericht, dann das Beenden unter der Wache des Notausgangs. Haengt das Beenden,
    // endet der Prozess mit 'code_wenn_haengt': 0, wenn der Lauf ohnehin zu Ende sein sollte, der
    // Code des Laufs, wenn er mit einem endete, und 8, wenn danach ein Neustart kaeme.
    void aufraeumen(Lauf& lauf, std::uint32_t code_wenn_haengt) {
        lauf.berichten();
        aufraeumen_bewachen(code_wenn_haengt);
        lauf.beenden();
        aufraeumen_fertig();
    }

    std::uint32_t omsi_pid_;
    Prozessgriffe& griffe_;
    Einstellungswache& wache_;
    Aufsichtsteile& teile_;
};

}  // namespace

int aufsicht_fuehren(std::uint32_t omsi_pid, Prozessgriffe& griffe, Einstellungswache& wache,
                     Aufsichtsteile& teile) {
    return Aufsicht(omsi_pid, griffe, wache, teile).fuehren();
}
