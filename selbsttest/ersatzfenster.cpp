#include "selbsttest/ersatzfenster.h"

#include "plattform/fenster.h"
#include "protokoll/fehlertext.h"
#include "protokoll/protokoll.h"
#include "selbsttest/probebild.h"
#include "start/aufsicht.h"

using namespace plattform;

int ersatzfenster_zeigen(double sekunden) {
    klasse_anmelden({u"KranichBildErsatzOmsi", probebild_fensterfunktion, 0, true});  // gibt es sie schon: gut

    Rechteck r{0, 0, 640, 360};
    aussenrechteck_berechnen(r, stil::ueberlappt, 0);
    Fensteranlage a;
    a.klasse = u"KranichBildErsatzOmsi";
    a.titel = u"Ersatz-OMSI (Kranich Bildprobe)";
    a.stil = stil::ueberlappt;
    a.x = 160;
    a.y = 160;
    a.breite = r.breite();
    a.hoehe = r.hoehe();
    Fenstergriff fenster = 0;
    const Ergebnis hr = fenster_anlegen(a, fenster);
    if (!fenster) {
        // Ohne Fenster war nichts zu sehen: das darf nicht als Erfolg enden.
        Protokoll::zeile("Ersatzfenster nicht anlegbar: %s", fehlertext(hr).c_str());
        return code_sonst_gescheitert;
    }
    fenster_zeigen(fenster, zeigen::ohne_aktivieren);
    zeitgeber_setzen(fenster, 1, 30);  // neu malen zaehlt fuer die Aufnahme als neues Bild

    const double anfang = ::sekunden();
    while (fenster_gibt_es(fenster) && anfang + sekunden > ::sekunden()) {
        if (nachricht_abwarten(nullptr, 50, alle_eingaben) == warten_zeitablauf) continue;
        Nachricht n;
        while (nachricht_holen(n)) {
            if (n.nachricht == nachricht::zeitgeber && n.fenster == fenster) neu_malen_lassen(fenster, false);
            nachricht_uebersetzen(n);
            nachricht_verteilen(n);
        }
    }
    if (fenster_gibt_es(fenster)) fenster_zerstoeren(fenster);
    return 0;
}
