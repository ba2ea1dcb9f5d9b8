// Die Einstellungen der Bildverbesserung: der Datensatz, die Einstellungsdatei des
// Launchers mit ihren "bild_"-Schluesseln und das Nachlesen bei Aenderungen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plattform/system.h"

// Fester Aufbau, wird als Ganzes kopiert: fuenf Byte-Schalter, eine 32-bit-Ganzzahl,
// sonst 32-bit-Gleitkommazahlen. Felder ohne Schluessel haben immer ihren Vorgabewert.
struct Einstellungen {
    std::uint8_t an = 0;
    std::uint8_t farbe = 1;
    std::uint8_t leuchten = 1;
    std::uint8_t smaa = 1;
    float schaerfe = 0.35f;
    std::uint8_t pruefbild = 0;
    float belichtung_ziel = 0.14f;
    float belichtung_min = 0.85f;
    float belichtung_max = 1.15f;
    float anpassung_tempo = 0.8f;
    float belichtung = 1.0f;
    std::int32_t verfahren = 3;
    float weisspunkt = 4.0f;
    float kontrast = 1.02f;
    float saettigung = 1.0f;
    float farbtemperatur = 0.0f;
    float toenung = 0.0f;
    float leuchtstaerke = 0.14f;
    float leucht_schwelle = 0.92f;
    float leucht_knie = 0.2f;
    float nacht_anhebung = 1.15f;
    float leucht_radius = 0.6f;
    float flaechen_daempfung = 0.12f;
    float vignette = 0.0f;
    float rauschen = 0.3f;
};

static_assert(offsetof(Einstellungen, smaa) == 3);
static_assert(offsetof(Einstellungen, schaerfe) == 4);
static_assert(offsetof(Einstellungen, pruefbild) == 8);
static_assert(offsetof(Einstellungen, belichtung_ziel) == 12);
static_assert(offsetof(Einstellungen, verfahren) == 32);
static_assert(offsetof(Einstellungen, rauschen) == 84);
static_assert(sizeof(Einstellungen) == 88);

// Was ein gelungenes Lesen von der Datei sah: Schreibzeit und Groesse wie plattform::Dateistand
// und eine Pruefsumme des Inhalts. Zeit 0: nichts gelesen.
struct Lesestand {
    std::uint64_t zeit = 0;
    std::uint64_t groesse = 0;
    std::uint64_t pruefsumme = 0;
    friend bool operator==(const Lesestand&, const Lesestand&) = default;
};

// Zustand des Nachlesens: Pfad, was das letzte gelungene Lesen sah, der laufende Datensatz und
// der Schalter --erzwingen.
struct Einstellungswache {
    const std::u16string& pfad;
    Lesestand gelesen;
    Einstellungen& aktuell;
    const bool& erzwingen;
    // Ein neuer Stand der Datei, der beim naechsten Blick noch gleich sein muss, bevor er gilt:
    // ein Launcher, der die Datei in mehreren Zuegen schreibt, soll nicht mittendrin gelesen werden.
    // Die Pruefsumme zaehlt nur, wo Zeit und Groesse die des Gelesenen sind.
    bool vorgemerkt = false;
    Lesestand vorgemerkt_stand{};
    // Nach einer Pruefung: ein neuer Stand ist vorgemerkt, der zweite Blick soll bald folgen.
    bool nachschauen = false;
    // Sieht die Datei aus wie gelesen (Zeit und Groesse), wird sie nur geoeffnet, wenn der Melder
    // etwas an ihr meldete ('verdacht', bis ein Lesen gelingt) oder, wo es keinen Melder gibt,
    // bei jeder zwoelften Pruefung. Jedes Lesen liesse einen Launcher scheitern, der die Datei
    // gerade ohne Freigabe speichern will.
    plattform::Ref<plattform::Dateimelder> melder;
    bool verdacht = true;
    int pruefungen = 0;
};

// APPDATA + "\Kranich\settings.ini" (Trennzeichen der Plattform); leer, wenn APPDATA
// fehlt, leer ist oder 260 Zeichen oder mehr hat.
std::u16string einstellungen_standardpfad();
// Liest und zerlegt die Datei; schreibt den Datensatz nur bei Erfolg.
bool einstellungen_lesen(const std::u16string& pfad, Einstellungen& ziel);
// Zerlegt einen Dateiinhalt in einen Datensatz, ausgehend von den Vorgaben.
Einstellungen einstellungen_zerlegen(const std::string& inhalt);
std::uint64_t einstellungen_dateizeit(const std::u16string& pfad);
void einstellungen_zeile(const Einstellungen& e);

enum class Ladeergebnis { gelesen, fehlt, unlesbar };
// Das Lesen beim Start, nach der Regel der Wache: ein Stand gilt erst, wenn zwei Blicke im Abstand
// von 100 ms ihn gleich sehen (Zeit, Groesse, Pruefsumme des Inhalts); fehlt die Datei bei zwei
// Blicken, bleibt der Datensatz, wie er ist. Ist sie da, aber nicht lesbar (gesperrt, staendig im
// Schreiben), wird sie etwa eine Sekunde lang wieder versucht; 'grund' sagt dann, woran es
// zuletzt scheiterte. Bei Erfolg: der Datensatz und 'stand' fuer die Wache.
Ladeergebnis einstellungen_laden(const std::u16string& pfad, Einstellungen& ziel, Lesestand& stand,
                                 std::string& grund);
// Liest nach, wenn sich die Datei geaendert hat und beim vorigen Blick schon so aussah; true, wenn
// sich der Datensatz aenderte. Zeit und Groesse wie beim letzten Lesen genuegen nicht: dann
// entscheidet die Pruefsumme des Inhalts. Gelesen ist ein Stand erst, wenn das Lesen gelang und
// die Datei dabei so blieb, wie der Blick sie sah; sonst bleibt die Aenderung offen, und eine
// spaetere Pruefung liest sie.
bool einstellungen_pruefen(Einstellungswache& wache);
