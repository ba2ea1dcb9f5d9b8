// Der Lagedurchgang der Ueberlagerung: sie gehoert genau ueber OMSIs Klientbereich, in der
// Z-Ordnung direkt ueber das OMSI-Fenster und in dessen Schicht ("immer oben" oder nicht).
// Windows haelt sie dort nicht von selbst: sie hat keinen Besitzer, und ein Klick, den sie
// durchlaesst, holt OMSI nach oben in seiner Schicht. Darum laeuft der Durchgang in jedem
// Schritt; stimmt alles, bleibt es bei ein paar Abfragen ohne SetWindowPos.
#include "grafik/ueberlagerung.h"

using namespace plattform;

namespace {

// So weit geht die Suche nach OMSI unter der Ueberlagerung hoechstens; die Z-Ordnung kann
// sich waehrend der Suche aendern, eine Schleife darin darf den Durchgang nicht aufhalten.
constexpr int suchschritte_hoechstens = 4000;

bool immer_oben(Fenstergriff f) { return (fenster_exstil(f) & exstil::immer_oben) != 0; }

// Liegt OMSI irgendwo unter der Ueberlagerung? Nein heisst: OMSI lag ueber dem Bild.
bool omsi_darunter(Fenstergriff ueberlagerung, Fenstergriff omsi) {
    Fenstergriff f = ueberlagerung;
    for (int schritt = 0; schritt < suchschritte_hoechstens; ++schritt) {
        f = fenster_darunter(f);
        if (!f) return false;
        if (f == omsi) return true;
    }
    return false;
}

// Was direkt ueber OMSI liegt, fuer die Meldung des Aufrufers.
void darueber_merken(Fenstergriff ueberlagerung, Fenstergriff omsi, Fenstergriff darueber, LageErgebnis& r) {
    r.aenderungen |= lage_bit::reihenfolge;
    if (darueber) {
        klassenname(darueber, r.darueber_klasse, sizeof r.darueber_klasse);
        r.darueber_prozess = fenster_prozess(darueber);
    }
    r.omsi_ueber_bild = !omsi_darunter(ueberlagerung, omsi);
}

}  // namespace

LageErgebnis Ueberlagerung::lage_nachfuehren(Fenstergriff omsi, const Rechteck& ziel_rechteck, bool anzeigen) {
    LageErgebnis r;
    if (!fenster) return r;
    r.omsi_immer_oben = immer_oben(omsi);

    // Nichts zu zeigen (noch kein Bild, OMSI versteckt, minimiert oder verhuellt): einmal
    // verstecken, danach in Ruhe lassen.
    if (!anzeigen || ziel_rechteck.leer()) {
        if (fenster_sichtbar(fenster)) {
            fenster_zeigen(fenster, zeigen::verstecken);
            r.aenderungen |= lage_bit::versteckt;
        }
        return r;
    }

    // Der Besitzer haelt die Ueberlagerung unter Fenstermanagern ueber OMSI. Bekam sie ihn nach einem
    // Schichtwechsel nicht zurueck (unten), jetzt noch einmal, bei jedem Durchgang, bis es gelingt.
    if (besitzer && fenster_besitzer(fenster) != besitzer)
        r.aenderungen |= besitzer_setzen(fenster, besitzer) ? lage_bit::besitzer : lage_bit::ohne_besitzer;

    Rechteck jetzt;  // scheitert die Abfrage, bleibt es leer und zaehlt als verschoben
    fensterrechteck(fenster, jetzt);
    const bool am_platz = jetzt == ziel_rechteck;
    const bool omsi_oben = immer_oben(omsi);
    Fenstergriff darueber = fenster_darueber(omsi);
    const bool reihenfolge_falsch = darueber != fenster || immer_oben(fenster) != omsi_oben;
    const bool sichtbar = fenster_sichtbar(fenster);
    if (am_platz && !reihenfolge_falsch && sichtbar) return r;

    if (!am_platz) r.aenderungen |= lage_bit::verschoben;
    if (!sichtbar) r.aenderungen |= lage_bit::gezeigt;
    else if (darueber != fenster) darueber_merken(fenster, omsi, darueber, r);

    // Erst die Schicht, mit HWND_TOPMOST oder HWND_NOTOPMOST: das Einfuegen hinter ein Fenster
    // wechselt sie nur, wenn die Ueberlagerung dabei zwischen zwei Fenster der anderen Schicht kommt.
    if (immer_oben(fenster) != omsi_oben) {
        r.aenderungen |= lage_bit::schicht;
        const Fenstergriff schicht = omsi_oben ? einfuegen_immer_oben : einfuegen_nicht_immer_oben;
        constexpr std::uint32_t nur_schicht =
            lage::ohne_groesse | lage::ohne_ort | lage::ohne_aktivieren | lage::ohne_besitzer;
        fenster_setzen(fenster, schicht, 0, 0, 0, 0, nur_schicht);
        // Gehoert die Ueberlagerung OMSI (unter Wine), haelt Wine sie direkt ueber ihrem Besitzer und
        // macht aus HWND_NOTOPMOST ein Einfuegen hinter sich selbst: sie bliebe immer oben. Fuer den
        // Wechsel darum kurz ohne Besitzer.
        if (besitzer && immer_oben(fenster) != omsi_oben && besitzer_setzen(fenster, 0)) {
            fenster_setzen(fenster, schicht, 0, 0, 0, 0, nur_schicht);
            besitzer_setzen(fenster, besitzer);  // scheitert es, holt es der naechste Durchgang nach (oben)
        }
        darueber = fenster_darueber(omsi);
    }

    // Direkt zwischen das Fenster ueber OMSI und OMSI; liegt keines darueber oder eines der
    // anderen Schicht, ist OMSI oben in seiner Schicht und die Ueberlagerung kommt dorthin.
    std::uint32_t flags = lage::ohne_aktivieren | lage::zeigen | lage::ohne_besitzer;
    Fenstergriff danach = 0;
    if (darueber == fenster) flags |= lage::ohne_reihenfolge;
    else if (darueber && immer_oben(darueber) == omsi_oben) danach = darueber;
    else danach = omsi_oben ? einfuegen_immer_oben : einfuegen_oben;
    fenster_setzen(fenster, danach, ziel_rechteck.links, ziel_rechteck.oben, ziel_rechteck.breite(),
                   ziel_rechteck.hoehe(), flags);
    return r;
}
