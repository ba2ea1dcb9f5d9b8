// Die Zahlenwerte der Grafikschnittstelle muessen die von Windows sein: die Huellen
// reichen sie unveraendert an DXGI und Direct3D 11 weiter. Hier prueft der Uebersetzer
// jeden Wert und jede Strukturgroesse gegen die Windows-Koepfe.
#include <windows.h>
#include <d3d11.h>
#include <dxgi1_2.h>

#include "plattform/gpu.h"

namespace plattform {

static_assert(dxgi_error_invalid_call == DXGI_ERROR_INVALID_CALL);
static_assert(dxgi_error_not_found == DXGI_ERROR_NOT_FOUND);
static_assert(dxgi_error_unsupported == DXGI_ERROR_UNSUPPORTED);
static_assert(dxgi_error_device_removed == DXGI_ERROR_DEVICE_REMOVED);
static_assert(dxgi_error_device_hung == DXGI_ERROR_DEVICE_HUNG);
static_assert(dxgi_error_device_reset == DXGI_ERROR_DEVICE_RESET);
static_assert(dxgi_error_was_still_drawing == DXGI_ERROR_WAS_STILL_DRAWING);
static_assert(abfrage_nicht_fertig == S_FALSE);
static_assert(s_ok == S_OK && e_fail == E_FAIL && e_invalidarg == E_INVALIDARG && e_nointerface == E_NOINTERFACE);
static_assert(e_outofmemory == E_OUTOFMEMORY && e_notimpl == E_NOTIMPL && e_accessdenied == E_ACCESSDENIED);

static_assert(format_unbekannt == DXGI_FORMAT_UNKNOWN);
static_assert(format_r16g16b16a16_float == DXGI_FORMAT_R16G16B16A16_FLOAT);
static_assert(format_r8g8b8a8_unorm == DXGI_FORMAT_R8G8B8A8_UNORM);
static_assert(format_r32_float == DXGI_FORMAT_R32_FLOAT);
static_assert(format_r8g8_unorm == DXGI_FORMAT_R8G8_UNORM);
static_assert(format_r8_unorm == DXGI_FORMAT_R8_UNORM);
static_assert(format_b8g8r8a8_unorm == DXGI_FORMAT_B8G8R8A8_UNORM);

static_assert(stufe_10_0 == D3D_FEATURE_LEVEL_10_0 && stufe_10_1 == D3D_FEATURE_LEVEL_10_1);
static_assert(stufe_11_0 == D3D_FEATURE_LEVEL_11_0 && stufe_11_1 == D3D_FEATURE_LEVEL_11_1);
static_assert(anlegen_bgra == D3D11_CREATE_DEVICE_BGRA_SUPPORT);
static_assert(adapter_software == DXGI_ADAPTER_FLAG_SOFTWARE);

static_assert(nutzung_standard == D3D11_USAGE_DEFAULT && nutzung_unveraenderlich == D3D11_USAGE_IMMUTABLE);
static_assert(nutzung_dynamisch == D3D11_USAGE_DYNAMIC && nutzung_bereitstellung == D3D11_USAGE_STAGING);
static_assert(bindung_konstanten == D3D11_BIND_CONSTANT_BUFFER);
static_assert(bindung_shaderquelle == D3D11_BIND_SHADER_RESOURCE);
static_assert(bindung_renderziel == D3D11_BIND_RENDER_TARGET);
static_assert(cpu_schreiben == D3D11_CPU_ACCESS_WRITE && cpu_lesen == D3D11_CPU_ACCESS_READ);

static_assert(filter_punkt == D3D11_FILTER_MIN_MAG_MIP_POINT);
static_assert(filter_linear_mip_punkt == D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT);
static_assert(adresse_wiederholen == D3D11_TEXTURE_ADDRESS_WRAP && adresse_klemmen == D3D11_TEXTURE_ADDRESS_CLAMP);
static_assert(vergleich_nie == D3D11_COMPARISON_NEVER);
static_assert(topologie_dreiecke == D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);

static_assert(abbilden_lesen == D3D11_MAP_READ && abbilden_nicht_warten == D3D11_MAP_FLAG_DO_NOT_WAIT);
static_assert(abfrage_zeitstempel_unterbrechung == D3D11_QUERY_TIMESTAMP_DISJOINT);
static_assert(abfrage_zeitstempel == D3D11_QUERY_TIMESTAMP);
static_assert(daten_nicht_abschicken == D3D11_ASYNC_GETDATA_DONOTFLUSH);

static_assert(nutzung_renderziel_ausgabe == DXGI_USAGE_RENDER_TARGET_OUTPUT);
static_assert(skalierung_strecken == DXGI_SCALING_STRETCH);
static_assert(tausch_flip_nacheinander == DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL);
static_assert(tausch_flip_verwerfen == DXGI_SWAP_EFFECT_FLIP_DISCARD);
static_assert(alpha_ignorieren == DXGI_ALPHA_MODE_IGNORE);
static_assert(zuordnung_keine_fensteraenderung == DXGI_MWA_NO_WINDOW_CHANGES);
static_assert(zuordnung_kein_alt_enter == DXGI_MWA_NO_ALT_ENTER);

// Die Abfragedaten gehen ohne Umweg in GetData.
static_assert(sizeof(Zeitstempelunterbrechung) == sizeof(D3D11_QUERY_DATA_TIMESTAMP_DISJOINT));
static_assert(offsetof(Zeitstempelunterbrechung, unterbrochen) == offsetof(D3D11_QUERY_DATA_TIMESTAMP_DISJOINT, Disjoint));
// Kasten und Sichtbereich werden als D3D11_BOX und D3D11_VIEWPORT weitergereicht.
static_assert(sizeof(Kasten) == sizeof(D3D11_BOX));
static_assert(sizeof(Sichtbereich) == sizeof(D3D11_VIEWPORT));

}  // namespace plattform
