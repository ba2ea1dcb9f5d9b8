// Fensteraufnahme: Windows.Graphics.Capture mit dem Direct3D-11-Geraet der Grafikkarte.
// Jede Operation entspricht einem Aufruf der Windows-Laufzeit; wo die Laufzeit eine
// Ausnahme wirft, steht hier ihr Code, und laufzeitfehler_meldung liefert ihren Text.
//
// Die Ereignisse (FrameArrived, Closed) laufen auf Faeden des Systems. Nach dem Abmelden
// ruft die Plattform den Empfaenger nie wieder auf, auch wenn das Abmelden scheitert oder
// ein Aufruf gerade unterwegs war: sie wartet ihn ab.
#pragma once

#include <cstdint>

#include "plattform/gpu.h"
#include "plattform/grundlagen.h"

namespace plattform {

// Windows.Graphics.SizeInt32
struct GroesseInt32 {
    std::int32_t breite = 0;
    std::int32_t hoehe = 0;
};

inline bool operator==(const GroesseInt32& a, const GroesseInt32& b) {
    return a.breite == b.breite && a.hoehe == b.hoehe;
}

// EventRegistrationToken; 0 = keine Anmeldung.
using Anmeldemarke = std::int64_t;

// DirectXPixelFormat::B8G8R8A8UIntNormalized (dieselbe Anordnung wie DXGI_FORMAT_B8G8R8A8_UNORM).
constexpr std::int32_t pixelformat_b8g8r8a8 = 87;

// GraphicsCaptureAccessKind
constexpr std::int32_t zugriffsart_randlos = 0;       // Borderless
constexpr std::int32_t zugriffsart_programmatisch = 1;  // Programmatic

// AppCapabilityAccessStatus
constexpr std::int32_t zugriff_vom_system_verweigert = 0;  // DeniedBySystem
constexpr std::int32_t zugriff_nicht_erklaert = 1;         // NotDeclaredByApp
constexpr std::int32_t zugriff_vom_nutzer_verweigert = 2;  // DeniedByUser
constexpr std::int32_t zugriff_nachfrage_noetig = 3;       // UserPromptRequired
constexpr std::int32_t zugriff_erlaubt = 4;                // Allowed

// Code, mit dem eine abgebrochene asynchrone Operation endet (ERROR_CANCELLED als HRESULT).
constexpr Ergebnis e_abgebrochen = code(0x800704C7u);

// Was ein Ereignis der Aufnahme ausloest. Laeuft auf einem Faden des Systems.
class Ereignisempfaenger : public Objekt {
public:
    virtual void ausgeloest() = 0;
};

// Windows.Graphics.DirectX.Direct3D11.IDirect3DDevice: das Geraet, wie die Aufnahme es nimmt.
class Aufnahmegeraet : public Objekt {};

// CreateDirect3D11DeviceFromDXGIDevice mit dem IDXGIDevice 'dxgi' des Geraets 'd3d', als
// IDirect3DDevice. Windows nimmt nur 'dxgi'; der Ersatz legt die Bilder auf 'd3d' an.
Ergebnis aufnahmegeraet_anlegen(Grafikgeraet* d3d, Dxgigeraet* dxgi, Ref<Aufnahmegeraet>& geraet);

// GraphicsCaptureItem: das aufgenommene Fenster.
class Aufnahmeelement : public Objekt {
public:
    virtual Ergebnis groesse(GroesseInt32& g) = 0;  // Size
    // add_Closed / remove_Closed
    virtual Ergebnis geschlossen_anmelden(const Ref<Ereignisempfaenger>& empfaenger, Anmeldemarke& marke) = 0;
    virtual Ergebnis geschlossen_abmelden(Anmeldemarke marke) = 0;
};

// IGraphicsCaptureItemInterop, die Aktivierungsfabrik von GraphicsCaptureItem.
class Elementfabrik : public Objekt {
public:
    // CreateForWindow mit der Schnittstellenkennung von GraphicsCaptureItem. Gelingt der
    // Aufruf ohne Element, bleibt 'element' leer.
    virtual Ergebnis fuer_fenster(Fenstergriff fenster, Ref<Aufnahmeelement>& element) = 0;
};
Ergebnis elementfabrik_holen(Ref<Elementfabrik>& fabrik);  // RoGetActivationFactory

// Direct3D11CaptureFrame: ein aufgenommenes Bild.
class Aufnahmebild : public Objekt {
public:
    virtual Ergebnis inhaltsgroesse(GroesseInt32& g) = 0;  // ContentSize
    // Surface, dort IDirect3DDxgiInterfaceAccess::GetInterface nach ID3D11Texture2D.
    virtual Ergebnis textur(Ref<Textur>& textur) = 0;
    // SystemRelativeTime: 100-ns-Schritte auf der Zeitbasis von QueryPerformanceCounter.
    virtual Ergebnis systemzeit(std::int64_t& zeit) = 0;
    virtual Ergebnis schliessen() = 0;  // IClosable::Close
    // Ohne Entsprechung in Windows.Graphics.Capture (dort tut es nichts; Windows liefert nach einer
    // neuen Groesse oder dem Wiederherstellen ohnehin neu): der Ablauf hat dieses Bild nicht genutzt.
    // Die nachgebildeten Aufnahmen liefern ein stehendes Bild nur einmal und liefern es danach
    // wieder. Auch nach schliessen erlaubt: dann liest die Aufnahme ein Bild, das schon genutzt
    // war, noch einmal (gilt nur fuer das zuletzt gelieferte).
    virtual void ungenutzt() {}
};

// Warum die Aufnahme ihre Bilder gerade zurueckhaelt. Windows.Graphics.Capture tut das nie; die
// Aufnahme ueber GDI unter Wine, solange sie nicht weiss, ob sie das Spiel oder nur das liest, was
// darueber liegt.
enum class Bildsperre : std::uint8_t {
    keine,
    ungeklaert,          // noch offen, ob die Fensterbilder gehalten werden (etwa ein schwarzer Start)
    ohne_fensterbilder,  // kein Compositor haelt die Fensterbilder (mehr)
};

// GraphicsCaptureSession
class Aufnahmesitzung : public Objekt {
public:
    virtual Ergebnis mauszeiger_aufnehmen(bool an) = 0;       // put_IsCursorCaptureEnabled
    virtual Ergebnis rahmen_verlangen(bool an) = 0;           // put_IsBorderRequired
    virtual Ergebnis kleinster_abstand(std::int64_t ticks) = 0;  // put_MinUpdateInterval (100 ns)
    virtual Ergebnis starten() = 0;                           // StartCapture
    virtual Ergebnis schliessen() = 0;                        // IClosable::Close
    // Warum die Sitzung gerade keine Bilder liefert; von jedem Faden lesbar.
    virtual Bildsperre bildsperre() const { return Bildsperre::keine; }
};

// Direct3D11CaptureFramePool
class Bildvorrat : public Objekt {
public:
    virtual Ergebnis neu_anlegen(Aufnahmegeraet* geraet, std::int32_t format, std::int32_t anzahl,
                                 GroesseInt32 groesse) = 0;  // Recreate
    // TryGetNextFrame: s_ok und leeres 'bild', wenn keines wartet.
    virtual Ergebnis naechstes_bild(Ref<Aufnahmebild>& bild) = 0;
    // add_FrameArrived / remove_FrameArrived
    virtual Ergebnis bild_angekommen_anmelden(const Ref<Ereignisempfaenger>& empfaenger, Anmeldemarke& marke) = 0;
    virtual Ergebnis bild_angekommen_abmelden(Anmeldemarke marke) = 0;
    virtual Ergebnis sitzung_anlegen(Aufnahmeelement* element, Ref<Aufnahmesitzung>& sitzung) = 0;  // CreateCaptureSession
    virtual Ergebnis schliessen() = 0;  // IClosable::Close
};

// Direct3D11CaptureFramePool.CreateFreeThreaded (ueber die Aktivierungsfabrik).
Ergebnis bildvorrat_frei_anlegen(Aufnahmegeraet* geraet, std::int32_t format, std::int32_t anzahl,
                                 GroesseInt32 groesse, Ref<Bildvorrat>& vorrat);

// GraphicsCaptureAccess.RequestAccessAsync(art) und Warten ohne Zeitgrenze auf die Antwort.
// 'status' ist AppCapabilityAccessStatus. Eine abgebrochene Operation ergibt e_abgebrochen,
// eine gescheiterte ihren Fehlercode.
Ergebnis aufnahmezugriff_erbitten(std::int32_t art, std::int32_t& status);

// Der Text zu einem Fehler, den gerade ein Aufruf dieses Fadens gemeldet hat: die
// Beschreibung, die die Laufzeit dem Fehler beigegeben hat, wenn ihr Code passt (die
// eingeschraenkte bevorzugt), sonst der Systemtext des Codes; Leerraum am Ende entfernt.
// Sofort nach dem gescheiterten Aufruf zu holen.
Breittext laufzeitfehler_meldung(Ergebnis code);

// Nach einem Start der Aufnahme, der mit 'fehler' scheiterte: unter Wine, wenn die Aufnahme ueber
// Windows.Graphics.Capture lief und der Fehler sagt, dass der Dienst dort nicht wirklich da ist
// (nicht umgesetzt, nicht angemeldet, Funktion fehlt), gilt fortan die Aufnahme ueber GDI. true:
// gewechselt, die Aufnahme ist neu zu starten. Auf Windows nie: dort gilt der Fehler.
bool aufnahme_ausweichen(Ergebnis fehler);

}  // namespace plattform
