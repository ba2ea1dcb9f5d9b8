// Gemeinsame Vereinbarungen aller Programme der Effektkette: die beiden
// Konstantenpuffer, die Abtaster, die Pixeleingabe und die Farbhilfen.
// Zielprofil ist Shadermodell 4.0 (vs_4_0 / ps_4_0).

// Einmal je Bild geschrieben, zehn Register zu vier Gleitkommazahlen.
cbuffer Bild : register(b0)
{
    float4 g_leuchten;    // Schwelle, Knie, Staerke, Nachtanhebung
    float4 g_belichtung;  // Ziel, Minimum, Maximum, Gewicht der Automatik
    float4 g_ton;         // Belichtung, Weisspunkt, Kontrast, Saettigung
    float4 g_bild;        // Farbtemperatur, Toenung, Vignette, Rauschen
    float4 g_anhebung;    // Anhebung rgb, Verfahren der Tonabbildung
    float4 g_gamma;       // Gamma rgb, Rauschsaat
    float4 g_verstaerk;   // Verstaerkung rgb
    float4 g_metrik;      // 1/W, 1/H, W, H
    float4 g_schaerfe;    // Schaerfe, Flaechendaempfung, Schaerfen an, Pruefbild
    float4 g_seite;       // Seitenverhaeltnis W/H
};

// Vor jedem Durchgang geschrieben; Bedeutung je Durchgang.
cbuffer Durchgang : register(b1)
{
    float4 g_wechsel;
};

SamplerState s_linear : register(s0);
SamplerState s_punkt : register(s1);

// Was voll_vs an jeden Pixel weitergibt.
struct Pixel
{
    float4 lage : SV_Position;
    float2 uv : TEXCOORD0;
};

// Rec.-709-Leuchtdichte.
float Y(float3 c)
{
    return dot(c, float3(0.2126, 0.7152, 0.0722));
}

// Gespeicherte Farbe -> linear (reine Potenz 2.2).
float3 lin(float3 c)
{
    return exp2(2.2 * log2(max(c, 0.00001)));
}

// Linear -> gespeicherte Farbe. Die Untergrenze ist das Bild der Untergrenze von
// lin (0.00001 hoch 2.2): so bleibt Schwarz schwarz und enc(lin(c)) = c. Mit
// 0.00001 auch hier kaeme Schwarz als 1.4/255 zurueck.
float3 enc(float3 c)
{
    return exp2(0.45454547 * log2(max(c, 1e-11)));
}

// e hoch x ueber die Zweierpotenz, wie alle Programme es rechnen.
float exp_e(float x)
{
    return exp2(x * 1.442695);
}

// Belichtungsfaktor aus der angepassten Leuchtdichte a; mit dem Gewicht 0
// bleibt nur die feste Belichtung g_ton.x.
float belichtungsfaktor(float a)
{
    float q = g_belichtung.x / max(a, 0.0001);
    q = min(max(q, g_belichtung.y), g_belichtung.z);
    return g_ton.x * (1.0 + g_belichtung.w * (q - 1.0));
}

// Zitterrauschen in [-0.5, 0.5), je Bild neu gesaet.
float rauschen(float2 uv)
{
    float2 p = uv * 1024.0 + float2(g_gamma.w, g_gamma.w);
    return frac(sin(dot(p, float2(12.9898, 78.233))) * 43758.5469) - 0.5;
}
