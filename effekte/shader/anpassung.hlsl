// Angepasste Leuchtdichte (1x1): bewegt den alten Wert mit der Rate g_wechsel.x
// auf das geometrische Mittel des Bilds zu. Ein alter Wert <= 0 (nach dem
// Loeschen beim Einrichten) uebernimmt den gemessenen sofort.
#include "gemeinsam.hlsli"

Texture2D t_neu : register(t0);
Texture2D t_alt : register(t1);

float4 haupt(Pixel p) : SV_Target0
{
    float n = exp_e(t_neu.Load(int3(0, 0, 0)).x);
    float o = t_alt.Load(int3(0, 0, 0)).x;
    if (o <= 0.0)
        o = n;
    return float4(o + saturate(g_wechsel.x) * (n - o), 0.0, 0.0, 1.0);
}
