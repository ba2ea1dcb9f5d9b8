// Die Berichte eines Laufs: GPU-Zeiten abholen, die zwei Zeilen je Zeitraum, und das Zaehlen
// und Melden dessen, was ein Lagedurchgang geaendert hat.
#include <algorithm>
#include <string>

#include "ablauf/ablauf.h"
#include "ablauf/bildsperre_zeilen.h"
#include "protokoll/fehlertext.h"
#include "protokoll/protokoll.h"

using namespace plattform;

namespace {

// So viele Lagezeilen je Lauf: genug, um ein Muster zu sehen, ohne das Protokoll zu fluten.
constexpr std::int32_t lage_zeilen_hoechstens = 40;

}  // namespace

void Ablauf::grafikzeiten_abholen(bool warten) {
    if (geraet.kontext) zeitring.abholen(*geraet.kontext, warten, zeitraum.gpu);
}

void Ablauf::berichten() {
    grafikzeiten_abholen(false);
    const double jetzt = sekunden();
    const double laenge = jetzt - zeitraum_beginn;
    if (laenge <= 0) return;  // zweimal im selben Takt der Uhr: nichts zu berichten

    const Zeitraum& z = zeitraum;
    const double gpu_mittel = z.gpu.anzahl ? z.gpu.summe / z.gpu.anzahl : 0.0;
    const double verzoegerung_mittel = z.verzoegerung_anzahl ? z.verzoegerung_summe / z.verzoegerung_anzahl : 0.0;
    if (z.gpu.anzahl) letzte_gpu_zeit = gpu_mittel;
    const bool sichtbar = ueberlagerung.fenster && fenster_sichtbar(ueberlagerung.fenster);
    // Versteckt, weil kein Compositor das Spiel haelt, ist etwas anderes als versteckt, weil OMSI
    // minimiert ist: der Bericht sagt es.
    const std::string zurueck = zurueckgehalten()  ? "zurueckgehalten (" + sperre_kurz() + ")"
                                : wache.fort()     ? bildsperre_zeilen::bericht_ohne_compositor
                                                   : "versteckt";
    Protokoll::zeile("Leistung: %.1f Bilder/s, Grafikkarte %.2f ms je Bild (hoechstens %.2f), Verzoegerung %.1f ms, "
                     "%dx%d, %s",
                     z.bilder / laenge, gpu_mittel, z.gpu.hoechst, verzoegerung_mittel, effekte.breite, effekte.hoehe,
                     !sichtbar                                          ? zurueck.c_str()
                     : sicht.stand() == schirmprobe::Sicht::verdeckt   ? "verdeckt"
                     : sicht.stand() == schirmprobe::Sicht::ungeprueft ? "ungeprueft"
                                                                       : "sichtbar");

    // Wer vorn ist, erklaert oft eine korrigierte Reihenfolge.
    const Fenstergriff vorn = vordergrundfenster();
    const std::uint32_t vorn_prozess = vorn ? fenster_prozess(vorn) : 0;
    const std::uint32_t omsi_prozess = omsi ? fenster_prozess(omsi) : 0;
    char klasse[64] = {};
    if (vorn) klassenname(vorn, klasse, sizeof klasse);
    Protokoll::zeile("Lage je Bericht: Reihenfolge korrigiert %d (davon OMSI ueber dem Bild %d), Schicht gewechselt %d, "
                     "versteckt %d, gezeigt %d, verschoben %d | Bildstrom: Luecken ueber 50 ms %d (groesste %.0f ms), "
                     "alte Bilder %d | Verzoegerung %.1f bis %.1f ms, %d negativ | vorn: %s (%s)",
                     z.reihenfolge, z.omsi_ueber_bild, z.schicht, z.versteckt, z.gezeigt, z.verschoben, z.luecken,
                     z.groesste_luecke, z.alte_bilder, z.verzoegerung_min, z.verzoegerung_max, z.verzoegerung_negativ,
                     klasse[0] ? klasse : "-", vorn && vorn_prozess == omsi_prozess ? "OMSI" : "anderes Programm");

    // Was die Aufnahme auf ihrem eigenen Faden verwarf, zaehlt sie nur; gesagt wird es hier, je
    // Bericht und nur, wenn seit dem letzten etwas dazukam.
    const std::uint32_t verworfen = aufnahme_verworfene_bilder();
    if (verworfen > verworfen_gemeldet)
        Protokoll::zeile("Aufnahme: %lu Bilder auf ihrem Faden verworfen (Lesen des Fensters gescheitert).",
                         static_cast<unsigned long>(verworfen - verworfen_gemeldet));
    verworfen_gemeldet = verworfen;

    zeitraum = {};
    zeitraum_beginn = jetzt;
}

void Ablauf::lage_melden(const LageErgebnis& r) {
    // OMSIs Schicht: beim ersten Mal still gemerkt, danach jeder Wechsel gemeldet.
    if (omsi_oben_bekannt && r.omsi_immer_oben != omsi_oben_zuletzt)
        Protokoll::zeile("Lage: OMSI ist jetzt %s.", r.omsi_immer_oben ? "immer oben (TopMost)" : "nicht mehr immer oben");
    omsi_oben_zuletzt = r.omsi_immer_oben;
    omsi_oben_bekannt = true;

    // Der Besitzer der Ueberlagerung (unter Wine OMSI): sein Fehlen einmal, seine Rueckkehr einmal.
    if ((r.aenderungen & lage_bit::ohne_besitzer) && !besitzer_fehlt) {
        besitzer_fehlt = true;
        Protokoll::zeile("Lage: die Ueberlagerung hat ihren Besitzer (OMSI) nach einem Schichtwechsel verloren und "
                         "bekommt ihn nicht zurueck - unter einem Fenstermanager kann sie unter OMSI geraten; neuer "
                         "Versuch bei jedem Durchgang.");
    }
    if ((r.aenderungen & lage_bit::besitzer) && besitzer_fehlt) {
        besitzer_fehlt = false;
        Protokoll::zeile("Lage: die Ueberlagerung hat ihren Besitzer (OMSI) wieder.");
    }

    const std::uint32_t bits = r.aenderungen & ~(lage_bit::besitzer | lage_bit::ohne_besitzer);
    if (bits == 0) return;
    if (bits & lage_bit::versteckt) ++zeitraum.versteckt;
    if (bits & lage_bit::gezeigt) ++zeitraum.gezeigt;
    if (bits & lage_bit::verschoben) ++zeitraum.verschoben;
    if (bits & lage_bit::reihenfolge) {
        ++zeitraum.reihenfolge;
        if (r.omsi_ueber_bild) ++zeitraum.omsi_ueber_bild;
    }
    if (bits & lage_bit::schicht) ++zeitraum.schicht;

    // Gilt der Compositor als fort (das sagt schon eine Zeile), zeigen die Proben der Wache das Bild
    // alle paar Sekunden fuer einen Augenblick: ohne diese Ausnahme kostete jede zwei der Lage-Zeilen
    // eines Ablaufs, und nach einem langen Ausfall fehlten die Zeilen, die etwas sagen. Ist OMSI
    // selbst nicht zu sehen, kommt das Verstecken nicht von der Wache.
    if (schirmprobe_an && wache.fort() && (bits & ~(lage_bit::versteckt | lage_bit::gezeigt)) == 0 &&
        fenster_sichtbar(omsi) && !fenster_minimiert(omsi)) {
        Protokoll::spur("Lage (Probe der Wache): %s", bits & lage_bit::gezeigt ? "gezeigt" : "versteckt");
        return;
    }

    if (lage_zeilen >= lage_zeilen_hoechstens) return;
    ++lage_zeilen;
    std::string woerter;
    if (bits & lage_bit::versteckt) woerter += "versteckt ";
    if (bits & lage_bit::gezeigt) woerter += "gezeigt ";
    if (bits & lage_bit::verschoben) woerter += "verschoben ";
    if (bits & lage_bit::schicht) woerter += "Schicht gewechselt ";
    if (bits & lage_bit::reihenfolge) woerter += "Reihenfolge korrigiert ";
    std::string einzelheit;
    if (bits & lage_bit::reihenfolge) {
        // Die Klasse kommt vom System und ist hoechstens 63 Zeichen lang; sicherheitshalber begrenzt.
        const char* k = r.darueber_klasse;
        const std::string klasse(k, std::find(k, k + sizeof r.darueber_klasse, '\0'));
        if (r.omsi_ueber_bild)
            einzelheit = " - OMSI lag UEBER dem Bild (darueber: " + (klasse.empty() ? std::string("nichts") : klasse) + ")";
        else
            einzelheit = " - dazwischen lag " + klasse + " (" +
                         (r.darueber_prozess == fenster_prozess(omsi) ? "OMSI" : "anderes Programm") + ")";
    }
    Protokoll::zeile("Lage: %s%s%s", woerter.c_str(), r.omsi_immer_oben ? "[OMSI immer oben]" : "",
                     einzelheit.c_str());
}
