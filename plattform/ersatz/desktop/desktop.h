// Der Zustand des Ersatz-Desktops: Klassen, Fenster in ihrer Reihenfolge, die
// Nachrichtenschlangen der Faeden, Bildschirme. Eine Sperre schuetzt alles; Fensterfunktionen
// laufen immer ohne sie, auf dem Faden, der das Fenster angelegt hat.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "plattform/fenster.h"

namespace plattform::ersatz {

struct Klasse {
    Breittext name;
    Fensterfunktion funktion = nullptr;
    std::uint32_t stil = 0;
};

struct Zeitgeber {
    std::uintptr_t kennung = 0;
    double periode = 0;  // s
    double faellig = 0;  // s der Desktop-Uhr
};

// Ein Bild mit Zeilen von oben, Punkte 0x00RRGGBB (Bytes B, G, R, 0).
struct Punktbild {
    std::int32_t breite = 0, hoehe = 0;
    std::vector<std::uint32_t> punkte;
    void groesse_setzen(std::int32_t b, std::int32_t h, std::uint32_t fuellung);
};

struct Fensterdaten {
    Fenstergriff griff = 0;
    const Klasse* klasse = nullptr;
    Breittext titel;
    std::uint32_t stil = 0, exstil = 0;
    Rechteck rechteck;           // aussen, auf dem Schirm
    Rechteck normal;             // Lage vor dem Minimieren
    std::thread::id faden;
    std::uint32_t prozess = 0;
    bool ungueltig = false, loeschen = false;
    std::vector<Zeitgeber> zeitgeber;
    Punktbild flaeche;           // Klientbereich, wie die Fensterfunktion ihn malt
    Punktbild praesentiert;      // letztes Bild einer Bildkette; leer = keines
    // Zaehlt jedes Malen in die Flaeche und jedes praesentierte Bild: fuer DWM ist das neuer
    // Inhalt, auch wenn dieselben Punkte entstehen, und die Aufnahme liefert dafuer ein Bild.
    std::uint64_t gemalt = 0;
    bool schicht_gesetzt = false;
    std::uint8_t alpha = 255;
    std::uint32_t verhuellt = 0;
    bool im_abbau = false;
    // Nur gemerkt (GW_OWNER, GWLP_HWNDPARENT): die Reihenfolge folgt dem Besitzer nicht wie unter
    // Windows, wo ein besessenes Fenster immer ueber ihm liegt.
    Fenstergriff besitzer = 0;
};

struct Schlange {
    std::deque<Nachricht> eingestellt;
    bool ende = false;
    int ende_code = 0;
};

struct Monitor {
    Monitorgriff griff = 0;
    Rechteck bereich, arbeitsbereich;
    Breittext name;
    Anzeigemodus modus;
};

// Unsichtbarer und sichtbarer Rahmen eines Fensters: Aussen- minus Klientrechteck je Seite,
// dazu der unsichtbare Ziehrand links, rechts und unten (wie bei Windows 10).
struct Rahmenmass {
    std::int32_t links = 0, oben = 0, rechts = 0, unten = 0, unsichtbar = 0;
};
Rahmenmass rahmenmass(std::uint32_t stil, std::uint32_t exstil);

// Haelt die Sperre des Desktops fuer einen Block.
using Sperre = std::lock_guard<std::recursive_mutex>;

struct Desktop {
    std::recursive_mutex sperre;
    std::condition_variable_any weckruf;
    std::deque<Klasse> klassen;
    std::map<Fenstergriff, std::unique_ptr<Fensterdaten>> fenster;
    std::vector<Fenstergriff> reihenfolge;  // von oben nach unten; Schicht "immer oben" zuerst
    Fenstergriff vordergrund = 0;
    Fenstergriff naechster_griff = 0x20010;
    std::map<std::thread::id, Schlange> schlangen;
    std::vector<Monitor> monitore;

    Fensterdaten* finden(Fenstergriff f);
    Schlange& schlange(std::thread::id faden) { return schlangen[faden]; }
    void wecken() { weckruf.notify_all(); }

    // Reihenfolge: nimmt das Fenster heraus und setzt es wie SetWindowPos mit 'danach' ein.
    void einordnen(Fensterdaten& f, Fenstergriff danach);
    void herausnehmen(Fenstergriff f);
    // Aktiviert das oberste dafuer taugliche Fenster ausser 'ausser' (oder keines).
    void naechstes_aktivieren(Fenstergriff ausser);
    Rechteck klientrechteck_schirm(const Fensterdaten& f) const;
    // Passt die Klientflaeche an die Groesse des Klientbereichs an; eine neue Groesse heisst neu malen.
    void klientflaeche_anpassen(Fensterdaten& f);
    Rechteck sichtbare_grenzen(const Fensterdaten& f) const;
    void monitore_anfangen();
};

// Ruft die Fensterfunktion direkt auf (SendMessage), aber nur auf dem Faden des Fensters; fuer
// Fenster anderer Faeden geschieht nichts (Antwort 0). Ohne die Sperre aufzurufen.
std::intptr_t senden(Fenstergriff fenster, std::uint32_t nachricht, std::uintptr_t w, std::intptr_t l);

// Der eine Desktop des Prozesses; beim ersten Gebrauch angelegt.
Desktop& desktop();
// Die Uhr des Desktops in Sekunden (monoton).
double desktop_zeit();

}  // namespace plattform::ersatz
