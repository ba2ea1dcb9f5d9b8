// Ein Dreieck, das den ganzen Sichtbereich deckt; ohne Eckpunktpuffer,
// nur aus der Nummer der Ecke. uv laeuft von (0, 0) oben links bis (1, 1).
#include "gemeinsam.hlsli"

Pixel haupt(uint i : SV_VertexID)
{
    float u = float((i << 1) & 2);
    float v = float(i & 2);
    Pixel p;
    p.lage = float4(2.0 * u - 1.0, 1.0 - 2.0 * v, 0.0, 1.0);
    p.uv = float2(u, v);
    return p;
}
