// Was die Ersatz-Aufnahme Tests einstellen laesst und was sie fuer Tests mitzaehlt.
// Scheitern laesst sich jeder Aufruf mit ersatz::stoerung und dem Namen des Windows-Aufrufs:
// "CreateDirect3D11DeviceFromDXGIDevice", "RoGetActivationFactory", "CreateForWindow",
// "get_Size", "add_Closed", "remove_Closed", "CreateFreeThreaded", "Recreate",
// "TryGetNextFrame", "add_FrameArrived", "remove_FrameArrived", "CreateCaptureSession",
// "get_ContentSize", "get_Surface", "GetInterface", "get_SystemRelativeTime",
// "put_IsCursorCaptureEnabled", "put_IsBorderRequired", "put_MinUpdateInterval",
// "StartCapture", "RequestAccessAsync", und IClosable::Close als "Direct3D11CaptureFrame.Close",
// "GraphicsCaptureSession.Close" und "Direct3D11CaptureFramePool.Close".
#pragma once

#include <atomic>
#include <cstdint>

#include "plattform/aufnahme.h"

namespace plattform::ersatz {

struct Aufnahmestand {
    // Einstellbar: die Antwort auf RequestAccessAsync (AppCapabilityAccessStatus).
    std::atomic<std::int32_t> zugriff{zugriff_erlaubt};
    // Einstellbar: was die Sitzung als Grund nennt, Bilder zurueckzuhalten. Ausser bei 'keine'
    // haelt sie sie wirklich zurueck wie die Aufnahme ueber GDI und liefert danach das Bild, das
    // dann zu sehen ist.
    std::atomic<Bildsperre> bildsperre{Bildsperre::keine};

    // Mitgezaehlt.
    std::atomic<int> zugriffsbitten{0};       // RequestAccessAsync
    std::atomic<int> lebende_geraete{0};      // IDirect3DDevice-Huellen
    std::atomic<int> lebende_elemente{0};     // GraphicsCaptureItem
    std::atomic<int> lebende_vorraete{0};     // Direct3D11CaptureFramePool
    std::atomic<int> lebende_sitzungen{0};    // GraphicsCaptureSession
    std::atomic<int> sitzungen_geschlossen{0};
    std::atomic<int> vorraete_geschlossen{0};
    std::atomic<int> bilder_geschlossen{0};
    std::atomic<int> bilder_geliefert{0};     // in den Vorrat gelegt
    std::atomic<int> neu_angelegt{0};         // gelungene Recreate
    std::atomic<int> starts{0};               // StartCapture
    std::atomic<int> mauszeiger{-1};          // letzter IsCursorCaptureEnabled; -1 = nie gesetzt
    std::atomic<int> rahmen{-1};              // letzter IsBorderRequired; -1 = nie gesetzt
    std::atomic<std::int64_t> abstand{-1};    // letzter MinUpdateInterval; -1 = nie gesetzt
};

Aufnahmestand& aufnahmestand();
void aufnahmestand_zuruecksetzen();

// Der naechste Aufruf von laufzeitfehler_meldung mit diesem Code antwortet mit 'text', wie
// die eingeschraenkte Beschreibung, die Windows einem Fehler beigibt; danach ist sie verbraucht.
void laufzeitfehler_beschreiben(Ergebnis code, const Breittext& text);

}  // namespace plattform::ersatz
