#include "ablauf/ablauf.h"

#include "plattform/system.h"
#include "protokoll/fehlertext.h"
#include "protokoll/protokoll.h"
#include "start/endcodes.h"

using namespace plattform;

namespace {

void bildschirm_melden(Monitorgriff monitor) {
    // Nur ein Hinweis fuer das Protokoll: fehlt eine Angabe, faellt die Zeile weg.
    Monitorangaben angaben;
    Anzeigemodus modus;
    if (!monitor_angaben(monitor, angaben) || !anzeigemodus_lesen(angaben.geraetename, modus)) return;
    // 0 und 1 sind keine Raten: Windows meint damit "die Vorgabe der Hardware", Xvfb kennt keine.
    if (modus.bildfrequenz <= 1) {
        Protokoll::zeile("Bildschirm: %lux%lu, Bildwiederholrate unbekannt (das System meldet %lu Hz)",
                         static_cast<unsigned long>(modus.breite), static_cast<unsigned long>(modus.hoehe),
                         static_cast<unsigned long>(modus.bildfrequenz));
        return;
    }
    Protokoll::zeile("Bildschirm: %lux%lu, %lu Hz", static_cast<unsigned long>(modus.breite),
                     static_cast<unsigned long>(modus.hoehe), static_cast<unsigned long>(modus.bildfrequenz));
}

}  // namespace

Ablauf::~Ablauf() { beenden(); }

bool Ablauf::starten(Fenstergriff omsi_fenster, const Einstellungen& e) {
    omsi = omsi_fenster;
    einstellungen = e;

    // Das Geraet auf der Karte, die OMSIs Bildschirm treibt: dort liegen die Bilder der Aufnahme.
    const Monitorgriff monitor = monitor_zum_fenster(omsi, monitor_sonst_naechster);
    if (!geraet.anlegen(monitor, fehler)) {
        code = code_grafikgeraet;
        return false;
    }
    Protokoll::zeile("Grafikkarte: %s, Direct3D-Stufe %s%s%s", geraet.name.c_str(), stufe_text(geraet.stufe).c_str(),
                     geraet.nur_software ? ", NUR SOFTWARE - das wird langsam" : "",
                     geraet.am_omsi_bildschirm ? "" : ", nicht die Karte am OMSI-Bildschirm");

    if (!effekte.starten(geraet.geraet.get(), fehler)) {
        code = code_kette_oder_ueberlagerung;
        return false;
    }
    // Die Ueberlagerung entsteht versteckt; zeigen wird sie erst die Lage nach dem ersten Bild.
    // Unter Wine gehoert sie dem Spiel: nur so bleibt sie unter Fenstermanagern ueber ihm.
    const Ueberlagerungsweg weg = ueberlagerungsweg();
    schirmprobe_an = weg.schirmprobe;
    if (!ueberlagerung.anlegen(geraet.geraet.get(), geraet.fabrik.get(), fehler, weg.besitzer_spiel ? omsi : 0)) {
        code = code_kette_oder_ueberlagerung;
        return false;
    }
    // Die Aufnahme zuletzt: ihr erstes Bild soll eine fertige Kette und ein Fenster vorfinden.
    if (!aufnahme.starten(geraet.geraet.get(), omsi, fehler)) {
        code = code_aufnahmestart;
        return false;
    }
    Protokoll::zeile("Aufnahme laeuft (%s, %s).",
                     aufnahme.ohne_rahmen ? "ohne Rahmen"
                                          : "Windows zeichnet einen gelben Rahmen um OMSI - erst ab Windows 11 "
                                            "abschaltbar",
                     aufnahme.jedes_bild ? "jedes Bild" : "Windows gibt den Bildabstand vor (vor 24H2)");
    bildschirm_melden(monitor);

    zeitring.anlegen(*geraet.geraet);
    zeitraum_beginn = sekunden();
    sperre_seit = zeitraum_beginn;
    gestartet = true;
    return true;
}

void Ablauf::beenden() {
    ohne_bild_melden();
    // Erst das Sichtbare, dann die Aufnahme (ihre Faeden benutzen das Geraet), das Geraet zuletzt.
    Protokoll::spur("Ablauf beenden: Ueberlagerung");
    ueberlagerung.freigeben();
    Protokoll::spur("Ablauf beenden: Aufnahme");
    aufnahme.beenden();
    Protokoll::spur("Ablauf beenden: Geraet");
    if (geraet.kontext) {
        geraet.kontext->zustand_loeschen();
        geraet.kontext->abschicken();
    }
}
