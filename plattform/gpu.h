// Grafikkarte: DXGI (Fabrik, Adapter, Ausgaenge, Bildkette) und Direct3D 11 (Geraet,
// Kontext, Texturen, Ansichten, Abtaster, Konstantenpuffer, Programme, Zeitabfragen).
// Jede Operation entspricht einem DXGI- oder D3D11-Aufruf, mit dessen Ergebnis und
// Fehlercodes; Zahlenwerte (Formate, Flags) sind die von Windows.
//
// Windows bildet jede Klasse auf ihr COM-Objekt ab, der Ersatz auf Vulkan. Der Ersatz
// haelt die Regeln von Direct3D 11 ein: Ursprung oben links (Texturen und uv),
// Punktmitten bei +0.5, Klemmen an den Raendern, discard laesst das Ziel unberuehrt,
// Konstantenpuffer-Aktualisierungen wirken in Zeichenreihenfolge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plattform/grundlagen.h"

namespace plattform {

// --- Codes -------------------------------------------------------------------------
constexpr Ergebnis dxgi_error_invalid_call = code(0x887A0001u);
constexpr Ergebnis dxgi_error_not_found = code(0x887A0002u);
constexpr Ergebnis dxgi_error_unsupported = code(0x887A0004u);
constexpr Ergebnis dxgi_error_device_removed = code(0x887A0005u);
constexpr Ergebnis dxgi_error_device_hung = code(0x887A0006u);
constexpr Ergebnis dxgi_error_device_reset = code(0x887A0007u);
constexpr Ergebnis dxgi_error_was_still_drawing = code(0x887A000Au);
// Abfrage noch nicht fertig (S_FALSE).
constexpr Ergebnis abfrage_nicht_fertig = 1;

// --- Zahlenwerte -------------------------------------------------------------------
// DXGI_FORMAT
constexpr std::uint32_t format_unbekannt = 0;
constexpr std::uint32_t format_r16g16b16a16_float = 10;
constexpr std::uint32_t format_r8g8b8a8_unorm = 28;
constexpr std::uint32_t format_r32_float = 41;
constexpr std::uint32_t format_r8g8_unorm = 49;
constexpr std::uint32_t format_r8_unorm = 61;
constexpr std::uint32_t format_b8g8r8a8_unorm = 87;
constexpr std::uint32_t format_d24_unorm_s8_uint = 45;  // Tiefe 24 Bit und Schablone 8 Bit

// D3D_FEATURE_LEVEL
constexpr std::uint32_t stufe_10_0 = 0xA000;
constexpr std::uint32_t stufe_10_1 = 0xA100;
constexpr std::uint32_t stufe_11_0 = 0xB000;
constexpr std::uint32_t stufe_11_1 = 0xB100;

// D3D11_CREATE_DEVICE_FLAG
constexpr std::uint32_t anlegen_bgra = 0x20;  // D3D11_CREATE_DEVICE_BGRA_SUPPORT

// DXGI_ADAPTER_FLAG
constexpr std::uint32_t adapter_software = 2;  // DXGI_ADAPTER_FLAG_SOFTWARE

// D3D11_USAGE
constexpr std::uint32_t nutzung_standard = 0;
constexpr std::uint32_t nutzung_unveraenderlich = 1;
constexpr std::uint32_t nutzung_dynamisch = 2;
constexpr std::uint32_t nutzung_bereitstellung = 3;  // STAGING

// D3D11_BIND_FLAG
constexpr std::uint32_t bindung_konstanten = 0x4;
constexpr std::uint32_t bindung_shaderquelle = 0x8;
constexpr std::uint32_t bindung_renderziel = 0x20;
constexpr std::uint32_t bindung_tiefe = 0x40;  // DEPTH_STENCIL

// D3D11_CPU_ACCESS_FLAG
constexpr std::uint32_t cpu_schreiben = 0x10000;
constexpr std::uint32_t cpu_lesen = 0x20000;

// D3D11_FILTER
constexpr std::uint32_t filter_punkt = 0x0;           // MIN_MAG_MIP_POINT
constexpr std::uint32_t filter_linear_mip_punkt = 0x14;  // MIN_MAG_LINEAR_MIP_POINT

// D3D11_TEXTURE_ADDRESS_MODE
constexpr std::uint32_t adresse_wiederholen = 1;  // WRAP
constexpr std::uint32_t adresse_klemmen = 3;      // CLAMP

// D3D11_COMPARISON_FUNC
constexpr std::uint32_t vergleich_nie = 1;
constexpr std::uint32_t vergleich_kleiner = 2;
constexpr std::uint32_t vergleich_gleich = 3;
constexpr std::uint32_t vergleich_ungleich = 6;
constexpr std::uint32_t vergleich_immer = 8;

// D3D11_STENCIL_OP
constexpr std::uint32_t schablone_behalten = 1;  // KEEP
constexpr std::uint32_t schablone_null = 2;      // ZERO
constexpr std::uint32_t schablone_ersetzen = 3;  // REPLACE

// D3D11_DEPTH_WRITE_MASK
constexpr std::uint32_t tiefe_nicht_schreiben = 0;  // ZERO
constexpr std::uint32_t tiefe_schreiben = 1;        // ALL

// D3D11_CLEAR_FLAG
constexpr std::uint32_t leeren_tiefe = 1;
constexpr std::uint32_t leeren_schablone = 2;

// D3D11_PRIMITIVE_TOPOLOGY
constexpr std::uint32_t topologie_dreiecke = 4;  // TRIANGLELIST

// D3D11_MAP und D3D11_MAP_FLAG
constexpr std::uint32_t abbilden_lesen = 1;
constexpr std::uint32_t abbilden_nicht_warten = 0x100000;  // DO_NOT_WAIT

// D3D11_QUERY
constexpr std::uint32_t abfrage_zeitstempel_unterbrechung = 3;  // TIMESTAMP_DISJOINT
constexpr std::uint32_t abfrage_zeitstempel = 2;                // TIMESTAMP

// D3D11_ASYNC_GETDATA_FLAG
constexpr std::uint32_t daten_nicht_abschicken = 1;  // DONOTFLUSH

// DXGI_SWAP_CHAIN_DESC1
constexpr std::uint32_t nutzung_renderziel_ausgabe = 0x20;  // DXGI_USAGE_RENDER_TARGET_OUTPUT
constexpr std::uint32_t skalierung_strecken = 0;            // DXGI_SCALING_STRETCH
constexpr std::uint32_t tausch_flip_nacheinander = 3;       // DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL
constexpr std::uint32_t tausch_flip_verwerfen = 4;          // DXGI_SWAP_EFFECT_FLIP_DISCARD
constexpr std::uint32_t alpha_ignorieren = 3;               // DXGI_ALPHA_MODE_IGNORE

// DXGI_MWA
constexpr std::uint32_t zuordnung_keine_fensteraenderung = 1;  // NO_WINDOW_CHANGES
constexpr std::uint32_t zuordnung_kein_alt_enter = 2;          // NO_ALT_ENTER

// --- Beschreibungen (Felder wie die Windows-Strukturen) ----------------------------
struct Adapterbeschreibung {  // DXGI_ADAPTER_DESC1 (das Noetige)
    Breittext beschreibung;   // Description bis zur abschliessenden Null
    std::uint32_t hersteller = 0, geraet = 0;  // VendorId, DeviceId
    std::uint64_t eigener_speicher = 0;        // DedicatedVideoMemory
    std::uint32_t flags = 0;                   // DXGI_ADAPTER_FLAG
};

struct Ausgabebeschreibung {  // DXGI_OUTPUT_DESC (das Noetige)
    Breittext geraetename;    // DeviceName
    bool am_desktop = false;  // AttachedToDesktop
    Monitorgriff monitor = 0; // Monitor
};

struct Texturbeschreibung {  // D3D11_TEXTURE2D_DESC
    std::uint32_t breite = 0, hoehe = 0;
    std::uint32_t mip_stufen = 1, feldgroesse = 1;
    std::uint32_t format = format_unbekannt;
    std::uint32_t probenzahl = 1, probenguete = 0;
    std::uint32_t nutzung = nutzung_standard;
    std::uint32_t bindung = 0;
    std::uint32_t cpu_zugriff = 0;
    std::uint32_t sonstiges = 0;
};

struct Anfangsdaten {  // D3D11_SUBRESOURCE_DATA
    const void* daten = nullptr;
    std::uint32_t zeilenabstand = 0;
    std::uint32_t scheibenabstand = 0;
};

struct Pufferbeschreibung {  // D3D11_BUFFER_DESC
    std::uint32_t groesse = 0;  // ByteWidth
    std::uint32_t nutzung = nutzung_standard;
    std::uint32_t bindung = 0;
    std::uint32_t cpu_zugriff = 0;
    std::uint32_t sonstiges = 0;
    std::uint32_t elementgroesse = 0;
};

struct Abtasterbeschreibung {  // D3D11_SAMPLER_DESC
    std::uint32_t filter = filter_punkt;
    std::uint32_t adresse_u = adresse_klemmen, adresse_v = adresse_klemmen, adresse_w = adresse_klemmen;
    float mip_verschiebung = 0.0f;
    std::uint32_t hoechste_anisotropie = 0;
    std::uint32_t vergleich = vergleich_nie;
    float randfarbe[4] = {0, 0, 0, 0};
    float kleinste_stufe = 0.0f;
    float groesste_stufe = 3.402823466e+38f;  // FLT_MAX
};

struct Schablonenschritte {  // D3D11_DEPTH_STENCILOP_DESC
    std::uint32_t fehlschlag = schablone_behalten;        // StencilFailOp
    std::uint32_t tiefe_fehlschlag = schablone_behalten;  // StencilDepthFailOp
    std::uint32_t bestanden = schablone_behalten;         // StencilPassOp
    std::uint32_t vergleich = vergleich_immer;            // StencilFunc
};

struct Tiefenzustandsbeschreibung {  // D3D11_DEPTH_STENCIL_DESC, Vorgaben wie Windows
    bool tiefe_an = true;                            // DepthEnable
    std::uint32_t tiefe_schreibmaske = tiefe_schreiben;  // DepthWriteMask
    std::uint32_t tiefe_vergleich = vergleich_kleiner;   // DepthFunc
    bool schablone_an = false;                       // StencilEnable
    std::uint8_t schablone_lesemaske = 0xFF, schablone_schreibmaske = 0xFF;
    Schablonenschritte vorn, hinten;  // FrontFace, BackFace
};

struct Kasten {  // D3D11_BOX; rechts, unten, hinten ausschliesslich
    std::uint32_t links = 0, oben = 0, vorn = 0, rechts = 0, unten = 0, hinten = 1;
};

struct Sichtbereich {  // D3D11_VIEWPORT
    float x = 0, y = 0, breite = 0, hoehe = 0, tiefe_min = 0, tiefe_max = 1;
};

struct Abbildung {  // D3D11_MAPPED_SUBRESOURCE
    void* daten = nullptr;
    std::uint32_t zeilenabstand = 0;
    std::uint32_t scheibenabstand = 0;
};

struct Zeitstempelunterbrechung {  // D3D11_QUERY_DATA_TIMESTAMP_DISJOINT, 16 Bytes
    std::uint64_t frequenz = 0;     // Zeitstempel je Sekunde
    std::int32_t unterbrochen = 0;  // BOOL Disjoint
    std::int32_t rest_ = 0;         // Auffuellung wie unter Windows
};
static_assert(sizeof(Zeitstempelunterbrechung) == 16);

struct Bildkettenbeschreibung {  // DXGI_SWAP_CHAIN_DESC1
    std::uint32_t breite = 0, hoehe = 0;
    std::uint32_t format = format_b8g8r8a8_unorm;
    bool stereo = false;
    std::uint32_t probenzahl = 1, probenguete = 0;
    std::uint32_t puffernutzung = nutzung_renderziel_ausgabe;
    std::uint32_t pufferzahl = 2;
    std::uint32_t skalierung = skalierung_strecken;
    std::uint32_t tauschart = tausch_flip_verwerfen;
    std::uint32_t alphamodus = alpha_ignorieren;
    std::uint32_t flags = 0;
};

// --- Shaderprogramme -----------------------------------------------------------------
// Ein Programm, wie es das Programm mitbringt: als HLSL-Text (Windows uebersetzt ihn mit
// D3DCompile) und als vorab uebersetztes SPIR-V (der Ersatz nimmt dieses; seine
// Einstiegsfunktion traegt den HLSL-Namen). Jede Plattform nimmt, was sie braucht.
struct Shaderquelle {
    const char* name = "";      // fuer Meldungen
    const char* hlsl = "";      // HLSL-Text
    std::size_t hlsl_laenge = 0;
    const char* einstieg = "";  // Einstiegsfunktion, etwa "voll_vs"
    const char* ziel = "";      // "vs_4_0" oder "ps_4_0"
    const unsigned char* spirv = nullptr;
    std::size_t spirv_groesse = 0;
};

// Fertiger Programmcode fuer vertexprogramm_anlegen / pixelprogramm_anlegen.
struct Programmcode {
    std::vector<std::uint8_t> bytes;  // DXBC (Windows) oder SPIR-V (Ersatz)
    std::string einstieg;             // Einstiegsfunktion
};

// Windows: D3DCompile mit Einstieg und Ziel der Quelle; 'meldung' bekommt die Meldungen
// des Uebersetzers (auch bei Erfolg, Warnungen). Ersatz: nimmt das SPIR-V unveraendert,
// meldung ist leer (ausser Tests geben eine vor); fehlt es, e_invalidarg.
Ergebnis shader_uebersetzen(const Shaderquelle& quelle, Programmcode& code, std::string& meldung);

// --- Objekte -----------------------------------------------------------------------
class Grafikgeraet;
class Textur;

class Ausgabe : public Objekt {  // IDXGIOutput
public:
    virtual Ergebnis beschreibung(Ausgabebeschreibung& b) = 0;  // GetDesc
};

class Adapter : public Objekt {  // IDXGIAdapter1
public:
    // EnumOutputs; dxgi_error_not_found hinter der letzten Ausgabe.
    virtual Ergebnis ausgabe_aufzaehlen(std::uint32_t index, Ref<Ausgabe>& ausgabe) = 0;
    virtual Ergebnis beschreibung(Adapterbeschreibung& b) = 0;  // GetDesc1
};

class Ressource : public Objekt {};  // ID3D11Resource

class Textur : public Ressource {  // ID3D11Texture2D
public:
    virtual void beschreibung(Texturbeschreibung& b) = 0;  // GetDesc
};

class Puffer : public Ressource {};          // ID3D11Buffer
class Zielansicht : public Objekt {};        // ID3D11RenderTargetView
class Quellansicht : public Objekt {};       // ID3D11ShaderResourceView
class Abtaster : public Objekt {};           // ID3D11SamplerState
class Vertexprogramm : public Objekt {};     // ID3D11VertexShader
class Pixelprogramm : public Objekt {};      // ID3D11PixelShader
class Abfrage : public Objekt {};            // ID3D11Query
class Tiefenansicht : public Objekt {};      // ID3D11DepthStencilView
class Tiefenzustand : public Objekt {};      // ID3D11DepthStencilState

class Bildkette : public Objekt {  // IDXGISwapChain1
public:
    // ResizeBuffers; anzahl 0 und format_unbekannt behalten das Bisherige.
    virtual Ergebnis puffer_anpassen(std::uint32_t anzahl, std::uint32_t breite, std::uint32_t hoehe,
                                     std::uint32_t format, std::uint32_t flags) = 0;
    virtual Ergebnis puffer_holen(std::uint32_t index, Ref<Textur>& puffer) = 0;  // GetBuffer als Textur
    virtual Ergebnis zeigen(std::uint32_t sync_abstand, std::uint32_t flags) = 0;  // Present
};

class Fabrik2;

class Fabrik : public Objekt {  // IDXGIFactory1
public:
    // EnumAdapters1; dxgi_error_not_found hinter dem letzten Adapter.
    virtual Ergebnis adapter_aufzaehlen(std::uint32_t index, Ref<Adapter>& adapter) = 0;
    // QueryInterface nach IDXGIFactory2.
    virtual Ergebnis als_fabrik2(Ref<Fabrik2>& fabrik) = 0;
    virtual Ergebnis fenster_zuordnen(Fenstergriff fenster, std::uint32_t flags) = 0;  // MakeWindowAssociation
    // Die dxgi.dll ist die von DXVK (sie kennt ihre eigene Schnittstelle IDXGIVkMonitorInfo).
    virtual bool ist_dxvk() = 0;
};

class Fabrik2 : public Fabrik {  // IDXGIFactory2
public:
    // CreateSwapChainForHwnd, ohne Vollbildbeschreibung und ohne Ausgabebeschraenkung.
    virtual Ergebnis bildkette_anlegen(Grafikgeraet* geraet, Fenstergriff fenster, const Bildkettenbeschreibung& b,
                                       Ref<Bildkette>& kette) = 0;
};

// CreateDXGIFactory1 (nach IDXGIFactory1).
Ergebnis fabrik_anlegen(Ref<Fabrik>& fabrik);

class Mehrfadenschutz : public Objekt {  // ID3D10Multithread
public:
    virtual void schutz_setzen(bool an) = 0;  // SetMultithreadProtected
};

class Dxgigeraet : public Objekt {  // IDXGIDevice1
public:
    virtual Ergebnis hoechste_bildlatenz_setzen(std::uint32_t bilder) = 0;  // SetMaximumFrameLatency
};

class Grafikkontext : public Objekt {  // ID3D11DeviceContext (der unmittelbare)
public:
    virtual void zustand_loeschen() = 0;                          // ClearState
    virtual void topologie_setzen(std::uint32_t topologie) = 0;   // IASetPrimitiveTopology
    virtual void vertexprogramm_setzen(Vertexprogramm* p) = 0;    // VSSetShader
    virtual void pixelprogramm_setzen(Pixelprogramm* p) = 0;      // PSSetShader
    // PSSetConstantBuffers / PSSetSamplers / PSSetShaderResources ab 'erster'; nullptr leert den Platz.
    virtual void ps_konstanten_setzen(std::uint32_t erster, std::uint32_t anzahl, Puffer* const* puffer) = 0;
    virtual void ps_abtaster_setzen(std::uint32_t erster, std::uint32_t anzahl, Abtaster* const* abtaster) = 0;
    virtual void ps_quellen_setzen(std::uint32_t erster, std::uint32_t anzahl, Quellansicht* const* quellen) = 0;
    // OMSetRenderTargets mit einem Ziel (oder keinem: nullptr), ohne Tiefe.
    virtual void ziel_setzen(Zielansicht* ziel) = 0;
    // OMSetRenderTargets mit einem Ziel (oder keinem) und einer Tiefen-/Schablonenansicht
    // (oder keiner), gleich gross wie Direct3D 11 es verlangt (der Ersatz verwirft sonst den Aufruf).
    virtual void ziel_mit_tiefe_setzen(Zielansicht* ziel, Tiefenansicht* tiefe) = 0;
    // OMSetDepthStencilState; nullptr ist der Vorgabezustand (Tiefe an, Schablone aus).
    virtual void tiefenzustand_setzen(Tiefenzustand* zustand, std::uint32_t bezugswert) = 0;
    virtual void sichtbereich_setzen(const Sichtbereich& bereich) = 0;  // RSSetViewports mit einem
    virtual void zeichnen(std::uint32_t ecken, std::uint32_t erste) = 0;  // Draw
    virtual void ziel_leeren(Zielansicht* ziel, const float farbe[4]) = 0;  // ClearRenderTargetView
    // ClearDepthStencilView; flags aus leeren_tiefe und leeren_schablone.
    virtual void tiefe_leeren(Tiefenansicht* ansicht, std::uint32_t flags, float tiefe, std::uint8_t schablone) = 0;
    // CopySubresourceRegion; kasten nullptr = ganze Quelle.
    virtual void bereich_kopieren(Ressource* ziel, std::uint32_t ziel_unter, std::uint32_t x, std::uint32_t y,
                                  std::uint32_t z, Ressource* quelle, std::uint32_t quell_unter,
                                  const Kasten* kasten) = 0;
    virtual void ressource_kopieren(Ressource* ziel, Ressource* quelle) = 0;  // CopyResource
    // UpdateSubresource; kasten nullptr = ganze Unterressource (Puffer: immer ganz).
    virtual void unterressource_schreiben(Ressource* ziel, std::uint32_t unter, const Kasten* kasten,
                                          const void* daten, std::uint32_t zeilenabstand,
                                          std::uint32_t scheibenabstand) = 0;
    // Map / Unmap (Bereitstellungstexturen zum Lesen).
    virtual Ergebnis abbilden(Ressource* r, std::uint32_t unter, std::uint32_t art, std::uint32_t flags,
                              Abbildung& abbildung) = 0;
    virtual void abbildung_loesen(Ressource* r, std::uint32_t unter) = 0;
    virtual void abschicken() = 0;  // Flush
    virtual void beginnen(Abfrage* a) = 0;  // Begin
    virtual void beenden(Abfrage* a) = 0;   // End
    // GetData: s_ok mit den Daten, abfrage_nicht_fertig (S_FALSE) solange das Ergebnis fehlt.
    virtual Ergebnis daten_holen(Abfrage* a, void* daten, std::uint32_t groesse, std::uint32_t flags) = 0;
};

class Grafikgeraet : public Objekt {  // ID3D11Device
public:
    virtual void unmittelbarer_kontext(Ref<Grafikkontext>& kontext) = 0;  // GetImmediateContext
    virtual Ergebnis entfernungsgrund() = 0;                               // GetDeviceRemovedReason
    // QueryInterface nach ID3D10Multithread / IDXGIDevice1; fehlt es: e_nointerface.
    virtual Ergebnis mehrfadenschutz_abfragen(Ref<Mehrfadenschutz>& schutz) = 0;
    virtual Ergebnis dxgigeraet_abfragen(Ref<Dxgigeraet>& geraet) = 0;

    virtual Ergebnis textur_anlegen(const Texturbeschreibung& b, const Anfangsdaten* anfang, Ref<Textur>& t) = 0;
    virtual Ergebnis puffer_anlegen(const Pufferbeschreibung& b, const Anfangsdaten* anfang, Ref<Puffer>& p) = 0;
    // Ansichten mit Standardbeschreibung (Format der Textur, Mip-Stufe 0).
    virtual Ergebnis zielansicht_anlegen(Ressource* r, Ref<Zielansicht>& ansicht) = 0;
    virtual Ergebnis quellansicht_anlegen(Ressource* r, Ref<Quellansicht>& ansicht) = 0;
    // CreateDepthStencilView mit Standardbeschreibung (Textur mit bindung_tiefe, Mip-Stufe 0).
    virtual Ergebnis tiefenansicht_anlegen(Ressource* r, Ref<Tiefenansicht>& ansicht) = 0;
    virtual Ergebnis abtaster_anlegen(const Abtasterbeschreibung& b, Ref<Abtaster>& abtaster) = 0;
    virtual Ergebnis tiefenzustand_anlegen(const Tiefenzustandsbeschreibung& b, Ref<Tiefenzustand>& zustand) = 0;
    // CreateVertexShader / CreatePixelShader aus Programmcode, ohne Klassenbindung.
    virtual Ergebnis vertexprogramm_anlegen(const Programmcode& code, Ref<Vertexprogramm>& p) = 0;
    virtual Ergebnis pixelprogramm_anlegen(const Programmcode& code, Ref<Pixelprogramm>& p) = 0;
    virtual Ergebnis abfrage_anlegen(std::uint32_t art, Ref<Abfrage>& abfrage) = 0;  // CreateQuery
};

// D3D11CreateDevice mit dem Adapter, D3D_DRIVER_TYPE_UNKNOWN, ohne Softwaremodul, den
// Flags, der Stufenliste und D3D11_SDK_VERSION; liefert Geraet, gewaehlte Stufe und den
// unmittelbaren Kontext. Kennt die Laufzeit eine Stufe der Liste nicht (11.1): e_invalidarg.
Ergebnis geraet_anlegen(Adapter* adapter, std::uint32_t flags, const std::uint32_t* stufen, std::uint32_t anzahl,
                        Ref<Grafikgeraet>& geraet, std::uint32_t& stufe, Ref<Grafikkontext>& kontext);

}  // namespace plattform
