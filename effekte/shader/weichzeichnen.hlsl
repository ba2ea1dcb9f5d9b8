// Eine Achse des trennbaren Gauss-Filters: fuenf bilineare Abtastungen wirken
// bei Schritt 1 wie neun Texel. g_wechsel.xy ist der Schritt entlang der Achse.
#include "gemeinsam.hlsli"

Texture2D t_quelle : register(t0);

float3 S(float2 uv)
{
    return t_quelle.SampleLevel(s_linear, uv, 0).rgb;
}

float4 haupt(Pixel p) : SV_Target0
{
    float2 d = g_wechsel.xy;
    float3 c = 0.2270270 * S(p.uv)
             + 0.3162162 * (S(p.uv + 1.3846154 * d) + S(p.uv - 1.3846154 * d))
             + 0.0702703 * (S(p.uv + 3.2307692 * d) + S(p.uv - 3.2307692 * d));
    return float4(c, 1.0);
}
