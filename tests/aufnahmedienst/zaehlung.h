// Was der nachgebildete Aufnahmedienst mitzaehlt und was ein Test einstellt.
//
// Einstellen: die Umgebungsvariable KRANICH_AUFNAHMEDIENST des Prozesses, der den Dienst laedt,
// "name=wert" durch ';' getrennt (siehe dokumente/aufnahmedienst.md). Lesen: der Bericht, eine
// Datei "name=wert" je Zeile, geschrieben, wenn der Prozess endet und jedes Mal, wenn der
// letzte Gegenstand des Dienstes verschwindet.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace dienst {

// Jede Art lebender Gegenstaende, die der Dienst zaehlt.
enum class Art : int {
    element,      // GraphicsCaptureItem
    vorrat,       // Direct3D11CaptureFramePool
    bild,         // Direct3D11CaptureFrame
    oberflaeche,  // IDirect3DSurface eines Bildes
    sitzung,      // GraphicsCaptureSession
    handler,      // vom Dienst gehaltene Empfaenger des Programms
    operation,    // RequestAccessAsync
    anmeldung,    // angemeldete Ereignisempfaenger (FrameArrived, Closed)
    anzahl
};

void zaehlen(Art art, int schritt);
long lebend(Art art);

// Zaehlt einen Gegenstand, solange er lebt.
template <Art A>
struct Lebend {
    Lebend() { zaehlen(A, +1); }
    ~Lebend() { zaehlen(A, -1); }
    Lebend(const Lebend&) = delete;
    Lebend& operator=(const Lebend&) = delete;
};

// Aufzeichnungen fuer den Bericht: der letzte Wert, ein Zaehler, ein Hoechstwert.
void setzen(const char* name, std::int64_t wert);
void erhoehen(const char* name, std::int64_t schritt = 1);
void hoechstens(const char* name, std::int64_t wert);
void text_setzen(const char* name, const std::string& wert);

void bericht_schreiben();
// Ein Wert des Berichts, wie er jetzt waere; -1, wenn es ihn (noch) nicht gibt.
std::int64_t wert_lesen(const char* name);

// Was der Test eingestellt hat.
enum class Version { w24h2, w2004, w1903 };
enum class Zugriffsantwort { erlaubt, verweigert, fehler };
struct Einstellung {
    Version version = Version::w24h2;
    Zugriffsantwort zugriff = Zugriffsantwort::erlaubt;
    HRESULT fehler_element = S_OK;  // CreateForWindow
    HRESULT fehler_vorrat = S_OK;   // CreateFreeThreaded
    HRESULT fehler_start = S_OK;    // StartCapture
    HRESULT fehler_bild = S_OK;     // TryGetNextFrame ...
    long fehler_bild_ab = 0;        // ... sobald so viele Bilder ausgegeben sind
    long schliessen_nach = 0;       // Closed nach so vielen erzeugten Bildern (0: nie)
    DWORD takt_ms = 16;             // Abstand der Bilder
    DWORD halten_ms = 2000;         // laenger gehalten nach dem naechsten Bild: ein Fehler
    std::wstring bericht;           // Datei des Berichts (leer: keiner)
};
const Einstellung& einstellung();

// Zeit auf der Grundlage von QueryPerformanceCounter in 100 ns.
std::int64_t jetzt_100ns();

}  // namespace dienst
