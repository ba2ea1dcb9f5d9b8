// Was nur der Ersatz pruefen kann: discard kennt Wines Uebersetzer nicht.
#include "../plattform/zeichnen_probe.hlsl"

// Wie wert_ps; ein negatives w verwirft den Punkt.
float4 verwerfen_ps(Pixel p) : SV_Target
{
    if (g_wechsel.w < 0.0)
        discard;
    return g_wechsel;
}
