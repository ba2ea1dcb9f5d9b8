// Pruefungen am Schirm: ob das Quellfenster frei liegt, und ob die Ueberlagerung das Probebild
// deckungsgleich ueber dem Klientbereich zeigt.
#pragma once

#include "plattform/fenster.h"
#include "selbsttest/schirmbild.h"

// true, wenn fuenf Stellen des Klientbereichs das Fenster selbst treffen; sonst ein
// gescheiterter Pruefpunkt, der das verdeckende Fenster nennt.
bool frei_sichtbar(plattform::Fenstergriff fenster, const char* bezeichnung);

// Greift den Klientbereich des Fensters auf dem Schirm ab (Stellen in Klientkoordinaten).
bool klient_abgreifen(plattform::Fenstergriff fenster, Schirmbild& bild);

// Die vier Flecken, der Fleck unten rechts und die vier Ecken des Probebilds, wie sie auf dem
// Schirm erscheinen; 'umgekehrt': unter dem Pruefbild (jeder Kanal 255 - c).
void flecken_pruefen(const char* bezeichnung, plattform::Fenstergriff fenster, bool umgekehrt);
