// Die Wache im Lauf unter Wine: haelt noch ein Compositor die Fensterbilder? Endet er (abgeschaltet,
// abgestuerzt, vom Desktop neu gestartet, oder picom leitet das Spiel am Schirm vorbei), liest die
// Aufnahme unter der Ueberlagerung schwarz oder deren eigenes Bild, und der Spieler saehe eine
// schwarze, weisse oder sich selbst verstaerkende Flaeche. Die Wache malt nichts auf das Spiel: sie
// urteilt aus den Lesungen der Schirmprobe (grafik/schirmprobe.h), die der Ablauf ohnehin nimmt.
//
// Ablauf der Entscheidung:
//   laeuft     die Ueberlagerung ist zu sehen. Zwei verdaechtige Lesungen hintereinander: verstecken.
//   versteckt  der Spieler sieht das Spiel selbst. Liegt das Spiel offen und hell genug, liest der
//              Ablauf es an den Punkten ('offen') und beginnt eine Probe.
//   probe      die Ueberlagerung zeigt fuer einen Augenblick ein Bild, das aufgenommen wurde, als
//              sie versteckt war (neue Bilder nimmt der Ablauf so lange nicht). Die naechste Lesung
//              entscheidet: gehalten -> laeuft; fehlt -> versteckt (nach zwei solchen Proben gilt
//              der Compositor als fort: eine Zeile, und eine Frist beginnt); unentschieden ->
//              zurueck, wie es vorher war.
// Kommt der Compositor zurueck, zeigt die naechste Probe es, und der Lauf geht ohne Neustart weiter.
// Unter XWayland liest der Schirm schwarz: ein dunkles Spiel weckt dort den Verdacht, aber offen
// liest der Schirm auch am hellen Spiel schwarz - dann schweigt die Wache fuer den ganzen Lauf.
// Bleibt er laenger als 'frist' fort, endet der Lauf wie ein Start ohne Compositor.
//
// Rein: kennt weder Fenster noch Uhr; der Ablauf gibt Lesungen und Zeit (Sekunden) hinein.
#pragma once

#include "grafik/schirmprobe.h"

class Fensterbildwache {
public:
    // So lange wartet der Lauf auf einen Compositor, bevor er aufgibt (Code 4): lang genug fuer einen
    // Desktop, der ihn neu startet, und fuer einen Spieler, der ihn mit einer Taste aus- und wieder
    // einschaltet.
    static constexpr double frist = 30.0;
    // Versteckt: so oft hoechstens eine Probe, solange der Compositor als fort gilt; nach einem
    // blossen Verdacht schneller.
    static constexpr double probeabstand_fort = 3.0;
    static constexpr double probeabstand_verdacht = 1.0;
    // So lange darf eine Probe auf eine Lesung warten, in der die Ueberlagerung auf dem Schirm liegt.
    static constexpr double probe_hoechstens = 1.5;
    // Nach dem Verstecken braucht der X-Server einen Augenblick, bis das Spiel offen liegt; was bis
    // dahin aufgenommen wurde, kann noch die Ueberlagerung sein.
    static constexpr double beruhigen = 0.3;
    // Nach einer Probe ohne Urteil zaehlt ein Verdacht so lange nicht: ein Bild, das die Kette kaum
    // aendert, sieht fuer die Lesung aus wie ihr eigenes, und verstecken aendert dann nichts.
    static constexpr double ruhe_nach_unentschieden = 10.0;
    static constexpr int verdacht_folge = 2;
    static constexpr int fehlt_folge = 2;

    enum class Stand { laeuft, versteckt, probe };
    enum class Meldung { keine, fort, wieder };

    // Eine Lesung, waehrend die Ueberlagerung zu sehen ist.
    void im_lauf(const schirmprobe::Punkt* punkte, int anzahl, double jetzt);
    // Versteckt: ist eine Probe dran? 'frisches_bild': die Kette hat ein Bild, das nach dem
    // Verstecken (und dem Beruhigen) aufgenommen wurde.
    bool probe_faellig(double jetzt, bool frisches_bild) const;
    // Versteckt: das Spiel offen gelesen (schirm und spiel zeigen es). true: die Probe beginnt, die
    // Ueberlagerung ist zu zeigen. Zu dunkel fuer ein Urteil: spaeter wieder.
    bool probe_beginnen(const schirmprobe::Punkt* punkte, int anzahl, double jetzt);
    // Eine Lesung waehrend der Probe.
    void in_probe(const schirmprobe::Punkt* punkte, int anzahl, double jetzt);
    // Die Aufnahme selbst meldet, dass die Fensterbilder fehlen (die Probe mit Marke vor dem
    // ersten Bild), oder, mit false, dass sie wieder gehalten werden. Ohne eigene Meldung: die
    // Zeile zur Bildsperre sagt der Ablauf.
    void aufnahme_meldet(bool ohne_fensterbilder, double jetzt);

    Stand stand() const { return stand_; }
    bool zeigen_erlaubt() const { return stand_ != Stand::versteckt; }
    bool bilder_nehmen() const { return stand_ != Stand::probe; }
    // Seit wann versteckt: Bilder, die vor versteckt_seit() + beruhigen aufgenommen wurden, koennen
    // noch die Ueberlagerung zeigen.
    double versteckt_seit() const { return versteckt_seit_; }
    bool fort() const { return fort_; }
    // Die Frist ist um, und eine Probe danach hat den Compositor noch immer fort gesehen: der Lauf
    // endet. Ohne Probe (OMSI minimiert oder verdeckt, waehrend der Spieler den Compositor wieder
    // einschaltet) endet er nicht auf Verdacht. Meldet die Aufnahme selbst das Fehlen, probt sie.
    bool aufgeben(double jetzt) const {
        return fort_ && jetzt - fort_seit_ >= frist && (von_aufnahme_ || nach_frist_belegt_);
    }
    // Was zu melden ist, einmal je Wechsel.
    Meldung meldung_holen();

private:
    void verstecken(double jetzt);
    void als_fort(double jetzt);
    void wieder_da();

    Stand stand_ = Stand::laeuft;
    int verdacht_ = 0;
    int fehlt_ = 0;
    double versteckt_seit_ = 0;
    double letzte_probe_ = 0;
    double probe_seit_ = 0;
    bool fort_ = false;  // der Compositor gilt als fort
    double fort_seit_ = 0;
    bool nach_frist_belegt_ = false;  // eine Probe nach Ablauf der Frist sah ihn fort
    double ruhe_bis_ = 0;
    bool von_aufnahme_ = false;
    bool schirm_blind_ = false;  // die Lesung sieht den Schirm nicht (XWayland): kein Urteil
    std::uint32_t offen_[schirmprobe::punktzahl] = {};
    Meldung meldung_ = Meldung::keine;
};
