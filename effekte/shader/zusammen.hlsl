// Zusammenfuehrung: Belichtung, Ueberstrahlen, Tonabbildung, Farbkorrektur,
// Vignette und Zitterrauschen; oder allein das Pruefbild (Farben umgekehrt).
#include "gemeinsam.hlsli"

Texture2D t_szene : register(t0);
Texture2D t_leucht : register(t1);
Texture2D t_mittel : register(t2);

// Filmische Kurve mit eingefalteten Konstanten (0.15, 0.50, 0.10, 0.20, 0.02, 0.30).
float3 filmisch(float3 x)
{
    return (x * (0.15 * x + 0.05) + 0.004) / (x * (0.15 * x + 0.5) + 0.06) - 0.0666667;
}

float3 tonabbildung(float3 c, float verfahren, float weiss)
{
    [branch] if (verfahren < -0.5)
    {
        return c;
    }
    else if (verfahren < 0.5)
    {
        // Erweitertes Reinhard.
        return c * (1.0 + c / max(weiss * weiss, 0.0001)) / (1.0 + c);
    }
    else if (verfahren < 1.5)
    {
        // Der Eingang wird verdoppelt, der Weisspunkt nicht.
        return filmisch(2.0 * c) / max(filmisch(float3(weiss, weiss, weiss)).x, 0.0001);
    }
    else if (verfahren < 2.5)
    {
        // ACES-Naeherung.
        return saturate(c * (2.51 * c + 0.03) / (c * (2.43 * c + 0.59) + 0.14));
    }
    else
    {
        // Weiche Schulter: linear bis 0.8, dann gegen 1.0.
        float3 m = max(c - 0.8, 0.0);
        float3 ep = exp2(7.213475 * m);
        float3 em = exp2(-7.213475 * m);
        return min(c, 0.8) + 0.2 * ((ep - em) / (ep + em));
    }
}

float4 haupt(Pixel p) : SV_Target0
{
    float3 c = t_szene.SampleLevel(s_punkt, p.uv, 0).rgb;

    [branch] if (g_schaerfe.w > 0.5)
        return float4(1.0 - c, 1.0);

    float e = belichtungsfaktor(t_mittel.Load(int3(0, 0, 0)).x);
    c = lin(c) * e + t_leucht.SampleLevel(s_linear, p.uv, 0).rgb;

    c = tonabbildung(c, g_anhebung.w, g_ton.y);
    c = enc(c);

    // Weissabgleich und Kontrast um das mittlere Grau.
    float T = g_bild.x;
    float Ti = g_bild.y;
    float3 k = float3(1.0 + 0.18 * T, 1.0 - 0.02 * abs(T) + 0.1 * Ti, 1.0 - 0.18 * T - 0.08 * Ti);
    c = saturate((c * k - 0.5) * g_ton.z + 0.5);

    c = c * (1.0 - g_anhebung.xyz) + g_anhebung.xyz;
    c = pow(max(c, 0.00001), 1.0 / max(g_gamma.xyz, 0.05));

    float3 cg = c * g_verstaerk.xyz;
    float l = Y(cg);
    c = l + g_ton.w * (cg - l);

    float2 v = p.uv - float2(0.5, 0.5);
    v.x *= g_seite.x;
    c *= saturate(1.0 - 1.4 * g_bild.z * dot(v, v));

    // Folgt das Schaerfen, zittert erst dieses.
    if (g_schaerfe.z <= 0.0)
        c += rauschen(p.uv) * g_bild.w * (1.0 / 255.0);
    return float4(saturate(c), 1.0);
}
