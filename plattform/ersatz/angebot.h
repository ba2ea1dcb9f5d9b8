// Was die Ersatzplattform anbietet und Tests einstellen koennen: die gemeldete
// Windows-Version und die drei Aufnahmefaehigkeiten.
#pragma once

#include <string>

#include "plattform/system.h"

namespace plattform::ersatz {

struct Angebot {
    bool version_lesbar = true;                 // RtlGetVersion vorhanden
    Versionsangabe version{10, 0, 22631};
    bool aufnahme = true;                       // GraphicsCaptureSession.IsSupported
    bool mauszeiger = true;                     // IsCursorCaptureEnabled vorhanden
    bool rahmen = true;                         // IsBorderRequired vorhanden
    bool jedes_bild = true;                     // MinUpdateInterval vorhanden
    // Der Leistungszaehler steht auf diesem Stand (ns), solange er nicht 0 ist: fuer Tests, die
    // zwei Aufrufe im selben Takt der Uhr oder eine Zeit auf den Punkt genau brauchen.
    std::int64_t zaehler_steht = 0;
    std::string aufnahmeweg;                    // was aufnahmeweg_beschreibung sagt (leer: nichts)
    std::uint32_t verworfene_bilder = 0;        // was aufnahme_verworfene_bilder sagt
    Ueberlagerungsweg ueberlagerungsweg;        // wie Windows: beides aus
    // Ein ungenutzt zurueckgegebenes Bild kommt wieder (wie die Aufnahme ueber GDI unter Wine);
    // Windows.Graphics.Capture liefert nur Aenderungen.
    bool verworfene_nochmal = false;
    // Der Ersatz kennt keine Skalierung und aendert nichts; Tests stellen ein, was Windows meldete.
    Dpilage dpi{Dpibewusstsein::pro_bildschirm, Dpibewusstsein::pro_bildschirm, false};
};

Angebot& angebot();
void angebot_zuruecksetzen();

}  // namespace plattform::ersatz
