#include "selbsttest/effektpruefung.h"

#include <cmath>
#include <vector>

#include "protokoll/fehlertext.h"
#include "selbsttest/effektrechnung.h"
#include "selbsttest/probefenster.h"
#include "selbsttest/pruefpunkt.h"
#include "selbsttest/schirmbild.h"
#include "selbsttest/schirmpruefung.h"
#include "selbsttest/sollwerte.h"

using namespace plattform;

namespace {

// Wie weit der Schirm vom Sollwert der Formeln liegen darf: Zittern der Ausgabe, Rundung auf
// 8 Bit und halbe Gleitkommazahlen der Zwischenbilder, auf lavapipe wie unter wined3d.
// Gemessen liegen beide um 0,2 daneben; doppeltes Ueberstrahlen liegt 4,5 Helligkeitsstufen
// ueber dem Sollwert, umgekehrtes Schaerfen 27 Stufen neben ihm.
constexpr double hof_spielraum = 1.5;
constexpr double schaerfe_spielraum = 2.0;
// So lange wartet ein Pruefpunkt hoechstens auf die Bilder nach seinem Umschalten; eine langsame
// Maschine macht ihn langsamer, nicht falsch.
constexpr double umschalt_grenze = 30.0;

struct Pruefung {
    Effektpruefung& p;
    Schirmbild r;                        // alles aus
    std::int32_t breite = 0, hoehe = 0;  // Eingangsgroesse der Kette

    // Schaltet um und laesst den Ablauf laufen, mindestens 'warten' Sekunden und bis Bilder mit den
    // neuen Einstellungen gerechnet und von der Grafikkarte fertig sind: eine feste Zeit allein
    // reicht auf einer ausgelasteten Maschine nicht (ein Bild kann dort ueber 300 ms brauchen), und
    // der Schirm zeigte noch das Bild von vorher. Malt die Quelle neu, muessen drei neue Bilder
    // gezeigt sein (das umgeschaltete und zwei danach, damit es sicher ausgetauscht ist), sonst
    // das eine, um das die Uebergabe bittet (vergisst sie die Bitte, wartet nichts).
    void uebergeben(double warten) {
        const std::uint32_t vorher = p.ablauf.bilder_gezeigt;
        p.uebergeben(p.ablauf, p.einstellungen);
        if (!laufen_lassen(p.ablauf, warten)) return;
        const bool quelle_malt = neumalen().an;
        const auto offen = [&] {
            return quelle_malt ? p.ablauf.bilder_gezeigt - vorher < 3 : p.ablauf.neu_zeichnen;
        };
        const double grenze = sekunden() + umschalt_grenze;
        while (offen() && sekunden() < grenze)
            if (!laufen_lassen(p.ablauf, 0.02)) return;
        p.ablauf.grafikzeiten_abholen(true);
    }
    Schirmbild abgreifen() {
        Schirmbild g;
        klient_abgreifen(p.quelle, g);
        return g;
    }

    void alles_aus() {
        Einstellungen& e = p.einstellungen;
        e.farbe = e.leuchten = e.smaa = e.pruefbild = 0;
        e.schaerfe = 0.0f;
        uebergeben(0.5);
        frei_sichtbar(p.quelle, "Effekte");
        r = abgreifen();
        breite = p.ablauf.effekte.breite;
        hoehe = p.ablauf.effekte.hoehe;
        std::vector<std::uint32_t> szene;
        if (szene_lesen(p.ablauf, szene) && breite == r.breite() && hoehe == r.hoehe()) {
            const Durchlassvergleich v = durchlass_vergleichen(szene, breite, hoehe, r);
            pruefpunkt_melden("Alles aus: Bild Punkt fuer Punkt unveraendert", v.abweichend == 0,
                              "%lld von %lld Punkten weichen ab", static_cast<long long>(v.abweichend),
                              static_cast<long long>(v.verglichen));
        } else {
            pruefpunkt_melden("Alles aus: Vergleich moeglich", false, "%s", "");
        }
        bild_ablegen(r, "09_alles_aus");
    }

    // Ohne neues Bild der Quelle kann nur die Bitte um Neuzeichnen das Bild aendern.
    void umschalten_ohne_bild() {
        neumalen().an = false;
        laufen_lassen(p.ablauf, 0.3);
        const std::uint32_t vorher = p.ablauf.bilder_gezeigt;
        p.einstellungen.pruefbild = 1;
        uebergeben(0.3);
        const Schirmbild g = abgreifen();
        pruefpunkt_melden("Umschalten wirkt auch ohne neues Bild",
                          farbabstand(g.farbe(60, 50), probe_fleck1_umgekehrt) < 9, "%d mal neu gerechnet",
                          static_cast<int>(p.ablauf.bilder_gezeigt - vorher));
    }

    void kantenglaettung() {
        p.einstellungen.pruefbild = 0;
        uebergeben(0.0);
        neumalen().an = true;
        laufen_lassen(p.ablauf, 0.3);
        p.einstellungen.smaa = 1;
        uebergeben(0.4);
        const Schirmbild g = abgreifen();
        bild_ablegen(g, "11_smaa");
        const std::vector<std::uint8_t> m = kantenmaske(r, breite, hoehe);
        const Glaettungsvergleich v = glaettung_vergleichen(r, g, m, breite, hoehe);
        pruefpunkt_melden("Kantenglaettung wirkt an der schraegen Kante", v.an_der_linie > 50, "%lld Punkte",
                          static_cast<long long>(v.an_der_linie));
        pruefpunkt_melden("Kantenglaettung laesst Flaechen in Ruhe", v.abseits == 0, "%lld Punkte abseits jeder Kante",
                          static_cast<long long>(v.abseits));
    }

    // Der Hof muss so hell sein, wie die Formeln der Kette es aus dem Bild mit allem aus ergeben:
    // doppelt oder halb so starkes Ueberstrahlen faellt auf, nicht nur gar keines.
    void ueberstrahlen() {
        Einstellungen& e = p.einstellungen;
        e.leuchten = 1;
        e.smaa = 0;
        e.leuchtstaerke = 1.0f;
        uebergeben(0.4);
        const Schirmbild g = abgreifen();
        const double hof_r = helligkeit(r.farbe(532, 220)), hof_g = helligkeit(g.farbe(532, 220));
        const double soll = helligkeit_von(ueberstrahlt(r, 532, 220, e));
        pruefpunkt_melden("Ueberstrahlen: Hof um den hellen Punkt",
                          hof_g > hof_r + 2.0 && std::abs(hof_g - soll) <= hof_spielraum,
                          "Helligkeit 12 Punkte daneben %.1f -> %.1f, nach Formel %.1f", hof_r, hof_g, soll);
        const double fern = std::abs(helligkeit(g.farbe(600, 60)) - helligkeit(r.farbe(600, 60)));
        pruefpunkt_melden("Ueberstrahlen: fern vom Licht nichts", fern <= 2.0, "Unterschied %.1f", fern);
    }

    // Spalte 99 ist die letzte von Fleck 1, Spalte 100 die erste rechts davon: die helle Seite
    // muss heller werden, die dunkle dunkler, und zwar so weit, wie die Formel es sagt.
    void schaerfen() {
        Einstellungen& e = p.einstellungen;
        e.leuchten = 0;
        e.leuchtstaerke = 0.14f;
        e.schaerfe = 1.0f;
        uebergeben(0.4);
        const Schirmbild g = abgreifen();
        bild_ablegen(g, "11_schaerfen");
        const std::int32_t flaeche = farbabstand(r.farbe(60, 50), g.farbe(60, 50));
        pruefpunkt_melden("Schaerfen: glatte Flaeche bleibt", flaeche < 3, "Unterschied %d", flaeche);
        const std::int32_t kante = groesster_abstand_in_spalte(r, g, 100, 25, 74);
        const Kantenvergleich k = kante_vergleichen(r, g, 99, 100, 25, 74, e.schaerfe);
        pruefpunkt_melden("Schaerfen: Kante wird angehoben",
                          kante >= 3 && k.kleinste_wirkung >= 3.0 && k.groesste_abweichung <= schaerfe_spielraum,
                          "Unterschied %d, nach Formel mindestens %.1f, Abweichung hoechstens %.1f", kante,
                          k.kleinste_wirkung, k.groesste_abweichung);
    }

    void farbe_und_belichtung() {
        Einstellungen& e = p.einstellungen;
        e.schaerfe = 0.0f;
        e.farbe = 1;
        e.leuchten = e.smaa = 0;
        uebergeben(1.0);  // die Belichtung passt sich ueber die Zeit an
        const Schirmbild g = abgreifen();
        const double lampe = helligkeit(g.farbe(520, 220));
        pruefpunkt_melden("Farbe und Belichtung: Weiss bleibt Weiss", lampe >= 245.0, "Lampe %.0f (vorher 255)", lampe);
        const double dunkel_r = helligkeit(r.farbe(300, 330)), dunkel_g = helligkeit(g.farbe(300, 330));
        pruefpunkt_melden("Farbe und Belichtung: Dunkles bleibt dunkel", dunkel_g <= 1.25 * dunkel_r + 3.0,
                          "%.0f -> %.0f", dunkel_r, dunkel_g);
    }

    void alles_an() {
        Einstellungen& e = p.einstellungen;
        e.schaerfe = 0.35f;
        e.farbe = e.leuchten = e.smaa = 1;
        uebergeben(1.0);
        const Schirmbild g = abgreifen();
        const Helligkeitsmittel m = helligkeit_mitteln(r, g, breite, hoehe);
        pruefpunkt_melden("Alles an: Helligkeit bleibt im Rahmen",
                          m.anzahl > 0 && std::abs(m.vorher - m.nachher) < 30.0, "Mittel %.1f -> %.1f", m.vorher,
                          m.nachher);
        pruefpunkt_melden("Alles an: keine schwarzen Loecher", m.loecher == 0, "%d Punkte", m.loecher);
    }
};

}  // namespace

void effekte_pruefen(Effektpruefung& p) {
    Pruefung pr{p, {}};
    pr.alles_aus();
    pr.umschalten_ohne_bild();
    pr.kantenglaettung();
    pr.ueberstrahlen();
    pr.schaerfen();
    pr.farbe_und_belichtung();
    pr.alles_an();
}
