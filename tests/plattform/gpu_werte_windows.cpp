// Nur im Windows-Bau: die Zahlenwerte von plattform/gpu.h gegen die Kopfdateien von Windows.
// Ein falscher Wert faellt schon beim Uebersetzen auf.
#include <windows.h>
#include <d3d11.h>
#include <dxgi1_2.h>

#include "plattform/gpu.h"

namespace {
using namespace plattform;

#define GLEICH(unser, windows) static_assert(static_cast<std::uint32_t>(unser) == static_cast<std::uint32_t>(windows), #unser)

GLEICH(dxgi_error_invalid_call, DXGI_ERROR_INVALID_CALL);
GLEICH(dxgi_error_not_found, DXGI_ERROR_NOT_FOUND);
GLEICH(dxgi_error_unsupported, DXGI_ERROR_UNSUPPORTED);
GLEICH(dxgi_error_device_removed, DXGI_ERROR_DEVICE_REMOVED);
GLEICH(dxgi_error_device_hung, DXGI_ERROR_DEVICE_HUNG);
GLEICH(dxgi_error_device_reset, DXGI_ERROR_DEVICE_RESET);
GLEICH(dxgi_error_was_still_drawing, DXGI_ERROR_WAS_STILL_DRAWING);
GLEICH(abfrage_nicht_fertig, S_FALSE);
GLEICH(format_r16g16b16a16_float, DXGI_FORMAT_R16G16B16A16_FLOAT);
GLEICH(format_r8g8b8a8_unorm, DXGI_FORMAT_R8G8B8A8_UNORM);
GLEICH(format_r32_float, DXGI_FORMAT_R32_FLOAT);
GLEICH(format_r8g8_unorm, DXGI_FORMAT_R8G8_UNORM);
GLEICH(format_r8_unorm, DXGI_FORMAT_R8_UNORM);
GLEICH(format_b8g8r8a8_unorm, DXGI_FORMAT_B8G8R8A8_UNORM);
GLEICH(stufe_10_0, D3D_FEATURE_LEVEL_10_0);
GLEICH(stufe_10_1, D3D_FEATURE_LEVEL_10_1);
GLEICH(stufe_11_0, D3D_FEATURE_LEVEL_11_0);
GLEICH(stufe_11_1, D3D_FEATURE_LEVEL_11_1);
GLEICH(anlegen_bgra, D3D11_CREATE_DEVICE_BGRA_SUPPORT);
GLEICH(adapter_software, DXGI_ADAPTER_FLAG_SOFTWARE);
GLEICH(nutzung_standard, D3D11_USAGE_DEFAULT);
GLEICH(nutzung_unveraenderlich, D3D11_USAGE_IMMUTABLE);
GLEICH(nutzung_dynamisch, D3D11_USAGE_DYNAMIC);
GLEICH(nutzung_bereitstellung, D3D11_USAGE_STAGING);
GLEICH(bindung_konstanten, D3D11_BIND_CONSTANT_BUFFER);
GLEICH(bindung_shaderquelle, D3D11_BIND_SHADER_RESOURCE);
GLEICH(bindung_renderziel, D3D11_BIND_RENDER_TARGET);
GLEICH(cpu_schreiben, D3D11_CPU_ACCESS_WRITE);
GLEICH(cpu_lesen, D3D11_CPU_ACCESS_READ);
GLEICH(filter_punkt, D3D11_FILTER_MIN_MAG_MIP_POINT);
GLEICH(filter_linear_mip_punkt, D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT);
GLEICH(adresse_wiederholen, D3D11_TEXTURE_ADDRESS_WRAP);
GLEICH(adresse_klemmen, D3D11_TEXTURE_ADDRESS_CLAMP);
GLEICH(vergleich_nie, D3D11_COMPARISON_NEVER);
GLEICH(topologie_dreiecke, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
GLEICH(abbilden_lesen, D3D11_MAP_READ);
GLEICH(abbilden_nicht_warten, D3D11_MAP_FLAG_DO_NOT_WAIT);
GLEICH(abfrage_zeitstempel_unterbrechung, D3D11_QUERY_TIMESTAMP_DISJOINT);
GLEICH(abfrage_zeitstempel, D3D11_QUERY_TIMESTAMP);
GLEICH(daten_nicht_abschicken, D3D11_ASYNC_GETDATA_DONOTFLUSH);
GLEICH(nutzung_renderziel_ausgabe, DXGI_USAGE_RENDER_TARGET_OUTPUT);
GLEICH(skalierung_strecken, DXGI_SCALING_STRETCH);
GLEICH(tausch_flip_nacheinander, DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL);
GLEICH(tausch_flip_verwerfen, DXGI_SWAP_EFFECT_FLIP_DISCARD);
GLEICH(alpha_ignorieren, DXGI_ALPHA_MODE_IGNORE);
GLEICH(zuordnung_keine_fensteraenderung, DXGI_MWA_NO_WINDOW_CHANGES);
GLEICH(zuordnung_kein_alt_enter, DXGI_MWA_NO_ALT_ENTER);

static_assert(sizeof(Zeitstempelunterbrechung) == sizeof(D3D11_QUERY_DATA_TIMESTAMP_DISJOINT));
static_assert(sizeof(Kasten) == sizeof(D3D11_BOX));
static_assert(sizeof(Sichtbereich) == sizeof(D3D11_VIEWPORT));

#undef GLEICH
}  // namespace
