// Das Zeichnen des Testspiels mit Direct3D 9, wie OMSI: ein Geraet im Fenstermodus auf dem
// Spielfenster, jedes Bild ganz neu gemalt und mit Present gezeigt.
#pragma once

#include <windows.h>

#include <d3d9.h>

#include <string>

class Zeichner {
public:
    ~Zeichner();
    // Legt das Geraet fuer 'fenster' an, mit Puffern in dessen Klientgroesse.
    bool anlegen(HWND fenster, std::string& fehler);
    // Malt ein Bild: schwarz, oder die vier Viertel mit dem Block an 'block_x'; zeigt es. Folgt
    // dabei der Klientgroesse des Fensters und einem verlorenen Geraet.
    bool malen(bool schwarz, int block_x, std::string& fehler);
    int breite() const { return static_cast<int>(angaben.BackBufferWidth); }
    int hoehe() const { return static_cast<int>(angaben.BackBufferHeight); }

private:
    bool zuruecksetzen(std::string& fehler);

    HWND fenster = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* geraet = nullptr;
    D3DPRESENT_PARAMETERS angaben{};
};
