// SMAA, erster Durchgang: Kantenerkennung auf der Leuchtdichte. Rot = Kante
// links des Punkts, Gruen = Kante oben. Punkte ohne Kante werden verworfen
// (das geloeschte Kantenbild behaelt dort 0).
#include "gemeinsam.hlsli"

Texture2D t_farbe : register(t0);

static const float kanten_schwelle = 0.1;
static const float kontrast_anpassung = 2.0;

float L(float2 uv)
{
    return Y(t_farbe.SampleLevel(s_punkt, uv, 0).rgb);
}

float4 haupt(Pixel p) : SV_Target0
{
    float2 d = g_metrik.xy;
    float mitte = L(p.uv);
    float links = L(p.uv - float2(d.x, 0.0));
    float oben = L(p.uv - float2(0.0, d.y));

    float2 delta = abs(mitte - float2(links, oben));
    float2 kanten = step(kanten_schwelle, delta);
    if (kanten.x + kanten.y == 0.0)
        discard;

    // Oertliche Kontrastanpassung: eine Kante neben einer mehr als doppelt so
    // starken zaehlt nicht.
    float rechts = L(p.uv + float2(d.x, 0.0));
    float unten = L(p.uv + float2(0.0, d.y));
    float linkslinks = L(p.uv - float2(2.0 * d.x, 0.0));
    float obenoben = L(p.uv - float2(0.0, 2.0 * d.y));
    float2 weiter = max(abs(mitte - float2(rechts, unten)), abs(float2(links, oben) - float2(linkslinks, obenoben)));
    float groesste = max(max(delta.x, delta.y), max(weiter.x, weiter.y));

    kanten *= step(groesste, kontrast_anpassung * delta);
    return float4(kanten, 0.0, 1.0);
}
