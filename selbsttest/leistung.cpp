#include "selbsttest/leistung.h"

#include <cstdio>
#include <string>

#include "effekte/effekte.h"
#include "einstellungen/einstellungen.h"
#include "grafik/geraet.h"
#include "plattform/fenster.h"
#include "plattform/gpu.h"
#include "plattform/system.h"
#include "protokoll/protokoll.h"
#include "selbsttest/pruefpunkt.h"

using namespace plattform;

namespace {

constexpr int aufwaermen = 10;
constexpr int gemessen = 60;
constexpr double zeitschritt = 0.016;

// Alles, was eine Messung braucht; wird am Ende rueckwaerts freigegeben.
struct Messung {
    std::int32_t breite = 0, hoehe = 0;
    Geraet geraet;
    Effekte effekte;
    Ref<Textur> ziel;
    Ref<Zielansicht> zielansicht;
    Ref<Abfrage> unterbrechung, anfang, ende;
};

// Wartet auf das Ergebnis einer Abfrage; S_FALSE heisst: die Karte rechnet noch.
Ergebnis abholen(Grafikkontext& k, Abfrage* a, void* daten, std::uint32_t groesse) {
    Ergebnis e;
    while ((e = k.daten_holen(a, daten, groesse, 0)) == abfrage_nicht_fertig) schlafen(1);
    return e;
}

double zeit_melden(const Messung& m, const char* bezeichnung, double ms) {
    Protokoll::zeile("  Leistung %dx%d, %s: %.2f ms je Bild (%s)", m.breite, m.hoehe, bezeichnung, ms,
                     m.geraet.name.c_str());
    return ms;
}

double leistung_einmal(Messung& m, const Einstellungen& e, const char* bezeichnung) {
    Grafikkontext& k = *m.geraet.kontext;
    // Ohne Ziel oder Abfragen gibt es nichts zu messen; rechnen ins Leere stuerzte ab.
    if (!m.zielansicht || !m.unterbrechung || !m.anfang || !m.ende) return zeit_melden(m, bezeichnung, -1.0);
    for (int i = 0; i < aufwaermen; ++i) m.effekte.rechnen(m.zielansicht.get(), e, i * zeitschritt, zeitschritt);
    // Ein GPU-Abschnitt ueber alle Bilder: so zaehlt weder das Abschicken der CPU noch eine
    // Abfrage je Bild mit.
    k.beginnen(m.unterbrechung.get());
    k.beenden(m.anfang.get());
    for (int i = 0; i < gemessen; ++i) m.effekte.rechnen(m.zielansicht.get(), e, i * zeitschritt, zeitschritt);
    k.beenden(m.ende.get());
    k.beenden(m.unterbrechung.get());

    Zeitstempelunterbrechung u;
    std::uint64_t anfang = 0, ende = 0;
    const bool gelesen = gelungen(abholen(k, m.unterbrechung.get(), &u, sizeof u)) &&
                         gelungen(abholen(k, m.anfang.get(), &anfang, sizeof anfang)) &&
                         gelungen(abholen(k, m.ende.get(), &ende, sizeof ende));
    return zeit_melden(m, bezeichnung,
                       gelesen ? zeit_je_bild(anfang, ende, u.frequenz, u.unterbrochen != 0, gemessen) : -1.0);
}

bool vorbereiten(Messung& m) {
    std::string fehler;
    if (!m.geraet.anlegen(monitor_am_punkt({0, 0}, monitor_sonst_haupt), fehler)) {
        pruefpunkt_melden("Leistungsmessung: Geraet", false, "%s", fehler.c_str());
        return false;
    }
    if (!m.effekte.starten(m.geraet.geraet.get(), fehler) || !m.effekte.einrichten(m.breite, m.hoehe, fehler)) {
        pruefpunkt_melden("Leistungsmessung: Kette", false, "%s", fehler.c_str());
        return false;
    }
    const std::vector<std::uint32_t> bild = leistungsbild(m.breite, m.hoehe);
    m.geraet.kontext->unterressource_schreiben(m.effekte.eingang.textur.get(), 0, nullptr, bild.data(),
                                               static_cast<std::uint32_t>(m.breite) * 4, 0);

    Texturbeschreibung b;
    b.breite = static_cast<std::uint32_t>(m.breite);
    b.hoehe = static_cast<std::uint32_t>(m.hoehe);
    b.format = format_b8g8r8a8_unorm;
    b.bindung = bindung_renderziel;
    Grafikgeraet& g = *m.geraet.geraet;
    // Wie beim Zielbild der Ueberlagerung: ein Fehlschlag zeigt sich spaeter als gescheiterte Messung.
    g.textur_anlegen(b, nullptr, m.ziel);
    if (m.ziel) g.zielansicht_anlegen(m.ziel.get(), m.zielansicht);
    g.abfrage_anlegen(abfrage_zeitstempel_unterbrechung, m.unterbrechung);
    g.abfrage_anlegen(abfrage_zeitstempel, m.anfang);
    g.abfrage_anlegen(abfrage_zeitstempel, m.ende);
    return true;
}

}  // namespace

std::vector<std::uint32_t> leistungsbild(std::int32_t breite, std::int32_t hoehe) {
    std::vector<std::uint32_t> punkte(static_cast<std::size_t>(breite) * static_cast<std::size_t>(hoehe));
    std::size_t i = 0;
    for (std::int32_t y = 0; y < hoehe; ++y)
        for (std::int32_t x = 0; x < breite; ++x) {
            const auto s = static_cast<std::uint32_t>(((x / 7 + y / 5) % 3) * 90 +
                                                      (static_cast<std::int64_t>(x) * 255 / breite) / 4);
            // Rot s, Gruen s / 2, Blau 255 - s, Alpha 255; im Speicher B, G, R, A.
            punkte[i++] = 0xFF000000u | s << 16 | (s / 2) << 8 | (255u - s);
        }
    return punkte;
}

double zeit_je_bild(std::uint64_t anfang, std::uint64_t ende, std::uint64_t frequenz, bool unterbrochen, int bilder) {
    if (unterbrochen || frequenz == 0 || bilder <= 0) return -1.0;
    return static_cast<double>(ende - anfang) * 1000.0 / static_cast<double>(frequenz) / bilder;
}

void leistung_messen(std::int32_t breite, std::int32_t hoehe) {
    Protokoll::zeile("  (Leistungsmessung %dx%d)", breite, hoehe);
    Messung m;
    m.breite = breite;
    m.hoehe = hoehe;
    if (!vorbereiten(m)) return;

    Einstellungen e;
    e.an = e.farbe = e.leuchten = e.smaa = 1;
    e.schaerfe = 0.35f;
    e.pruefbild = 0;
    const double alles_an = leistung_einmal(m, e, "alles an");
    e.smaa = 0;
    leistung_einmal(m, e, "ohne Kantenglaettung");
    e.leuchten = 0;
    e.smaa = 1;
    leistung_einmal(m, e, "ohne Ueberstrahlen");

    char text[64];
    std::snprintf(text, sizeof text, "Leistung %dx%d messbar", breite, hoehe);
    pruefpunkt_melden(text, alles_an > 0, "%.2f ms", alles_an);
}
