// Nie still nichts: haelt die Aufnahme ihre Bilder laenger als ein paar Sekunden zurueck (oder
// liefert seit dem Start keins), sagt eine Zeile warum und was der Spieler tun kann; der Bericht
// sagt dann "zurueckgehalten" statt "versteckt", und ein Lauf, in dem nie ein verbessertes Bild zu
// sehen war, sagt das an seinem Ende. Die Texte zu jedem Grund stehen hier an einer Stelle.
#include "ablauf/ablauf.h"
#include "protokoll/fehlertext.h"
#include "protokoll/protokoll.h"

using namespace plattform;

namespace {

struct Sperrtext {
    const char* kurz;   // im Bericht: "zurueckgehalten (kurz)"
    const char* grund;  // warum, fuer den Spieler
    const char* rat;    // was er tun kann
};

Sperrtext sperrtext(Bildsperre s) {
    switch (s) {
    case Bildsperre::ungeklaert:
        return {"ungeklaert",
                "noch nicht geklaert, ob das Bild von OMSI unter der Ueberlagerung lesbar bleibt (ein Compositor muss "
                "es abseits des Schirms halten; OMSI zeigt vielleicht noch schwarz oder wird verdeckt)",
                "OMSI sichtbar lassen, bis es ein Bild zeigt; bleibt es dabei, den Compositor des Desktops "
                "einschalten (Linux-Hinweise der Anleitung)"};
    case Bildsperre::ohne_fensterbilder:
        return {"ohne Fensterbilder",
                "kein Compositor haelt das Bild von OMSI abseits des Schirms, die Aufnahme saehe nur ihr eigenes Bild",
                "den Compositor des Desktops einschalten (Xfce: Fensterverwaltung - Feineinstellungen - Compositor; "
                "KDE: Anzeige - Compositor)"};
    case Bildsperre::keine: break;
    }
    return {"kein Bild der Aufnahme", "die Aufnahme liefert kein Bild von OMSI",
            "OMSI nicht minimieren und nicht verdecken; bleibt es dabei, dieses Protokoll an die Entwickler schicken"};
}

}  // namespace

bool Ablauf::zurueckgehalten() const { return sperre_seit > 0 && sekunden() - sperre_seit >= sperre_frist; }

std::string Ablauf::sperre_kurz() const { return sperrtext(aufnahme.bildsperre()).kurz; }

void Ablauf::sperre_nachsehen() {
    const double jetzt = sekunden();
    const Bildsperre s = aufnahme.bildsperre();
    if (gezeigt && s == Bildsperre::keine) {
        if (sperre_gemeldet)
            Protokoll::zeile("Bild: das verbesserte Bild ist jetzt zu sehen (nach %.0f s ohne).", jetzt - sperre_seit);
        sperre_seit = 0;
        sperre_gemeldet = false;
        return;
    }
    if (sperre_seit <= 0) sperre_seit = jetzt;
    if (sperre_gemeldet || jetzt - sperre_seit < sperre_frist) return;
    sperre_gemeldet = true;
    const Sperrtext t = sperrtext(s);
    Protokoll::zeile("Bild: seit %.0f s kein verbessertes Bild zu sehen - %s. Abhilfe: %s.", jetzt - sperre_seit,
                     t.grund, t.rat);
}

void Ablauf::ohne_bild_melden() {
    if (!gestartet || bilder_gezeigt > 0 || ohne_bild_gemeldet) return;
    ohne_bild_gemeldet = true;
    Protokoll::zeile("Bild: in diesem Lauf war nie ein verbessertes Bild zu sehen - %s.",
                     sperrtext(aufnahme.bildsperre()).grund);
}
