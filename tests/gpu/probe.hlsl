// Kleine Programme, mit denen die Tests die Regeln von Direct3D 11 im Ersatz pruefen.
cbuffer Durchgang : register(b1)
{
    float4 g_wechsel;
};

Texture2D t_quelle : register(t0);
SamplerState s_linear : register(s0);
SamplerState s_punkt : register(s1);

struct Pixel
{
    float4 lage : SV_Position;
    float2 uv : TEXCOORD0;
};

// Das Dreieck ueber den ganzen Sichtbereich, im Uhrzeigersinn auf dem Bildschirm.
Pixel voll_vs(uint i : SV_VertexID)
{
    float u = float((i << 1) & 2);
    float v = float(i & 2);
    Pixel p;
    p.lage = float4(2.0 * u - 1.0, 1.0 - 2.0 * v, 0.0, 1.0);
    p.uv = float2(u, v);
    return p;
}

// Dasselbe Dreieck gegen den Uhrzeigersinn: die Vorgabe von Direct3D verwirft es.
Pixel gegen_vs(uint i : SV_VertexID)
{
    return voll_vs(i == 1 ? 2 : (i == 2 ? 1 : i));
}

float4 uv_ps(Pixel p) : SV_Target
{
    return float4(p.uv, p.lage.xy);
}

// Gibt den Wert des Durchgangs aus; ein negatives w verwirft den Punkt.
float4 wert_ps(Pixel p) : SV_Target
{
    if (g_wechsel.w < 0.0)
        discard;
    return g_wechsel;
}

// Tastet t0 an der festen Stelle g_wechsel.xy ab, linear (z = 0) oder punktweise (z = 1).
float4 abtasten_ps(Pixel p) : SV_Target
{
    if (g_wechsel.z > 0.5)
        return t_quelle.Sample(s_punkt, g_wechsel.xy);
    return t_quelle.Sample(s_linear, g_wechsel.xy);
}
