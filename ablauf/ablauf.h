// Ein Lauf der Bildverbesserung auf einem OMSI-Fenster.
//
// Karte des Ordners:
//   ablauf.h/.cpp   das Objekt, Start in fester Reihenfolge, Beenden, Zerstoeren
//   schritt.cpp     ein Durchgang der Schleife: Nachrichten, Bild holen, Innenflaeche,
//                   Rechnen und Zeigen, Lage; die Helfer in der Reihenfolge ihres Aufrufs
//   ausschnitt.*    reine Abbildung der Innenflaeche auf den Bildausschnitt (Runden, Klemmen)
//   zeitschritt.h   der Zeitschritt der Kette zwischen zwei Bildern
//   zeitmessung.*   der Ring der GPU-Zeitabfragen
//   zeitraum.cpp    was ein Berichtszeitraum zaehlt (Verzoegerung, Bildstrom)
//   bericht.cpp     die zwei Berichtszeilen und das Zaehlen und Melden der Lage
//   sperre.cpp      nie still nichts: die Zeile, wenn kein verbessertes Bild zu sehen ist
//   fensterbildwache.*  unter Wine: haelt noch ein Compositor die Fensterbilder (rein)
//   bildsperre_zeilen.h  die Zeilen, wenn der Compositor im Lauf fort ist
//
// Der Aufrufer (Ueberwachung oder Selbsttest) baut fuer jeden Lauf ein neues Ablauf-Objekt,
// ruft starten, dann schritt, bis es false liefert, dazwischen berichten, und zuletzt beenden.
// Alles laeuft auf dem einen Faden, dem das Ueberlagerungsfenster gehoert.
#pragma once

#include <cstdint>
#include <string>

#include "ablauf/fensterbildwache.h"
#include "ablauf/zeitmessung.h"
#include "einstellungen/einstellungen.h"
#include "effekte/effekte.h"
#include "grafik/aufnahme.h"
#include "grafik/geraet.h"
#include "grafik/schirmprobe.h"
#include "grafik/ueberlagerung.h"
#include "plattform/fenster.h"
#include "plattform/gpu.h"
#include "plattform/system.h"

// Was ein Bericht zaehlt und danach als Ganzes zuruecksetzt.
struct Zeitraum {
    std::int32_t bilder = 0;  // gezeigt in diesem Zeitraum
    Grafikzeiten gpu;
    // Verzoegerung vom Aufnehmen bis zum Zeigen: Summe und Anzahl nur von 0 bis unter 1000 ms,
    // Kleinstes und Groesstes von allen Proben.
    double verzoegerung_summe = 0;
    std::int32_t verzoegerung_anzahl = 0;
    double verzoegerung_min = 0, verzoegerung_max = 0;
    std::int32_t verzoegerung_negativ = 0;
    // Bildstrom.
    std::int32_t luecken = 0;  // ueber 50 ms
    double groesste_luecke = 0;
    std::int32_t alte_bilder = 0;  // nicht spaeter als das vorige
    // Lage.
    std::int32_t versteckt = 0, gezeigt = 0, verschoben = 0, reihenfolge = 0, schicht = 0, omsi_ueber_bild = 0;

    void verzoegerung_zaehlen(double ms);
};

class Ablauf {
public:
    Ablauf() = default;
    ~Ablauf();
    Ablauf(const Ablauf&) = delete;
    Ablauf& operator=(const Ablauf&) = delete;

    // Baut Geraet, Effektkette, Ueberlagerung und Aufnahme in dieser Reihenfolge.
    // false: 'fehler' und 'code' (3, 4 oder 6) sagen warum; das Gebaute bleibt bis beenden.
    bool starten(plattform::Fenstergriff omsi_fenster, const Einstellungen& e);
    // Ein Durchgang; false: der Lauf ist zu Ende, 'ende' sagt warum.
    bool schritt(std::uint32_t warten_ms);
    // Die zwei Berichtszeilen; beginnt einen neuen Berichtszeitraum.
    void berichten();
    // Sicher auf halb gestarteten und schon beendeten Laeufen.
    void beenden();

    // Die Teile eines Durchgangs (der Selbsttest und die Tests rufen sie auch einzeln).
    bool bild_holen(std::int64_t& bildzeit);
    bool innenflaeche(plattform::Rechteck& r);
    void rechnen_und_zeigen();
    void grafikzeiten_abholen(bool warten);
    void lage_melden(const LageErgebnis& r);
    // Zaehlt ein genutztes Bild mit seiner Aufnahmezeit (100 ns) in den Bildstrom.
    void bildstrom_zaehlen(std::int64_t bildzeit);
    // Eine Verzoegerungsprobe: vom Aufnehmen (Bildzeit in 100 ns) bis jetzt.
    void verzoegerung_messen(std::int64_t bildzeit);

    // --- Felder in Deklarationsreihenfolge (zerstoert wird rueckwaerts) ---
    // Ergebnis: vom Start und vom Ende eines Laufs geschrieben, vom Aufrufer gelesen.
    std::string fehler;
    std::uint32_t code = 0;
    std::string ende;
    // Die Teile, in dieser Reihenfolge gebaut.
    Geraet geraet;
    Effekte effekte;
    Ueberlagerung ueberlagerung;
    Aufnahme aufnahme;
    // Vom Aufrufer zwischen zwei Schritten geschrieben (nach einer Aenderung der Einstellungen).
    Einstellungen einstellungen;
    bool neu_zeichnen = false;  // letztes Bild mit den neuen Einstellungen noch einmal zeigen

    // Von der Schleife gefuehrt.
    plattform::Fenstergriff omsi = 0;
    bool gezeigt = false;  // mindestens ein Bild gezeigt; bis dahin bleibt die Ueberlagerung versteckt
    bool geraet_verloren = false;
    std::int32_t inhalt_breite = 0, inhalt_hoehe = 0;    // Inhalt des zuletzt genutzten Bilds
    std::int32_t fenster_breite = 0, fenster_hoehe = 0;  // OMSIs Aussenfenster beim letzten Bild
    double groesse_geaendert_seit = 0;                   // neue Aussengroesse gesehen; 0 = keine
    std::uint32_t bilder_gezeigt = 0;                    // seit dem Start, nie zurueckgesetzt
    double letzter_schritt = 0;                          // Zeit des letzten Rechnens; 0 = keins
    Zeitring zeitring;

    // Von den Berichten gefuehrt: der Zeitraum wird je Bericht als Ganzes zurueckgesetzt,
    // der Rest lebt den ganzen Lauf.
    double zeitraum_beginn = 0;
    Zeitraum zeitraum;
    double letzte_gpu_zeit = 0;        // Mittel des letzten Berichts mit GPU-Zeiten
    std::int64_t letzte_bildzeit = 0;  // 100 ns; 0 = noch keins
    std::int32_t lage_zeilen = 0;      // hoechstens 40 je Ablauf
    // Verworfene Bilder der Aufnahme (zaehlt ueber Laeufe hinweg), wie weit schon berichtet.
    std::uint32_t verworfen_gemeldet = plattform::aufnahme_verworfene_bilder();
    bool omsi_oben_zuletzt = false;
    bool omsi_oben_bekannt = false;
    bool besitzer_fehlt = false;       // gemeldet: die Ueberlagerung bekam ihren Besitzer nicht zurueck
    // Nur unter Wine: was der Schirm an Punkten der Ueberlagerung zeigt (grafik/schirmprobe.h).
    bool schirmprobe_an = false;
    double naechste_schirmprobe = 0;
    schirmprobe::Verlauf sicht;
    Fensterbildwache wache;
    bool frisches_bild = false;    // versteckt: die Kette hat ein Bild von nach dem Verstecken
    // Versteckt ohne frisches Bild: so oft verlangt der Ablauf das letzte noch einmal.
    static constexpr double verlangen_abstand = 0.5;
    double naechstes_verlangen = 0;
    bool probe_gezeichnet = false;  // Probe: das Bild ist nach dem Zeigen noch einmal gezeigt
    // Nie still nichts (sperre.cpp): seit wann kein verbessertes Bild zu sehen ist, weil die
    // Aufnahme zurueckhaelt oder noch nichts lieferte (0 = es ist zu sehen), und ob das gesagt ist.
    static constexpr double sperre_frist = 5.0;
    double sperre_seit = 0;
    bool sperre_gemeldet = false;
    bool gestartet = false;  // starten gelang
    bool ohne_bild_gemeldet = false;
    // Laenger als die Frist ohne Bild: der Bericht sagt "zurueckgehalten (sperre_kurz())".
    bool zurueckgehalten() const;
    std::string sperre_kurz() const;
    void sperre_nachsehen();
    // Am Ende eines gestarteten Laufs ohne ein einziges gezeigtes Bild: eine Zeile, einmal.
    void ohne_bild_melden();

private:
    bool nachrichten_abarbeiten();
    bool groesse_einrichten(std::int32_t breite, std::int32_t hoehe, std::int32_t bild_breite,
                            std::int32_t bild_hoehe);
    void lage_halten();
    void schirm_nachsehen(const plattform::Rechteck& ziel);
    void wache_melden();
    // Wann das Bild mit dieser Bildzeit (100 ns) aufgenommen wurde, in der Zeit von sekunden().
    double aufgenommen_um(std::int64_t bildzeit) const;
};
