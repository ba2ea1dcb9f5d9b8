// Weitere Stufen der Leuchtdichtepyramide: Mittel ueber 4x4 Texel der Vorstufe.
#include "gemeinsam.hlsli"

Texture2D t_quelle : register(t0);

float4 haupt(Pixel p) : SV_Target0
{
    float2 d = g_wechsel.xy;
    float s = t_quelle.SampleLevel(s_linear, p.uv - d, 0).x
            + t_quelle.SampleLevel(s_linear, p.uv + float2(d.x, -d.y), 0).x
            + t_quelle.SampleLevel(s_linear, p.uv + float2(-d.x, d.y), 0).x
            + t_quelle.SampleLevel(s_linear, p.uv + d, 0).x;
    return float4(0.25 * s, 0.0, 0.0, 1.0);
}
