// Probeprogramme der Zeichenregeln, fuer beide Plattformen aus diesem einen Text. Sie bleiben
// bei dem HLSL, das auch Wines Uebersetzer kennt: kein ?:, keine Aufrufe eigener Funktionen,
// kein discard, keine Verzweigung mit return.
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

// Das Dreieck ueber den ganzen Sichtbereich, im Uhrzeigersinn auf dem Schirm: dieselbe
// Rechnung wie effekte/shader/voll_vs.hlsl. Dessen Text selbst nimmt Wines Uebersetzer nicht
// (gemeinsam.hlsli ruft etwa log2), daher steht sie hier noch einmal.
Pixel voll_vs(uint i : SV_VertexID)
{
    float u = float((i << 1) & 2);
    float v = float(i & 2);
    Pixel p;
    p.lage = float4(2.0 * u - 1.0, 1.0 - 2.0 * v, 0.0, 1.0);
    p.uv = float2(u, v);
    return p;
}

// Dasselbe Dreieck mit vertauschten Ecken 1 und 2: gegen den Uhrzeigersinn. Ausgeschrieben,
// weil Wines Uebersetzer keine eigenen Funktionen ruft.
Pixel gegen_vs(uint i : SV_VertexID)
{
    uint j = (3 - i) % 3;
    float u = float((j << 1) & 2);
    float v = float(j & 2);
    Pixel p;
    p.lage = float4(2.0 * u - 1.0, 1.0 - 2.0 * v, 0.0, 1.0);
    p.uv = float2(u, v);
    return p;
}

float4 uv_ps(Pixel p) : SV_Target
{
    return float4(p.uv, p.lage.xy);
}

float4 wert_ps(Pixel p) : SV_Target
{
    return g_wechsel;
}

// Tastet t0 an der Stelle g_wechsel.xy ab, linear (z = 0) oder punktweise (z = 1). Gemischt
// statt verzweigt: Wines Uebersetzer nimmt bei "if (...) return" stets den zweiten Weg.
float4 abtasten_ps(Pixel p) : SV_Target
{
    float4 punktweise = t_quelle.Sample(s_punkt, g_wechsel.xy);
    float4 gefiltert = t_quelle.Sample(s_linear, g_wechsel.xy);
    return punktweise * g_wechsel.z + gefiltert * (1.0 - g_wechsel.z);
}
