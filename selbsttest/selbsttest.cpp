// Der Selbsttest: ein eigenes Quellfenster mit dem Probebild steht fuer OMSI, ein echter Ablauf
// laeuft darauf, und jede Pruefung ist eine Zeile im Protokoll. Die Schritte stehen in der
// Reihenfolge, in der sie laufen; spaetere bauen auf dem Fensterzustand der frueheren auf.
#include "selbsttest/selbsttest.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "ablauf/ablauf.h"
#include "einstellungen/einstellungen.h"
#include "grafik/faehigkeiten.h"
#include "plattform/fenster.h"
#include "plattform/system.h"
#include "protokoll/fehlertext.h"
#include "protokoll/protokoll.h"
#include "selbsttest/deckung.h"
#include "selbsttest/effektpruefung.h"
#include "selbsttest/leistung.h"
#include "selbsttest/probebild.h"
#include "selbsttest/probefenster.h"
#include "selbsttest/probelauf.h"
#include "selbsttest/pruefpunkt.h"
#include "selbsttest/schirmbild.h"
#include "selbsttest/schirmpruefung.h"

using namespace plattform;

namespace {

// Die Einstellungsdatei eines Launchers, mit allem, was das Lesen aushalten muss: fremde
// Schluessel davor und danach, andere Schreibweise und Leerzeichen um das Gleichheitszeichen.
constexpr char probedatei[] =
    "name=Probant\r\nbild_an=1\r\nbild_farbe=0\r\nbild_leuchten=1\r\nbild_smaa=0\r\nBild_Schaerfe = 60\r\n"
    "lenkkamera=1\r\n";
static_assert(sizeof probedatei - 1 == 103);

int zusammenfassen() {
    const Pruefstand& s = pruefstand();
    Protokoll::zeile("Selbsttest: %d von %d bestanden", s.bestanden, s.gesamt);
    return s.bestanden == s.gesamt ? 0 : 1;
}

void einstellungen_pruefen() {
    const Breittext pfad = zwischenordner() + u"kranich-bild-probe.ini";
    Ref<Schreibdatei> datei;
    if (gelungen(datei_anlegen(pfad, datei))) {
        std::uint32_t geschrieben = 0;
        datei->schreiben(probedatei, sizeof probedatei - 1, geschrieben);
    }
    datei.freigeben();  // zu, bevor gelesen wird
    Einstellungen e;
    const bool gelesen = einstellungen_lesen(pfad, e);
    datei_loeschen(pfad);
    pruefpunkt_melden(
        "Einstellungen des Launchers lesbar",
        gelesen && e.an == 1 && e.farbe == 0 && e.leuchten == 1 && e.smaa == 0 && std::fabs(e.schaerfe - 0.6) < 0.001,
        "an=%d farbe=%d leuchten=%d smaa=%d schaerfe=%.2f", e.an, e.farbe, e.leuchten, e.smaa,
        static_cast<double>(e.schaerfe));

    Einstellungen ohne;
    const bool ohne_gelesen = einstellungen_lesen(pfad, ohne);
    pruefpunkt_melden("Ohne Datei: Bildverbesserung aus", !ohne_gelesen && ohne.an == 0, "%s", "");
}

bool sichtbar(Fenstergriff f) { return f && fenster_gibt_es(f) && fenster_sichtbar(f); }

// Bis hierher: Aufnahme, Ueberlagerung und Pruefbild am ersten Ort der Quelle.
void bild_pruefen(Ablauf& a, Fenstergriff quelle) {
    laufen_lassen(a, 1.0);
    const auto bilder = static_cast<int>(a.bilder_gezeigt);  // seit dem Start
    pruefpunkt_melden("Bilder kommen an", bilder >= 10, "%d Bilder in einer Sekunde", bilder);

    Rechteck k;
    klientrechteck(quelle, k);
    pruefpunkt_melden("Bildgroesse = Klientbereich", a.effekte.breite == k.breite() && a.effekte.hoehe == k.hoehe(),
                      "%dx%d gegen %ldx%ld", a.effekte.breite, a.effekte.hoehe, static_cast<long>(k.breite()),
                      static_cast<long>(k.hoehe()));

    // Das Eingangsbild ist der Klientbereich ohne Titelleiste und Rahmen, ab (0, 0): jeder Fleck
    // bis an seine Kanten am Platz, Zeile 0 und Spalte 0 schon das Bild, nicht der Rahmen.
    std::vector<std::uint32_t> szene;
    if (!szene_lesen(a, szene) || a.effekte.breite <= 0) {
        pruefpunkt_melden("Szene lesbar", false, "%s", "");
    } else {
        Schirmbild eingang;
        eingang.bereich = {0, 0, a.effekte.breite, a.effekte.hoehe};
        eingang.punkte = std::move(szene);
        int treffer = 0;
        Fehlstelle erste;
        for (const Probefleck& f : probebild_flecken) {
            const Fehlstelle fehl = fleck_genau(eingang, f, false, 4);
            if (!fehl.gefunden) ++treffer;
            else if (!erste.gefunden) erste = fehl;
        }
        const Fehlstelle rand = raender_genau(eingang, false, 4);
        if (!erste.gefunden) erste = rand;
        char stelle[96] = "";
        if (erste.gefunden)
            std::snprintf(stelle, sizeof stelle, ", bei (%d, %d) soll %06X, ist %06X", erste.x, erste.y, erste.soll,
                          erste.ist);
        pruefpunkt_melden("Aufnahme trifft die Flecken (Titelleiste abgeschnitten)", treffer == 4 && !rand.gefunden,
                          "%d von 4%s", treffer, stelle);
    }

    pruefpunkt_melden("Ueberlagerung sichtbar", sichtbar(a.ueberlagerung.fenster), "%s", "");
    flecken_pruefen("Pruefbild", quelle, true);

    Rechteck w;
    fensterrechteck(quelle, w);
    Schirmbild umgebung;
    schirm_abgreifen({w.links - 12, w.oben - 12, w.rechts + 12, w.unten + 12}, umgebung);
    bild_ablegen(umgebung, "03_fenster_mit_umgebung");

    Punkt ursprung{0, 0};
    klient_zu_schirm(quelle, ursprung);
    const Punkt mitte{(ursprung.x + ursprung.x + k.breite()) / 2, (ursprung.y + ursprung.y + k.hoehe()) / 2};
    const Fenstergriff unter_maus = wurzelfenster(fenster_am_punkt(mitte));
    pruefpunkt_melden("Maus und Klicks gehen an das Spiel", unter_maus == quelle,
                      "unter der Maus liegt %p, Spiel %p, Ueberlagerung %p", reinterpret_cast<void*>(unter_maus),
                      reinterpret_cast<void*>(quelle), reinterpret_cast<void*>(a.ueberlagerung.fenster));
}

// Die Schichten: eine Leiste des Spiels ueber dem Spiel, Vollbild (oberste Schicht) und Fenstermodus.
void schichten_pruefen(Ablauf& a, Fenstergriff quelle) {
    const Fenstergriff leiste = probeleiste_anlegen(quelle);
    laufen_lassen(a, 0.4);
    const Fenstergriff ue = a.ueberlagerung.fenster;
    // Neu angelegt liegt die Leiste ganz oben. Direkt unter die Ueberlagerung geschoben liegt sie
    // zwischen ihr und dem Spiel: die Ueberlagerung muss darunter, direkt ueber das Spiel, und nicht
    // an die Spitze ihrer Schicht, wo sie die Leiste verdecken wuerde.
    fenster_setzen(leiste, ue, 0, 0, 0, 0, nur_reihenfolge);
    laufen_lassen(a, 0.4);

    Schirmbild g;
    klient_abgreifen(quelle, g);
    pruefpunkt_melden("Client-Fenster bleibt ueber dem Bild", farbabstand(g.farbe(140, 180), probe_magenta) < 9,
                      "ist %06X", g.farbe(140, 180));
    pruefpunkt_melden("Ueberlagerung liegt direkt ueber dem Spiel", fenster_darueber(quelle) == ue, "%s", "");

    fenster_setzen(quelle, einfuegen_immer_oben, 0, 0, 0, 0, nur_reihenfolge);
    laufen_lassen(a, 0.3);
    fenster_setzen(leiste, einfuegen_immer_oben, 0, 0, 0, 0, nur_reihenfolge);
    laufen_lassen(a, 0.3);
    pruefpunkt_melden("Vollbild: Ueberlagerung zieht in die oberste Schicht mit",
                      (fenster_exstil(ue) & exstil::immer_oben) && fenster_darueber(quelle) == ue, "%s", "");
    klient_abgreifen(quelle, g);
    pruefpunkt_melden("Vollbild: Client-Fenster weiter obenauf", farbabstand(g.farbe(140, 180), probe_magenta) < 9,
                      "ist %06X", g.farbe(140, 180));
    pruefpunkt_melden("Vollbild: Bild weiter bearbeitet", farbabstand(g.farbe(60, 50), probe_fleck1_umgekehrt) < 9,
                      "%s", "");

    fenster_setzen(quelle, einfuegen_nicht_immer_oben, 0, 0, 0, 0, nur_reihenfolge);
    laufen_lassen(a, 0.3);
    pruefpunkt_melden("Fenstermodus: Ueberlagerung verlaesst die oberste Schicht",
                      !(fenster_exstil(ue) & exstil::immer_oben), "%s", "");
    pruefpunkt_melden("Fenstermodus: Ueberlagerung liegt direkt ueber dem Spiel", fenster_darueber(quelle) == ue, "%s",
                      "");

    fenster_setzen(quelle, einfuegen_immer_oben, 0, 0, 0, 0, nur_reihenfolge);
    laufen_lassen(a, 0.3);
    fenster_zerstoeren(leiste);
}

// Verschieben, Groesse aendern, Minimieren und Zurueckholen.
void bewegung_pruefen(Ablauf& a, Fenstergriff quelle) {
    Rechteck w;
    fensterrechteck(quelle, w);
    const Rechteck neu = probequelle_aussen(800, 450);
    fenster_setzen(quelle, einfuegen_oben, w.links + 60, w.oben + 40, neu.breite(), neu.hoehe(),
                   lage::ohne_reihenfolge | lage::ohne_aktivieren);
    neu_malen_lassen(quelle, false);
    laufen_lassen(a, 0.8);
    pruefpunkt_melden("Groesse folgt dem Fenster", a.effekte.breite == 800 && a.effekte.hoehe == 450, "%dx%d",
                      a.effekte.breite, a.effekte.hoehe);
    flecken_pruefen("Nach Verschieben", quelle, true);

    fenster_zeigen(quelle, zeigen::minimieren);
    laufen_lassen(a, 0.5);
    pruefpunkt_melden("Spiel minimiert: Ueberlagerung versteckt", !sichtbar(a.ueberlagerung.fenster), "%s", "");
    fenster_zeigen(quelle, zeigen::ohne_aktivieren);
    fenster_zeigen(quelle, zeigen::wiederherstellen);
    laufen_lassen(a, 1.0);
    pruefpunkt_melden("Spiel zurueck: Ueberlagerung wieder da", sichtbar(a.ueberlagerung.fenster), "%s", "");
}

void ende_pruefen(Ablauf& a, Fenstergriff quelle) {
    neumalen().fenster = 0;
    fenster_zerstoeren(quelle);
    const double schluss = sekunden() + 1.5;
    bool geendet = false;
    while (!geendet && sekunden() < schluss) geendet = !a.schritt(10);
    pruefpunkt_melden("Spiel zu: Ablauf endet", geendet, "%s", a.ende.c_str());
}

}  // namespace

int selbsttest() {
    Protokoll::zeile("Selbsttest der Bildverbesserung");
    const Windowsversion v = windowsversion_lesen();
    const Faehigkeiten f = faehigkeiten_pruefen();
    Protokoll::zeile("  Windows %lu.%lu (Build %lu), gelber Rahmen %s", static_cast<unsigned long>(v.haupt),
                     static_cast<unsigned long>(v.neben), static_cast<unsigned long>(v.build),
                     f.rahmen_abschaltbar ? "abschaltbar" : "nicht abschaltbar");

    einstellungen_pruefen();

    pruefpunkt_melden("Windows kann Fenster aufnehmen", f.aufnahme_moeglich, "%s",
                      plattform::aufnahmeweg_beschreibung().c_str());
    pruefpunkt_melden("Mauszeiger ausblendbar", f.mauszeiger_ausblendbar, "%s", "");
    if (!f.aufnahme_moeglich) return zusammenfassen();

    probeklassen_anmelden();
    const Fenstergriff quelle = probequelle_anlegen(640, 360);
    neumalen().fenster = quelle;
    schlafen(200);

    // Das Pruefbild an: so zeigt sich auf dem Schirm, ob das Bild durch die Kette ging.
    Einstellungen probe;
    probe.an = 1;
    probe.pruefbild = 1;
    auto ablauf = std::make_unique<Ablauf>();
    const bool gestartet = ablauf->starten(quelle, probe);
    pruefpunkt_melden("Ablauf startet", gestartet, "%s", ablauf->fehler.c_str());
    if (!gestartet) {
        neumalen().fenster = 0;
        fenster_zerstoeren(quelle);
        const int ergebnis = zusammenfassen();
        ablauf.reset();
        return ergebnis;
    }

    bild_pruefen(*ablauf, quelle);
    schichten_pruefen(*ablauf, quelle);
    bewegung_pruefen(*ablauf, quelle);
    Effektpruefung effekte{*ablauf, quelle, probe};
    effekte_pruefen(effekte);

    ablauf->berichten();
    pruefpunkt_melden("Zeit auf der Grafikkarte gemessen", ablauf->letzte_gpu_zeit > 0, "%.3f ms",
                      ablauf->letzte_gpu_zeit);

    ende_pruefen(*ablauf, quelle);

    Protokoll::zeile("  (aufraeumen)");
    ablauf->beenden();
    Protokoll::zeile("  (aufgeraeumt)");
    leistung_messen(1920, 1080);
    leistung_messen(2560, 1440);

    const int ergebnis = zusammenfassen();
    ablauf.reset();
    return ergebnis;
}
