// Die Aufnahme des OMSI-Fensters mit Windows.Graphics.Capture auf dem gemeinsamen Geraet:
// ein frei laufender Vorrat von zwei Bildern, ein Ereignis fuer jedes angekommene Bild und
// fuer das Schliessen des Fensters, und die Uebergabe des jeweils neuesten Bildes.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "plattform/aufnahme.h"
#include "plattform/ereignis.h"
#include "plattform/gpu.h"

class Aufnahme {
public:
    Aufnahme() = default;
    ~Aufnahme();
    Aufnahme(const Aufnahme&) = delete;
    Aufnahme& operator=(const Aufnahme&) = delete;

    // true: die Aufnahme laeuft. false: 'text' nennt den Grund; was schon angelegt war,
    // bleibt bis beenden() in den Feldern.
    bool starten(plattform::Grafikgeraet* d3d, plattform::Fenstergriff fenster, std::string& text);
    // true: ein neues Bild; die Textur gehoert zu ihm und gilt, solange es in 'bild' liegt.
    // breite und hoehe sind der nutzbare Teil oben links, beide mindestens 1; zeit in 100 ns.
    bool naechstes_bild(plattform::Ref<plattform::Textur>& textur, std::int32_t& breite, std::int32_t& hoehe,
                        std::int64_t& zeit);
    void bild_freigeben();
    // Warum die Sitzung gerade keine Bilder liefert (ohne Sitzung: keine Sperre).
    plattform::Bildsperre bildsperre() const {
        return sitzung ? sitzung->bildsperre() : plattform::Bildsperre::keine;
    }
    // Gibt das gehaltene Bild ungenutzt zurueck (die Aufnahme liefert es wieder); immer false.
    bool bild_verwerfen();
    // Das zuletzt ausgegebene Bild gilt nachtraeglich als ungenutzt: die Aufnahme ueber GDI liest das
    // Fenster neu, auch wenn es steht. Unter Windows.Graphics.Capture ohne Wirkung.
    void nochmal_verlangen();
    // Haelt alles in fester Reihenfolge an; sicher auf halb gestarteten oder beendeten Aufnahmen.
    void beenden();

    plattform::Ref<plattform::Aufnahmegeraet> geraet;
    plattform::Ref<plattform::Aufnahmeelement> element;
    plattform::Ref<plattform::Bildvorrat> vorrat;
    plattform::Ref<plattform::Aufnahmesitzung> sitzung;
    plattform::Ref<plattform::Aufnahmebild> bild;  // das ausgegebene, noch nicht zurueckgegebene Bild
    // Das zuletzt zurueckgegebene (geschlossen, ohne Puffer): fuer nochmal_verlangen.
    plattform::Ref<plattform::Aufnahmebild> zuletzt;
    plattform::Anmeldemarke anmeldung_bild = 0;
    plattform::Anmeldemarke anmeldung_geschlossen = 0;
    plattform::GroesseInt32 groesse;               // Groesse der Puffer des Vorrats
    plattform::Ref<plattform::Ereignis> ereignis;  // fuer jedes Bild und beim Schliessen gesetzt
    std::atomic<bool> geschlossen{false};
    bool ohne_rahmen = false;
    bool jedes_bild = false;

private:
    // Ein Versuch; 'fehler' ist der Code, an dem er scheiterte (s_ok: ohne Code).
    bool einmal_starten(plattform::Grafikgeraet* d3d, plattform::Fenstergriff fenster, std::string& text,
                        plattform::Ergebnis& fehler);
};
