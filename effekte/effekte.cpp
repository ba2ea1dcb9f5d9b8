#include "effekte/effekte.h"

#include <algorithm>
#include <cstdio>

#include "effekte/bild.h"
#include "effekte/programme.h"
#include "protokoll/fehlertext.h"
#include "protokoll/protokoll.h"

using namespace plattform;

namespace {

constexpr int flaeche_breite = 160, flaeche_hoehe = 560;  // R8G8
constexpr int suche_breite = 64, suche_hoehe = 16;        // R8

// Warnungen eines gelungenen Uebersetzens als Spurzeilen, eine je Zeile des Uebersetzers:
// sie zeigen, wo ein Uebersetzer (etwa der von Wine) das HLSL anders nimmt als gedacht.
void warnungen_spuren(const char* name, const std::string& meldung) {
    std::size_t anfang = 0;
    while (anfang < meldung.size() && Protokoll::spur_an()) {
        std::size_t ende = meldung.find('\n', anfang);
        if (ende == std::string::npos) ende = meldung.size();
        std::string zeile = meldung.substr(anfang, ende - anfang);
        if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
        if (!zeile.empty()) Protokoll::spur("Shader %s: %s", name, zeile.c_str());
        anfang = ende + 1;
    }
}

// Uebersetzt (Windows) bzw. uebernimmt (Ersatz) ein Programm. Die Meldungen des
// Uebersetzers gehen bei einem Fehler ins Protokoll, sonst (Warnungen) in die Spur.
Ergebnis programm_code(Programm p, Programmcode& code) {
    const Shaderquelle& quelle = programm_quelle(p);
    std::string meldung;
    const Ergebnis e = shader_uebersetzen(quelle, code, meldung);
    if (meldung.empty()) return e;
    if (gelungen(e)) {
        warnungen_spuren(quelle.name, meldung);
        return e;
    }
    // Eine Meldung ist eine Zeile: die Zeilen des Uebersetzers werden aneinandergehaengt.
    std::replace(meldung.begin(), meldung.end(), '\r', ' ');
    std::replace(meldung.begin(), meldung.end(), '\n', ' ');
    Protokoll::zeile("Shader %s: %s", quelle.name, meldung.c_str());
    return e;
}

std::string nicht_ladbar(Programm p, Ergebnis e) {
    return std::string("Shader ") + programm_quelle(p).name + " nicht ladbar: " + fehlertext(e);
}

Ergebnis tabelle_anlegen(Grafikgeraet& geraet, const Tabellendaten& daten, std::uint32_t breite, std::uint32_t hoehe,
                         std::uint32_t format, std::uint32_t bytes_je_texel, Ref<Quellansicht>& ansicht) {
    // Eine Tabelle anderer Groesse als erwartet wird nicht gelesen.
    if (daten.groesse != static_cast<std::size_t>(breite) * hoehe * bytes_je_texel) return e_invalidarg;
    Texturbeschreibung b;
    b.breite = breite;
    b.hoehe = hoehe;
    b.format = format;
    b.nutzung = nutzung_unveraenderlich;
    b.bindung = bindung_shaderquelle;
    Anfangsdaten anfang;
    anfang.daten = daten.daten;
    anfang.zeilenabstand = breite * bytes_je_texel;
    Ref<Textur> textur;
    Ergebnis e = geraet.textur_anlegen(b, &anfang, textur);
    if (!gelungen(e)) return e;
    return geraet.quellansicht_anlegen(textur.get(), ansicht);
}

}  // namespace

bool Effekte::starten(Grafikgeraet* neues_geraet, std::string& fehler) {
    geraet = Ref<Grafikgeraet>(neues_geraet);
    kontext.freigeben();
    if (!geraet) {
        fehler = "Shader voll_vs nicht ladbar: " + fehlertext(e_invalidarg);
        return false;
    }
    geraet->unmittelbarer_kontext(kontext);

    voll_vs.freigeben();
    {
        Programmcode code;
        Ergebnis e = programm_code(Programm::voll_vs, code);
        if (gelungen(e)) e = geraet->vertexprogramm_anlegen(code, voll_vs);
        if (!gelungen(e)) {
            fehler = nicht_ladbar(Programm::voll_vs, e);
            return false;
        }
    }

    const struct {
        Programm programm;
        Ref<Pixelprogramm>& ziel;
    } pixelprogramme[] = {
        {Programm::leucht_start, leucht_start}, {Programm::mittel, mittel},
        {Programm::anpassung, anpassung},       {Programm::hellpass, hellpass},
        {Programm::weichzeichnen, weichzeichnen}, {Programm::zusammen, zusammen},
        {Programm::schaerfen, schaerfen},       {Programm::kanten, kanten},
        {Programm::gewichte, gewichte},         {Programm::nachbarn, nachbarn},
    };
    for (const auto& p : pixelprogramme) {
        p.ziel.freigeben();
        Programmcode code;
        Ergebnis e = programm_code(p.programm, code);
        if (gelungen(e)) e = geraet->pixelprogramm_anlegen(code, p.ziel);
        if (!gelungen(e)) {
            fehler = nicht_ladbar(p.programm, e);
            return false;
        }
    }

    // Abtaster und Puffer: alle vier versuchen, dann gemeinsam pruefen.
    s_linear.freigeben();
    s_punkt.freigeben();
    bild_puffer.freigeben();
    durchgang_puffer.freigeben();
    Abtasterbeschreibung abtaster;
    abtaster.filter = filter_linear_mip_punkt;
    geraet->abtaster_anlegen(abtaster, s_linear);
    abtaster.filter = filter_punkt;
    geraet->abtaster_anlegen(abtaster, s_punkt);
    Pufferbeschreibung puffer;
    puffer.bindung = bindung_konstanten;
    puffer.groesse = sizeof(Bild);
    geraet->puffer_anlegen(puffer, nullptr, bild_puffer);
    puffer.groesse = sizeof(Durchgang);
    geraet->puffer_anlegen(puffer, nullptr, durchgang_puffer);
    if (!s_linear || !s_punkt || !bild_puffer || !durchgang_puffer) {
        fehler = "Grundzustaende nicht anlegbar";
        return false;
    }

    smaa_flaeche.freigeben();
    smaa_suche.freigeben();
    Ergebnis e = tabelle_anlegen(*geraet, smaa_flaechentabelle(), flaeche_breite, flaeche_hoehe, format_r8g8_unorm,
                                 2, smaa_flaeche);
    if (gelungen(e))
        e = tabelle_anlegen(*geraet, smaa_suchtabelle(), suche_breite, suche_hoehe, format_r8_unorm, 1, smaa_suche);
    if (!gelungen(e)) {
        fehler = "SMAA-Tabellen nicht anlegbar: " + fehlertext(e);
        return false;
    }

    // Kantenerkennung: jeder Punkt, den sie nicht verwirft, setzt die Schablone auf 1.
    // Gewichte: nur wo sie 1 ist. Tiefe spielt keine Rolle.
    kanten_markieren.freigeben();
    nur_an_kanten.freigeben();
    Tiefenzustandsbeschreibung markieren;
    markieren.tiefe_an = false;
    markieren.tiefe_schreibmaske = tiefe_nicht_schreiben;
    markieren.schablone_an = true;
    markieren.vorn.bestanden = markieren.hinten.bestanden = schablone_ersetzen;
    Tiefenzustandsbeschreibung pruefen = markieren;
    pruefen.schablone_schreibmaske = 0;
    pruefen.vorn.bestanden = pruefen.hinten.bestanden = schablone_behalten;
    pruefen.vorn.vergleich = pruefen.hinten.vergleich = vergleich_gleich;
    if (!gelungen(geraet->tiefenzustand_anlegen(markieren, kanten_markieren)) ||
        !gelungen(geraet->tiefenzustand_anlegen(pruefen, nur_an_kanten))) {
        kanten_markieren.freigeben();
        nur_an_kanten.freigeben();
    }

    if (!zwischenbild_anlegen(schwarz, 1, 1, format_r16g16b16a16_float, fehler)) return false;
    const float null[4] = {0, 0, 0, 0};
    kontext->ziel_leeren(schwarz.ziel.get(), null);
    return true;
}

bool Effekte::zwischenbild_anlegen(Zwischenbild& bild, std::int32_t b, std::int32_t h, std::uint32_t format,
                                   std::string& fehler) {
    bild.quelle.freigeben();
    bild.ziel.freigeben();
    bild.textur.freigeben();
    bild.breite = 0;
    bild.hoehe = 0;

    Ergebnis e = e_invalidarg;  // keine Flaeche, kein Bild
    if (geraet && b >= 1 && h >= 1) {
        Texturbeschreibung t;
        t.breite = static_cast<std::uint32_t>(b);
        t.hoehe = static_cast<std::uint32_t>(h);
        t.format = format;
        t.bindung = bindung_renderziel | bindung_shaderquelle;
        e = geraet->textur_anlegen(t, nullptr, bild.textur);
        if (gelungen(e)) e = geraet->zielansicht_anlegen(bild.textur.get(), bild.ziel);
        if (gelungen(e)) e = geraet->quellansicht_anlegen(bild.textur.get(), bild.quelle);
    }
    if (!gelungen(e)) {
        char vorsatz[96];
        std::snprintf(vorsatz, sizeof vorsatz, "Zwischenbild %dx%d (Format %d) nicht anlegbar: ", b, h,
                      static_cast<int>(format));
        fehler = vorsatz + fehlertext(e);
        return false;
    }
    bild.breite = b;
    bild.hoehe = h;
    return true;
}

bool Effekte::einrichten(std::int32_t b, std::int32_t h, std::string& fehler) {
    if (b == breite && h == hoehe && eingang.textur) return true;
    breite = 0;
    hoehe = 0;

    const std::int32_t bh = std::max(b / 2, 1), hh = std::max(h / 2, 1);
    const struct {
        Zwischenbild& bild;
        std::int32_t breite, hoehe;
        std::uint32_t format;
    } bilder[] = {
        {eingang, b, h, format_b8g8r8a8_unorm},
        {vereint, b, h, format_b8g8r8a8_unorm},
        {geglaettet, b, h, format_b8g8r8a8_unorm},
        {smaa_kanten, b, h, format_r8g8_unorm},
        {smaa_gewichte, b, h, format_r8g8b8a8_unorm},
        {leucht_a, bh, hh, format_r16g16b16a16_float},
        {leucht_b, bh, hh, format_r16g16b16a16_float},
    };
    for (const auto& z : bilder)
        if (!zwischenbild_anlegen(z.bild, z.breite, z.hoehe, z.format, fehler)) return false;

    // Leuchtdichtepyramide: je Stufe ein Viertel je Seite, bis 1 x 1.
    leucht_stufen = 0;
    std::int32_t lb = std::max(b / 4, 1), lh = std::max(h / 4, 1);
    for (int i = 0; i < leucht_stufen_max; ++i) {
        if (!zwischenbild_anlegen(leuchtdichte[i], lb, lh, format_r32_float, fehler)) return false;
        ++leucht_stufen;
        if (lb == 1 && lh == 1) break;
        lb = lb < 4 ? 1 : lb / 4;
        lh = lh < 4 ? 1 : lh / 4;
    }

    for (Zwischenbild& a : angepasst)
        if (!zwischenbild_anlegen(a, 1, 1, format_r32_float, fehler)) return false;
    kantenschablone_anlegen(b, h);

    zurueckgesetzt = true;
    breite = b;
    hoehe = h;
    return true;
}

// Die Schablone ist nur eine Abkuerzung: ohne sie (oder ohne ihre Zustaende) rechnen die
// Gewichte jeden Punkt und kommen zum selben Bild.
void Effekte::kantenschablone_anlegen(std::int32_t b, std::int32_t h) {
    kantenschablone.freigeben();
    kantenschablone_textur.freigeben();
    if (!kanten_markieren || !nur_an_kanten) return;
    Texturbeschreibung t;
    t.breite = static_cast<std::uint32_t>(b);
    t.hoehe = static_cast<std::uint32_t>(h);
    t.format = format_d24_unorm_s8_uint;
    t.bindung = bindung_tiefe;
    Ergebnis e = geraet->textur_anlegen(t, nullptr, kantenschablone_textur);
    if (gelungen(e)) e = geraet->tiefenansicht_anlegen(kantenschablone_textur.get(), kantenschablone);
    if (!gelungen(e)) {
        Protokoll::spur("Kantenschablone %dx%d nicht anlegbar, SMAA-Gewichte ohne: %s", b, h, fehlertext(e).c_str());
        kantenschablone.freigeben();
        kantenschablone_textur.freigeben();
    }
}

void Effekte::durchgang(Pixelprogramm* programm, const char* name, Zielansicht* ziel, std::int32_t b,
                        std::int32_t h, std::initializer_list<Quellansicht*> quellen, float x, float y, float z,
                        float w, Tiefenansicht* tiefe) {
    const Durchgang d{{x, y, z, w}};
    kontext->unterressource_schreiben(durchgang_puffer.get(), 0, nullptr, &d, 0, 0);

    Quellansicht* const leer[4] = {nullptr, nullptr, nullptr, nullptr};
    kontext->ps_quellen_setzen(0, 4, leer);
    if (tiefe)
        kontext->ziel_mit_tiefe_setzen(ziel, tiefe);
    else
        kontext->ziel_setzen(ziel);
    Sichtbereich bereich;
    bereich.breite = static_cast<float>(b);
    bereich.hoehe = static_cast<float>(h);
    kontext->sichtbereich_setzen(bereich);
    const std::uint32_t anzahl = static_cast<std::uint32_t>(std::min<std::size_t>(quellen.size(), 4));
    kontext->ps_quellen_setzen(0, anzahl, quellen.begin());
    kontext->pixelprogramm_setzen(programm);
    kontext->zeichnen(3, 0);
    if (beobachter) beobachter->durchgang_fertig(name);
}

void Effekte::rechnen(Zielansicht* ziel, const Einstellungen& e, double zeit, double dt) {
    // Vor dem ersten Einrichten (oder nach einem gescheiterten) gibt es nichts zu zeichnen.
    if (!eingang.textur || !ziel || breite < 1 || hoehe < 1) return;

    const Schalter s = schalter_bestimmen(e);
    const Bild werte = bild_fuellen(e, breite, hoehe, zeit);
    kontext->unterressource_schreiben(bild_puffer.get(), 0, nullptr, &werte, 0, 0);

    kontext->zustand_loeschen();
    kontext->topologie_setzen(topologie_dreiecke);
    kontext->vertexprogramm_setzen(voll_vs.get());
    Puffer* const puffer[2] = {bild_puffer.get(), durchgang_puffer.get()};
    kontext->ps_konstanten_setzen(0, 2, puffer);
    Abtaster* const abtaster[2] = {s_linear.get(), s_punkt.get()};
    kontext->ps_abtaster_setzen(0, 2, abtaster);

    const float null[4] = {0, 0, 0, 0};
    Quellansicht* leucht_ansicht = schwarz.quelle.get();
    Quellansicht* angepasst_ansicht = schwarz.quelle.get();
    Quellansicht* flaechen_ansicht = schwarz.quelle.get();
    const float wb = 1.0f / static_cast<float>(breite), hb = 1.0f / static_cast<float>(hoehe);

    // Leuchtdichtepyramide und Anpassung der Belichtung.
    if ((s.farbe || s.leuchten) && leucht_stufen >= 1) {
        durchgang(leucht_start.get(), "leucht_start", leuchtdichte[0].ziel.get(), leuchtdichte[0].breite,
                  leuchtdichte[0].hoehe, {eingang.quelle.get()}, wb, hb, 0, 0);
        for (int i = 1; i < leucht_stufen; ++i) {
            const Zwischenbild& vor = leuchtdichte[i - 1];
            durchgang(mittel.get(), "mittel", leuchtdichte[i].ziel.get(), leuchtdichte[i].breite,
                      leuchtdichte[i].hoehe, {vor.quelle.get()}, 1.0f / static_cast<float>(vor.breite),
                      1.0f / static_cast<float>(vor.hoehe), 0, 0);
        }
        float rate = anpassungsrate(e, zurueckgesetzt, dt);
        if (zurueckgesetzt) {
            kontext->ziel_leeren(angepasst[0].ziel.get(), null);
            kontext->ziel_leeren(angepasst[1].ziel.get(), null);
            rate = 1.0f;
        }
        const int k = angepasst_index;
        durchgang(anpassung.get(), "anpassung", angepasst[1 - k].ziel.get(), 1, 1,
                  {leuchtdichte[leucht_stufen - 1].quelle.get(), angepasst[k].quelle.get()}, rate, 0, 0, 0);
        angepasst_index = 1 - k;
        zurueckgesetzt = false;
        angepasst_ansicht = angepasst[1 - k].quelle.get();
        flaechen_ansicht = leuchtdichte[std::min(leucht_stufen - 1, 1)].quelle.get();
    }

    // Ueberstrahlen: Hellpass, dann vier Unschaerfeschritte A -> B -> A.
    if (s.leuchten) {
        // Der Kasten des Hellpasses liest an Texelmitten nur bei geraden Seiten.
        const bool kasten_mittig = breite % 2 == 0 && hoehe % 2 == 0;
        if (!kasten_mittig) {
            Abtaster* const beide_linear[2] = {s_linear.get(), s_linear.get()};
            kontext->ps_abtaster_setzen(0, 2, beide_linear);
        }
        durchgang(hellpass.get(), "hellpass", leucht_a.ziel.get(), leucht_a.breite, leucht_a.hoehe,
                  {eingang.quelle.get(), angepasst_ansicht, flaechen_ansicht}, wb, hb, 0, 0);
        if (!kasten_mittig) kontext->ps_abtaster_setzen(0, 2, abtaster);
        const float wl = static_cast<float>(leucht_a.breite), hl = static_cast<float>(leucht_a.hoehe);
        for (int r = 0; r < unschaerfe_stufen; ++r) {
            const float schritt = unschaerfe_schritt(e, r);
            durchgang(weichzeichnen.get(), "weichzeichnen", leucht_b.ziel.get(), leucht_b.breite, leucht_b.hoehe,
                      {leucht_a.quelle.get()}, schritt / wl, 0, 0, 0);
            durchgang(weichzeichnen.get(), "weichzeichnen", leucht_a.ziel.get(), leucht_a.breite, leucht_a.hoehe,
                      {leucht_b.quelle.get()}, 0, schritt / hl, 0, 0);
        }
        leucht_ansicht = leucht_a.quelle.get();
    }

    // Genau einer der letzten Durchgaenge schreibt das Ziel.
    Zielansicht* nach_zusammen = (s.smaa || s.schaerfen) ? vereint.ziel.get() : ziel;
    durchgang(zusammen.get(), "zusammen", nach_zusammen, breite, hoehe,
              {eingang.quelle.get(), leucht_ansicht, angepasst_ansicht}, 0, 0, 0, 0);

    if (s.smaa) {
        kontext->ziel_leeren(smaa_kanten.ziel.get(), null);
        kontext->ziel_leeren(smaa_gewichte.ziel.get(), null);
        Tiefenansicht* schablone = kantenschablone.get();
        if (schablone) {
            kontext->tiefe_leeren(schablone, leeren_schablone, 1.0f, 0);
            kontext->tiefenzustand_setzen(kanten_markieren.get(), 1);
        }
        durchgang(kanten.get(), "kanten", smaa_kanten.ziel.get(), breite, hoehe, {vereint.quelle.get()}, 0, 0, 0, 0,
                  schablone);
        // Punkte ohne Kante behalten die geloeschten Gewichte 0, wie das Programm sie dort
        // auch schriebe.
        if (schablone) kontext->tiefenzustand_setzen(nur_an_kanten.get(), 1);
        durchgang(gewichte.get(), "gewichte", smaa_gewichte.ziel.get(), breite, hoehe,
                  {smaa_kanten.quelle.get(), smaa_flaeche.get(), smaa_suche.get()}, 0, 0, 0, 0, schablone);
        if (schablone) kontext->tiefenzustand_setzen(nullptr, 0);
        durchgang(nachbarn.get(), "nachbarn", s.schaerfen ? geglaettet.ziel.get() : ziel, breite, hoehe,
                  {vereint.quelle.get(), smaa_gewichte.quelle.get()}, 0, 0, 0, 0);
    }

    if (s.schaerfen) {
        durchgang(schaerfen.get(), "schaerfen", ziel, breite, hoehe,
                  {s.smaa ? geglaettet.quelle.get() : vereint.quelle.get()}, wb, hb, 0, 0);
    }

    Quellansicht* const leer[4] = {nullptr, nullptr, nullptr, nullptr};
    kontext->ps_quellen_setzen(0, 4, leer);
    kontext->ziel_setzen(nullptr);
}
