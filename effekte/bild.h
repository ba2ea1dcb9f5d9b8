// Die Werte, die die Pixelprogramme lesen: der Konstantenpuffer Bild (einmal je
// Bild), der Puffer Durchgang (vor jedem Durchgang), und wie die Einstellungen die
// Durchgaenge schalten. Alles ohne GPU berechenbar.
#pragma once

#include <cstddef>
#include <cstdint>

#include "einstellungen/einstellungen.h"

// Register b0: zehn Register zu vier 32-bit-Gleitkommazahlen, Register n ab Byte 16 n.
struct Bild {
    float g_leuchten[4];    // Schwelle, Knie, Staerke, Nachtanhebung
    float g_belichtung[4];  // Ziel, Minimum, Maximum, Gewicht der Automatik
    float g_ton[4];         // Belichtung, Weisspunkt, Kontrast, Saettigung
    float g_bild[4];        // Farbtemperatur, Toenung, Vignette, Rauschen
    float g_anhebung[4];    // Anhebung rgb, Verfahren der Tonabbildung (-1 = keine)
    float g_gamma[4];       // Gamma rgb, Rauschsaat
    float g_verstaerk[4];   // Verstaerkung rgb
    float g_metrik[4];      // 1/W, 1/H, W, H
    float g_schaerfe[4];    // Schaerfe, Flaechendaempfung, Schaerfen an, Pruefbild
    float g_seite[4];       // W/H
};
static_assert(offsetof(Bild, g_leuchten) == 0);
static_assert(offsetof(Bild, g_belichtung) == 16);
static_assert(offsetof(Bild, g_ton) == 32);
static_assert(offsetof(Bild, g_bild) == 48);
static_assert(offsetof(Bild, g_anhebung) == 64);
static_assert(offsetof(Bild, g_gamma) == 80);
static_assert(offsetof(Bild, g_verstaerk) == 96);
static_assert(offsetof(Bild, g_metrik) == 112);
static_assert(offsetof(Bild, g_schaerfe) == 128);
static_assert(offsetof(Bild, g_seite) == 144);
static_assert(sizeof(Bild) == 160);

// Register b1: Schritt, Unschaerfeschritt oder Anpassungsrate, je nach Durchgang.
struct Durchgang {
    float g_wechsel[4];
};
static_assert(sizeof(Durchgang) == 16);

// Welche Stufen laufen. Das Pruefbild schaltet alle anderen ab.
struct Schalter {
    bool pruefbild = false;
    bool farbe = false;
    bool leuchten = false;
    bool smaa = false;
    bool schaerfen = false;
};

Schalter schalter_bestimmen(const Einstellungen& e);

// Bild fuer eine Kettengroesse W x H und die Uhrzeit (Sekunden).
Bild bild_fuellen(const Einstellungen& e, std::int32_t breite, std::int32_t hoehe, double zeit);

// Rate, mit der die angepasste Leuchtdichte dem gemessenen Wert folgt; 1 direkt
// nach dem (Neu-)Einrichten, damit der erste Wert der gemessene ist.
float anpassungsrate(const Einstellungen& e, bool zurueckgesetzt, double dt);

// Die vier Schritte der Unschaerfe des Ueberstrahlens, in Punkten des halben Bilds.
constexpr int unschaerfe_stufen = 4;
float unschaerfe_schritt(const Einstellungen& e, int stufe);
