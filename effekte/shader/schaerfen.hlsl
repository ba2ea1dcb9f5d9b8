// Kontrastabhaengiges Schaerfen mit fuenf Punkten auf den gespeicherten Farben;
// sehr dunkle Punkte bleiben, wie sie sind. Traegt das Zitterrauschen des Bilds.
#include "gemeinsam.hlsli"

Texture2D t_bild : register(t0);

float3 punkt(float2 uv)
{
    return t_bild.SampleLevel(s_punkt, uv, 0).rgb;
}

float4 haupt(Pixel p) : SV_Target0
{
    float3 c = punkt(p.uv);
    [branch] if (g_schaerfe.x <= 0.0)
        return float4(c, 1.0);

    float2 d = g_wechsel.xy;
    float3 n = punkt(p.uv - float2(0.0, d.y));
    float3 s = punkt(p.uv + float2(0.0, d.y));
    float3 w = punkt(p.uv - float2(d.x, 0.0));
    float3 o = punkt(p.uv + float2(d.x, 0.0));

    float3 mn = min(c, min(min(n, s), min(w, o)));
    float3 mx = max(c, max(max(n, s), max(w, o)));

    // Spielraum bis 0 und 1 begrenzt die Staerke.
    float3 amp = sqrt(saturate(min(mn, 1.0 - mx) / max(mx, 0.0001)));
    float t = saturate((Y(c) - 0.02) * 10.000001);
    amp *= t * t * (3.0 - 2.0 * t);

    float3 gewicht = -amp * saturate(g_schaerfe.x);
    float3 ergebnis = saturate((c + 0.18 * gewicht * (n + s + w + o)) / max(1.0 + 0.72 * gewicht, 0.25));

    return float4(saturate(ergebnis + rauschen(p.uv) * g_bild.w * (1.0 / 255.0)), 1.0);
}
