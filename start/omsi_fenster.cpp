#include "start/omsi_fenster.h"

#include "protokoll/protokoll.h"

using namespace plattform;

namespace {

bool kandidat_pruefen(Fenstergriff fenster, void* kontext) {
    auto& suche = *static_cast<Fenstersuche*>(kontext);
    if (fenster_prozess(fenster) != suche.prozess) return true;
    if (!fenster_sichtbar(fenster) || fenster_minimiert(fenster) || (fenster_exstil(fenster) & exstil::werkzeug))
        return true;
    Rechteck k;
    if (!klientrechteck(fenster, k)) return true;
    // Startbilder und kleine Hilfsfenster sind nicht das Spiel.
    if (k.breite() < 320 || k.hoehe() < 240) return true;
    const std::int64_t flaeche = static_cast<std::int64_t>(k.breite()) * k.hoehe();
    if (flaeche > suche.beste_flaeche) {  // bei Gleichstand bleibt das hoehere Fenster
        suche.bestes = fenster;
        suche.beste_flaeche = flaeche;
    }
    return true;
}

}  // namespace

Fenstergriff omsi_fenster_finden(std::uint32_t prozess) {
    Fenstersuche suche{prozess, 0, 0};
    fenster_aufzaehlen(kandidat_pruefen, &suche);
    return suche.bestes;
}

void omsi_fenster_melden(Fenstergriff fenster) {
    char klasse[64] = {};
    klassenname(fenster, klasse, sizeof klasse);
    Rechteck k;
    if (!klientrechteck(fenster, k)) k = {};
    const char* zusatz = (fenster_exstil(fenster) & exstil::immer_oben) ? ", immer oben (Vollbild?)" : "";
    Protokoll::zeile("OMSI-Fenster: Klasse %s, %ldx%ld%s", klasse, static_cast<long>(k.breite()),
                     static_cast<long>(k.hoehe()), zusatz);
}
