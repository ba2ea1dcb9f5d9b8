// Erste Stufe der Leuchtdichtepyramide (Viertelgroesse): mittlerer Logarithmus
// der Leuchtdichte ueber den 4x4-Block unter dem Texel. Jede der vier
// bilinearen Abtastungen mittelt 2x2 Texel des Eingangsbilds.
#include "gemeinsam.hlsli"

Texture2D t_szene : register(t0);

float log_leuchtdichte(float2 uv)
{
    float3 c = t_szene.SampleLevel(s_linear, uv, 0).rgb;
    return log2(max(Y(lin(c)), 0.0001)) * 0.6931472;
}

float4 haupt(Pixel p) : SV_Target0
{
    float2 d = g_wechsel.xy;
    float s = log_leuchtdichte(p.uv - d)
            + log_leuchtdichte(p.uv + float2(d.x, -d.y))
            + log_leuchtdichte(p.uv + float2(-d.x, d.y))
            + log_leuchtdichte(p.uv + d);
    return float4(0.25 * s, 0.0, 0.0, 1.0);
}
