// SMAA, dritter Durchgang: mischt jeden Punkt mit seinem Nachbarn entlang der
// staerkeren Kantenrichtung, mit den Gewichten des zweiten Durchgangs.
#include "gemeinsam.hlsli"

Texture2D t_farbe : register(t0);
Texture2D t_gewichte : register(t1);

float4 haupt(Pixel p) : SV_Target0
{
    float2 d = g_metrik.xy;
    float4 a;
    // Diese Lesestellen liegen auf Texelmitten: Punktabtastung liefert dort
    // dasselbe wie bilinear, kostet auf der CPU-Ersatzkarte aber weniger.
    a.x = t_gewichte.SampleLevel(s_punkt, p.uv + float2(d.x, 0.0), 0).a;  // rechter Nachbar
    a.y = t_gewichte.SampleLevel(s_punkt, p.uv + float2(0.0, d.y), 0).g;  // unterer Nachbar
    a.zw = t_gewichte.SampleLevel(s_punkt, p.uv, 0).br;                   // eigene

    [branch] if (dot(a, float4(1.0, 1.0, 1.0, 1.0)) < 0.00001)
        return t_farbe.SampleLevel(s_punkt, p.uv, 0);

    float2 gewicht;
    float4 versatz;
    if (max(a.x, a.z) > max(a.y, a.w))
    {
        gewicht = a.xz;
        versatz = float4(a.x * d.x, 0.0, -a.z * d.x, 0.0);
    }
    else
    {
        gewicht = a.yw;
        versatz = float4(0.0, a.y * d.y, 0.0, -a.w * d.y);
    }
    gewicht /= gewicht.x + gewicht.y;

    return gewicht.x * t_farbe.SampleLevel(s_linear, p.uv + versatz.xy, 0)
         + gewicht.y * t_farbe.SampleLevel(s_linear, p.uv + versatz.zw, 0);
}
