// Ein Lauf der Bildverbesserung auf einem OMSI-Fenster.
//
// Karte des Ordners:
//   ablauf.h/.cpp   das Objekt, Start in fester Reihenfolge, Beenden, Zerstoeren
//   schritt.cpp     ein Durchgang der Schleife: Nachrichten, Bild holen, Innenflaeche,
//                   Rechnen und Zeigen, Lage; die Helfer in der Reihenfolge ihres Aufrufs
//   ausschnitt.*    reine Abbildung der Innenflaeche auf den Bildausschnitt (Runden, Klemmen)
//   zeitmessung.*   der Ring der GPU-Zeitabfragen
//   bericht.cpp     die zwei Berichtszeilen und das Zaehlen und Melden der Lage
//
// Der Aufrufer (Ueberwachung oder Selbsttest) baut fuer jeden Lauf ein neues Ablauf-Objekt,
// ruft starten, dann schritt, bis es false liefert, dazwischen berichten, und zuletzt beenden.
#pragma once

#include <cstdint>
#include <string>

#include "einstellungen/einstellungen.h"
#include "effekte/effekte.h"
#include "grafik/aufnahme.h"
#include "grafik/geraet.h"
#include "grafik/ueberlagerung.h"
#include "plattform/fenster.h"
#include "plattform/gpu.h"

// Eine Zeitmessung der Kette auf der GPU: Unterbrechungsabfrage, Zeitstempel davor und danach.
struct Zeitmessung {
    plattform::Ref<plattform::Abfrage> unterbrechung;
    plattform::Ref<plattform::Abfrage> anfang;
    plattform::Ref<plattform::Abfrage> ende;
    bool offen = false;  // gemessen, Ergebnis noch nicht abgeholt
};

class Ablauf {
public:
    Ablauf() = default;
    ~Ablauf();
    Ablauf(const Ablauf&) = delete;
    Ablauf& operator=(const Ablauf&) = delete;

    // Baut Geraet, Effektkette, Ueberlagerung und Aufnahme in dieser Reihenfolge.
    // false: 'fehler' und 'code' (3, 4 oder 6) sagen warum.
    bool starten(plattform::Fenstergriff omsi_fenster, const Einstellungen& e);
    // Ein Durchgang; false: der Lauf ist zu Ende, 'ende' sagt warum.
    bool schritt(std::uint32_t warten_ms);
    // Die zwei Berichtszeilen; beginnt einen neuen Berichtszeitraum.
    void berichten();
    // Sicher auf halb gestarteten und schon beendeten Laeufen.
    void beenden();

    bool bild_holen(std::int64_t& bildzeit);
    bool innenflaeche(plattform::Rechteck& r);
    void rechnen_und_zeigen();
    void grafikzeiten_abholen(bool warten);
    void lage_melden(const LageErgebnis& r);

    // --- Felder in Deklarationsreihenfolge (zerstoert wird rueckwaerts) ---
    std::string fehler;
    std::uint32_t code = 0;
    std::string ende;
    Geraet geraet;
    Effekte effekte;
    Ueberlagerung ueberlagerung;
    Aufnahme aufnahme;
    Einstellungen einstellungen;  // der Aufrufer darf sie zwischen zwei Schritten ersetzen

    plattform::Fenstergriff omsi = 0;
    bool gezeigt = false;
    bool geraet_verloren = false;
    bool neu_zeichnen = false;  // vom Aufrufer gesetzt: letztes Bild mit neuen Einstellungen zeigen

    std::int32_t inhalt_breite = 0, inhalt_hoehe = 0;    // Inhalt des zuletzt genutzten Bilds
    std::int32_t fenster_breite = 0, fenster_hoehe = 0;  // OMSIs Aussenfenster beim letzten Bild
    double groesse_geaendert_seit = 0;
    std::uint32_t bilder_gezeigt = 0;  // seit dem Start, nie zurueckgesetzt
    double letzter_schritt = 0;

    Zeitmessung zeitmessungen[4];
    std::int32_t naechste_messung = 0;

    // Berichtszeitraum: von jedem Bericht zurueckgesetzt (Ausnahmen stehen dabei).
    struct Zeitraum {
        double beginn = 0;  // nie 0 gesetzt, sondern auf den Berichtszeitpunkt
        std::int32_t bilder = 0;
        double gpu_summe = 0, gpu_hoechst = 0;
        std::int32_t gpu_anzahl = 0;
        double verzoegerung_summe = 0;
        std::int32_t verzoegerung_anzahl = 0;
        double verzoegerung_min = 0, verzoegerung_max = 0;
        std::int32_t verzoegerung_negativ = 0;
        std::int32_t luecken = 0;  // ueber 50 ms
        double groesste_luecke = 0;
        std::int32_t alte_bilder = 0;
        std::int32_t versteckt = 0, gezeigt = 0, verschoben = 0, reihenfolge = 0, schicht = 0,
                     omsi_ueber_bild = 0;
    } zeitraum;
    double letzte_gpu_zeit = 0;  // Mittel des letzten Berichts mit GPU-Zeiten; nie zurueckgesetzt
    std::int64_t letzte_bildzeit = 0;  // 100 ns; nie vom Bericht zurueckgesetzt

    // Lage: ueber den ganzen Lauf.
    std::int32_t lage_zeilen = 0;  // hoechstens 40 je Ablauf
    bool omsi_oben_zuletzt = false;
    bool omsi_oben_bekannt = false;
};
