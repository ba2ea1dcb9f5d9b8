// SMAA, zweiter Durchgang: Mischgewichte. Fuer jede Kante des Kantenbilds
// werden die Enden der Linie gesucht (erst diagonal, dann waagrecht bzw.
// senkrecht), das Muster an beiden Enden bestimmt und der Flaechenanteil aus
// der Flaechentabelle gelesen. Einstellungen: 16 Suchschritte orthogonal,
// 8 diagonal, Eckenrundung 25 %, ein Teilpunkt (alle Teilpunktindizes 0).
//
// Schleifen: lavapipe (Vulkan auf der CPU) rechnet beide Seiten jeder Verzweigung
// fuer alle Punkte einer SIMD-Gruppe; nur eine Schleife endet frueher, sobald kein
// Punkt der Gruppe mehr weiterlaeuft. Das prueft lavapipe am Ende jedes Durchlaufs;
// stuende die Abbruchbedingung oben, liefe der Rumpf fuer keinen Punkt noch einmal.
// Darum pruefen alle Schleifen hier am Ende ('for (;;)' mit 'break' zuletzt), und
// ein Punkt, der schon fertig ist, rechnet die Durchlaeufe der anderen mit: was die
// Schleife verlaesst, schreibt er nur, solange er selbst noch laeuft (ohne diese
// Bedingung haette er auf lavapipe danach die Werte des letzten Durchlaufs).
// Auch so haengt es auf lavapipe davon ab, wie der Uebersetzer die Werte ablegt (eine
// eigene, am Ende gepruefte Schleife ueber die Diagonalen gab falsche Gewichte). Jede
// Aenderung hier mit kette-abdruck vorher und nachher vergleichen; das Rauschbild
// deckt solche Fehler sofort auf.
#include "gemeinsam.hlsli"

Texture2D t_kanten : register(t0);
Texture2D t_flaeche : register(t1);
Texture2D t_suche : register(t2);

static const float suchschritte = 16.0;
static const float suchschritte_diagonal = 8.0;
static const float eckenrundung = 0.75;          // 1 - 25 %
static const float tabelle_abstand = 16.0;       // groesster orthogonaler Abstand der Tabelle
static const float tabelle_abstand_diagonal = 20.0;
static const float2 tabelle_texel = float2(1.0 / 160.0, 1.0 / 560.0);

float2 kante(float2 uv)
{
    return t_kanten.SampleLevel(s_linear, uv, 0).rg;
}

// Fuer Lesestellen genau auf einer Texelmitte: dort liefert die bilineare
// Abtastung nur diesen einen Texel, die Punktabtastung dasselbe fuer weniger
// Arbeit (auf der CPU-Ersatzkarte etwa die Haelfte).
float2 kante_mitte(float2 uv)
{
    return t_kanten.SampleLevel(s_punkt, uv, 0).rg;
}

// --- Diagonale Linien ----------------------------------------------------------

// Eine bilineare Abtastung mit Viertelversatz liest zwei Kanten zugleich; Rot
// kommt dabei als 0.25 oder 1.0, Gruen als 0.75 oder 1.0 an. Zurueck auf 0/1.
float2 diagonal_entschluesseln(float2 e)
{
    e.r = e.r * abs(5.0 * e.r - 3.75);
    return round(e);
}

float4 diagonal_entschluesseln4(float4 e)
{
    e.rb = e.rb * abs(5.0 * e.rb - 3.75);
    return round(e);
}

// Sucht entlang 'richtung', solange beide Kanten der Treppe da sind (mindestens ein
// Schritt). Gibt die Schrittzahl und den Kantenwert am Ende zurueck; 'ende' die
// Kanten dort.
// 'versetzt' (Diagonale links oben - rechts unten): liest beide Kanten mit einer
// Abtastung um einen Viertelpunkt nach rechts versetzt; sonst liegt jede
// Lesestelle auf einer Texelmitte.
float2 diagonal_suchen(float2 uv, float2 richtung, bool versetzt, out float2 ende)
{
    float3 lauf = float3(versetzt ? uv.x + 0.25 * g_metrik.x : uv.x, uv.y, -1.0);
    float wert = 1.0;
    ende = float2(0.0, 0.0);
    bool weiter = true;
    [loop] for (;;)
    {
        float2 e = kante(lauf.xy + richtung * g_metrik.xy);
        if (weiter)
        {
            lauf += float3(richtung * g_metrik.xy, 1.0);
            ende = versetzt ? diagonal_entschluesseln(e) : e;
            wert = dot(ende, float2(0.5, 0.5));
            weiter = lauf.z < suchschritte_diagonal - 1.0 && wert > 0.9;
        }
        if (!weiter)
            break;
    }
    return float2(lauf.z, wert);
}

// Stelle in der Flaechentabelle fuer eine Diagonale. Abstaende und Kreuzungen sind
// ganzzahlig: immer eine Texelmitte, die bilineare Abtastung liest dort den Texel.
float2 stelle_diagonal(float2 abstand, float2 kreuzung)
{
    float2 uv = tabelle_abstand_diagonal * kreuzung + abstand;
    uv = tabelle_texel * uv + 0.5 * tabelle_texel;
    uv.x += 0.5;  // die diagonalen Muster liegen in der rechten Haelfte
    return uv;
}

// Enden beider Diagonalen durch den Punkt (mit Kante oben).
void diagonal_enden(float2 uv, float2 e, out float4 d1, out float4 d2)
{
    // Die vier Suchen laufen wie die waagrechten und senkrechten in einer
    // Schleife (siehe haupt), mindestens zwei: 0 und 1 auf der Diagonale von links unten nach
    // rechts oben (0 nur mit Kante links), 2 und 3 auf der anderen (3 nur mit
    // Kante links des rechten Nachbarn). d1, d2: Schritte zu beiden Enden (xy)
    // und Kantenwerte dort (zw) je Diagonale.
    d1 = float4(0.0, 0.0, 0.0, 0.0);
    d2 = float4(0.0, 0.0, 0.0, 0.0);
    int suche = e.r > 0.0 ? 0 : 1;
    int letzte = t_kanten.SampleLevel(s_punkt, uv, 0, int2(1, 0)).r > 0.0 ? 4 : 3;
    [loop] for (;;)
    {
        float2 richtung = suche == 0 ? float2(-1.0, 1.0)
                        : (suche == 1 ? float2(1.0, -1.0) : (suche == 2 ? float2(-1.0, -1.0) : float2(1.0, 1.0)));
        float2 ende;
        float2 ergebnis = diagonal_suchen(uv, richtung, suche >= 2, ende);
        // Am hinteren Ende zaehlt ein gefundener Punkt mit, wenn dort die Treppe weitergeht.
        float weiter = float(ende.y > 0.9);
        if (suche < letzte)
        {
            if (suche == 0) d1.xz = ergebnis + float2(weiter, 0.0);
            else if (suche == 1) d1.yw = ergebnis;
            else if (suche == 2) d2.xz = ergebnis;
            else d2.yw = ergebnis + float2(weiter, 0.0);
        }
        if (++suche >= letzte)
            break;
    }
}

// Stelle in der Flaechentabelle fuer eine Diagonale aus den Kanten an ihren Enden:
// 'links' und 'rechts' links vom unteren bzw. rechts vom oberen Ende gelesen, 'oben'
// ueber dem unteren Ende (nur fuer die zweite Diagonale).
float2 stelle_diagonale(float4 d, bool zweite, float2 links, float2 rechts, float oben)
{
    float4 c;
    if (zweite)
    {
        // Auf Texelmitten: die Kanten selbst.
        c.x = links.g;
        c.y = oben;
        c.zw = rechts.gr;
    }
    else
    {
        // Um einen Viertelpunkt versetzt: je zwei Kanten in einer Abtastung.
        c.yxwz = diagonal_entschluesseln4(float4(links, rechts));
    }
    float2 kreuzung = 2.0 * c.xz + c.yw;
    // Ohne gefundenes Ende zaehlt keine Kreuzung.
    if (d.z >= 0.9) kreuzung.x = 0.0;
    if (d.w >= 0.9) kreuzung.y = 0.0;
    return stelle_diagonal(d.xy, kreuzung);
}

// --- Waagrechte und senkrechte Linien --------------------------------------------

// Laenge des letzten Suchschritts aus der Suchtabelle: die bilinear gelesenen
// Kanten zweier Punkte sagen, wo genau die Linie endet. 'haelfte' waehlt die
// linke (0) oder rechte (0.5) Haelfte der gepackten 64x16-Tabelle.
float suchlaenge(float2 e, float haelfte)
{
    float2 skala = float2(0.5, -2.0);
    float2 verschiebung = float2(haelfte == 0.0 ? 0.0078125 : 0.5234375, 2.03125);
    return t_suche.SampleLevel(s_linear, skala * e + verschiebung, 0).r;
}

// Sucht das Ende einer waagrechten oder senkrechten Linie; 'richtung' 0 bis 3
// ist links, rechts, hoch, runter. Schrittweite zwei Punkte: jede bilineare
// Abtastung liest zwei Kanten; der erste Schritt geschieht immer (die Grenze liegt
// 32 Punkte weiter). Gibt die Lage des Endes entlang der Achse zurueck.
// Alle vier Richtungen teilen sich diesen einen Code, damit der Aufrufer sie in
// einer Schleife laufen lassen kann (siehe haupt).
float suchen(float2 uv, float grenze, int richtung)
{
    bool senkrecht = richtung >= 2;
    bool zurueck = (richtung & 1) == 0;  // links oder hoch
    float2 schritt = float2(senkrecht ? 0.0 : 1.0, senkrecht ? 1.0 : 0.0) * (zurueck ? -2.0 : 2.0) * g_metrik.xy;
    float vorzeichen = zurueck ? 1.0 : -1.0;  // zurueck: lauf > grenze, sonst lauf < grenze

    // Die Linie selbst in x, die querende Kante in y.
    float2 e = senkrecht ? float2(1.0, 0.0) : float2(0.0, 1.0);
    float lauf = senkrecht ? uv.y : uv.x;
    bool weiter = true;
    [loop] for (;;)
    {
        float2 gelesen = kante(uv);
        if (weiter)
        {
            e = gelesen;
            uv += schritt;
            float2 k = senkrecht ? e.rg : e.gr;
            lauf = senkrecht ? uv.y : uv.x;
            weiter = vorzeichen * lauf > vorzeichen * grenze && k.x > 0.8281 && k.y == 0.0;
        }
        if (!weiter)
            break;
    }
    float rest = -(255.0 / 127.0) * suchlaenge(senkrecht ? e.gr : e.rg, zurueck ? 0.0 : 0.5) + 3.25;
    float m = senkrecht ? g_metrik.y : g_metrik.x;
    return (zurueck ? m : -m) * rest + lauf;
}

// Stelle in der Flaechentabelle fuer eine Linie der Laenge d (wurzelverdichtet)
// mit den Kreuzungskanten e1, e2 an ihren Enden.
float2 stelle(float2 wurzel_abstand, float e1, float e2)
{
    float2 uv = tabelle_abstand * round(4.0 * float2(e1, e2)) + wurzel_abstand;
    return tabelle_texel * uv + 0.5 * tabelle_texel;
}

// Eckenrundung: an einer echten Ecke wird weniger gemischt, in der Mitte einer
// Linie (beide Enden gleich weit) je Ende nur halb.
float2 eckenfaktor(float2 d, float4 q, float4 r)
{
    float2 seite = step(d.xy, d.yx);
    float2 rundung = eckenrundung * seite / (seite.x + seite.y);
    float2 faktor = float2(1.0, 1.0);
    faktor.x -= rundung.x * q.x + rundung.y * q.y;
    faktor.y -= rundung.x * r.x + rundung.y * r.y;
    return saturate(faktor);
}

float4 haupt(Pixel p) : SV_Target0
{
    float2 m = g_metrik.xy;
    float2 uv = p.uv;
    float2 punkt = uv * g_metrik.zw;

    // Versaetze der Referenz: Suchanfaenge und Suchgrenzen.
    float4 o0 = uv.xyxy + m.xyxy * float4(-0.25, -0.125, 1.25, -0.125);
    float4 o1 = uv.xyxy + m.xyxy * float4(-0.125, -0.25, -0.125, 1.25);
    float4 o2 = float4(o0.x, o0.z, o1.y, o1.w) + float4(m.x, m.x, m.y, m.y) * float4(-2.0, 2.0, -2.0, 2.0) * suchschritte;

    float2 e = kante_mitte(uv);
    // Die meisten Punkte haben keine Kante: dann gibt es nichts zu suchen und nichts zu
    // mischen. Eine Grafikkarte spart so fuer jede Gruppe ohne Kante die rund zehn
    // Abtastungen der Suchen und Flaechenanteile; lavapipe rechnet den Rest fuer die
    // Gruppe trotzdem (siehe oben), dort kostet und spart das nichts Messbares.
    [branch] if (e.r <= 0.0 && e.g <= 0.0)
        return float4(0.0, 0.0, 0.0, 0.0);

    float4 gewichte = float4(0.0, 0.0, 0.0, 0.0);

    // Kante oben: erst die Enden der Diagonalen.
    float4 d1 = float4(0.0, 0.0, 0.0, 0.0);
    float4 d2 = float4(0.0, 0.0, 0.0, 0.0);
    [branch] if (e.g > 0.0)
        diagonal_enden(uv, e, d1, d2);
    bool diagonale1 = d1.x + d1.y > 2.0;
    bool diagonale2 = d2.x + d2.y > 2.0;

    // Die Suchen nach den Linienenden: links und rechts fuer die Kante oben,
    // hoch und runter fuer die Kante links. Sie laufen in einer Schleife ueber
    // nur die Richtungen, die ein Punkt braucht (siehe oben): eine Gruppe mit nur
    // einer Kantenart sucht zweimal statt viermal. Ein Punkt ohne Kante rechnet
    // den ersten Durchlauf mit und verwirft ihn. Links und rechts sucht jeder Punkt
    // mit Kante oben, auch wenn danach eine Diagonale die Kante deckt.
    float4 enden = float4(0.0, 0.0, 0.0, 0.0);  // links, rechts, hoch, runter
    int richtung = e.g > 0.0 ? 0 : 2;
    int letzte = e.r > 0.0 ? 4 : 2;
    [loop] for (;;)
    {
        float2 anfang = richtung == 0 ? o0.xy : (richtung == 1 ? o0.zw : (richtung == 2 ? o1.xy : o1.zw));
        float grenze = richtung == 0 ? o2.x : (richtung == 1 ? o2.y : (richtung == 2 ? o2.z : o2.w));
        float ende = suchen(anfang, grenze, richtung);
        if (richtung < letzte)
        {
            if (richtung == 0) enden.x = ende;
            else if (richtung == 1) enden.y = ende;
            else if (richtung == 2) enden.z = ende;
            else enden.w = ende;
        }
        if (++richtung >= letzte)
            break;
    }

    // Flaechenanteile in einer Schleife ueber die Aufgaben, die ein Punkt hat:
    // 0 und 1 die Diagonalen, 2 die Kante oben (Linie waagrecht, nur ohne Anteil
    // einer Diagonale), 3 die Kante links (Linie senkrecht, ebenso), 4 fertig. Alle
    // Aufgaben lesen mit denselben Abtastungen an je eigenen Stellen: Verzweigungen
    // kosteten auf lavapipe immer alle Zweige, so nur die Gruppen mehrere Durchlaeufe,
    // in denen ein Punkt mehrere Aufgaben hat. Entlang der Achse (Schritt a) liegen
    // die Linienenden, quer dazu (Schritt q) die Kreuzungen; die Lesestellen sind fuer
    // beide Achsen dieselben, nur gedreht.
    int aufgabe = diagonale1 ? 0 : (diagonale2 ? 1 : (e.g > 0.0 ? 2 : (e.r > 0.0 ? 3 : 4)));
    [loop] for (;;)
    {
        bool diagonal = aufgabe < 2;
        bool zweite = aufgabe == 1;
        bool senkrecht = aufgabe == 3;

        // Diagonale: Lage ihres unteren (xy) und oberen (zw) Endes.
        float4 d = zweite ? d2 : d1;
        float4 lage = (zweite ? float4(-d.x, -d.x, d.y, d.y) : float4(-d.x + 0.25, d.x, d.y, -d.y - 0.25)) * m.xyxy
                    + uv.xyxy;

        // Linie: Lesestellen an beiden Enden.
        float2 a = senkrecht ? float2(0.0, m.y) : float2(m.x, 0.0);
        float2 q = senkrecht ? float2(m.x, 0.0) : float2(0.0, m.y);
        float2 enden_achse = senkrecht ? enden.zw : enden.xy;
        float quer_kreuzung = senkrecht ? o0.x : o1.y;  // Viertelversatz: zwei Kanten je Abtastung
        float quer_mitte = senkrecht ? uv.x : uv.y;
        float2 lage1 = senkrecht ? float2(quer_kreuzung, enden_achse.x) : float2(enden_achse.x, quer_kreuzung);
        float2 lage2 = senkrecht ? float2(quer_kreuzung, enden_achse.y) : float2(enden_achse.y, quer_kreuzung);
        float2 mitte1 = senkrecht ? float2(quer_mitte, enden_achse.x) : float2(enden_achse.x, quer_mitte);
        float2 mitte2 = senkrecht ? float2(quer_mitte, enden_achse.y) : float2(enden_achse.y, quer_mitte);

        // Kreuzende Kanten an beiden Enden, dann die Stelle in der Flaechentabelle.
        float2 k1 = t_kanten.SampleLevel(s_linear, diagonal ? lage.xy - float2(m.x, 0.0) : lage1, 0).rg;
        float2 k2 = t_kanten.SampleLevel(s_linear, diagonal ? lage.zw + float2(m.x, 0.0) : lage2 + a, 0).rg;
        float oben = t_kanten.SampleLevel(s_punkt, lage.xy, 0, int2(0, -1)).r;
        float2 dd = abs(round((senkrecht ? g_metrik.w : g_metrik.z) * enden_achse - (senkrecht ? punkt.yy : punkt.xx)));
        float2 stelle_tabelle = diagonal ? stelle_diagonale(d, zweite, k1, k2, oben)
                                         : stelle(sqrt(dd), senkrecht ? k1.g : k1.r, senkrecht ? k2.g : k2.r);
        float2 anteil = t_flaeche.SampleLevel(s_linear, stelle_tabelle, 0).rg;
        float2 anteil_diagonal = zweite ? anteil.gr : anteil;
        // Eckenrundung (nur fuer Linien).
        float2 q1 = t_kanten.SampleLevel(s_linear, mitte1 + q, 0).rg;
        float2 q2 = t_kanten.SampleLevel(s_linear, mitte2 + a + q, 0).rg;
        float2 r1 = t_kanten.SampleLevel(s_linear, mitte1 - 2.0 * q, 0).rg;
        float2 r2 = t_kanten.SampleLevel(s_linear, mitte2 + a - 2.0 * q, 0).rg;
        float4 qq = senkrecht ? float4(q1.g, q2.g, 0.0, 0.0) : float4(q1.r, q2.r, 0.0, 0.0);
        float4 rr = senkrecht ? float4(r1.g, r2.g, 0.0, 0.0) : float4(r1.r, r2.r, 0.0, 0.0);
        anteil *= eckenfaktor(dd, qq, rr);

        if (aufgabe < 4)
        {
            if (diagonal) gewichte.rg += anteil_diagonal;
            else if (senkrecht) gewichte.ba = anteil;
            else gewichte.rg = anteil;
        }
        // Naechste Aufgabe; eine Diagonale mit Anteil deckt beide Kanten.
        if (aufgabe == 0 && diagonale2) aufgabe = 1;
        else if (diagonal) aufgabe = gewichte.r == -gewichte.g ? 2 : 4;
        else if (aufgabe == 2 && e.r > 0.0) aufgabe = 3;
        else aufgabe = 4;
        if (aufgabe >= 4)
            break;
    }

    return gewichte;
}
