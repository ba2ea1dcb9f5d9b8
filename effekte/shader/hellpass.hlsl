// Hellpass des Ueberstrahlens in das halb grosse Bild: was nach der Belichtung
// ueber der Schwelle liegt, mit weichem Knie; in dunklen Szenen etwas mehr,
// wo die ganze Umgebung hell ist, gedaempft.
#include "gemeinsam.hlsli"

Texture2D t_szene : register(t0);
Texture2D t_mittel : register(t1);
Texture2D t_flaeche : register(t2);

float4 haupt(Pixel p) : SV_Target0
{
    // Vier Abtastungen: ein 2x2-Kasten. Mit geraden Seiten des Bilds liegt jede auf
    // einer Texelmitte; dort liefert die Punktabtastung denselben Texel wie die
    // bilineare, fuer weniger Arbeit. Bei einer ungeraden Seite liegen die Stellen
    // zwischen den Texeln: dann bindet Effekte::rechnen fuer diesen Durchgang s_linear
    // auch an s1 (eine Verzweigung hier kostete die CPU-Ersatzkarte beide Zweige).
    float2 h = 0.5 * g_wechsel.xy;
    float3 summe = t_szene.SampleLevel(s_punkt, p.uv + float2(-h.x, -h.y), 0).rgb
                 + t_szene.SampleLevel(s_punkt, p.uv + float2(h.x, -h.y), 0).rgb
                 + t_szene.SampleLevel(s_punkt, p.uv + float2(-h.x, h.y), 0).rgb
                 + t_szene.SampleLevel(s_punkt, p.uv + float2(h.x, h.y), 0).rgb;
    float3 s = lin(0.25 * summe);

    float a = t_mittel.Load(int3(0, 0, 0)).x;
    float dunkel = saturate(1.0 - 11.111111 * a);
    float e = belichtungsfaktor(a);

    s *= e;
    float l = Y(s);
    float t = l - g_leuchten.x;

    // Weiches Knie um die Schwelle.
    float k = max(g_leuchten.y, 0.0001);
    float q = min(max(t + k, 0.0), 2.0 * k);
    q = q * q / (4.0 * k);
    s *= max(t, q) / max(l, 0.0001);

    float g = g_leuchten.z * (1.0 + dunkel * (g_leuchten.w - 1.0));

    // Flaechendaempfung aus dem oertlichen geometrischen Mittel.
    float m = exp_e(t_flaeche.SampleLevel(s_linear, p.uv, 0).x);
    float hs = 0.5 * g_leuchten.x;
    float r = saturate((m * e - hs) / max(hs, 0.0001));
    float daempfung = 1.0 + r * (g_schaerfe.y - 1.0);

    return float4(s * g * daempfung, 1.0);
}
