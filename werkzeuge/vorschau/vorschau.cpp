// kranich-vorschau EINGABE AUSGABE [--einstellungen DATEI] [--bilder N]
//
// Schickt ein Bild (PNG oder BMP) durch die Effektkette, N Bilder im Abstand von
// 1/60 s, mit den Einstellungen einer Launcher-Datei (ohne: die Vorgaben, an), auf
// dem Geraet des Hauptbildschirms, und schreibt das Ergebnis als PNG oder BMP.
// Rueckgabe: 0 gelungen, 1 falscher Aufruf, 2 Datei nicht lesbar, 3 Grafikkarte
// oder Effektkette, 4 Ausgabe nicht schreibbar.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "effekte/effekte.h"
#include "einstellungen/einstellungen.h"
#include "grafik/geraet.h"
#include "plattform/fenster.h"
#include "plattform/gpu.h"
#include "plattform/system.h"
#include "protokoll/fehlertext.h"
#include "protokoll/protokoll.h"
#include "werkzeuge/vorschau/bilddatei.h"

using namespace plattform;

namespace {

constexpr int ende_aufruf = 1, ende_datei = 2, ende_grafik = 3, ende_schreiben = 4;

struct Angaben {
    std::string eingabe, ausgabe, einstellungen;
    int bilder = 1;
};

int aufruf_falsch(const char* grund, const std::string& wert) {
    Protokoll::zeile("%s%s", grund, wert.c_str());
    Protokoll::zeile("Aufruf: kranich-vorschau EINGABE AUSGABE [--einstellungen DATEI] [--bilder N]");
    return ende_aufruf;
}

// 0 bei Erfolg, sonst der Rueckgabewert.
int angaben_lesen(int anzahl, char** argumente, Angaben& a) {
    int frei = 0;
    for (int i = 1; i < anzahl; ++i) {
        const std::string arg = argumente[i];
        if (arg == "--einstellungen" || arg == "--bilder") {
            if (i + 1 >= anzahl) return aufruf_falsch("Wert fehlt nach ", arg);
            const std::string wert = argumente[++i];
            if (arg == "--einstellungen") {
                a.einstellungen = wert;
            } else {
                char* ende = nullptr;
                const long n = std::strtol(wert.c_str(), &ende, 10);
                if (wert.empty() || *ende != '\0' || n < 1 || n > 100000)
                    return aufruf_falsch("Bildzahl muss 1 bis 100000 sein: ", wert);
                a.bilder = static_cast<int>(n);
            }
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            return aufruf_falsch("Unbekannte Angabe: ", arg);
        } else if (frei == 0) {
            a.eingabe = arg;
            ++frei;
        } else if (frei == 1) {
            a.ausgabe = arg;
            ++frei;
        } else {
            return aufruf_falsch("Zu viele Dateien: ", arg);
        }
    }
    if (frei < 2) return aufruf_falsch("Eingabe und Ausgabe fehlen", "");
    if (!endung_bekannt(a.ausgabe)) return aufruf_falsch("Ausgabe muss auf .png oder .bmp enden: ", a.ausgabe);
    return 0;
}

// Liest das Ziel ueber eine Bereitstellungstextur zurueck.
bool zuruecklesen(Grafikgeraet& geraet, Grafikkontext& kontext, const Zwischenbild& ziel, Rasterbild& bild,
                  std::string& fehler) {
    Texturbeschreibung b;
    ziel.textur->beschreibung(b);
    b.nutzung = nutzung_bereitstellung;
    b.bindung = 0;
    b.cpu_zugriff = cpu_lesen;
    Ref<Textur> lese;
    Ergebnis e = geraet.textur_anlegen(b, nullptr, lese);
    Abbildung abbildung;
    if (gelungen(e)) {
        kontext.ressource_kopieren(lese.get(), ziel.textur.get());
        e = kontext.abbilden(lese.get(), 0, abbilden_lesen, 0, abbildung);
    }
    if (!gelungen(e)) {
        fehler = "Ergebnis nicht lesbar: " + fehlertext(e);
        return false;
    }
    bild.breite = ziel.breite;
    bild.hoehe = ziel.hoehe;
    bild.punkte.resize(static_cast<std::size_t>(ziel.breite) * static_cast<std::size_t>(ziel.hoehe));
    for (int y = 0; y < ziel.hoehe; ++y)
        std::memcpy(bild.punkte.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(ziel.breite),
                    static_cast<const std::uint8_t*>(abbildung.daten) + static_cast<std::size_t>(y) * abbildung.zeilenabstand,
                    static_cast<std::size_t>(ziel.breite) * 4);
    kontext.abbildung_loesen(lese.get(), 0);
    return true;
}

int vorschau(const Angaben& a) {
    Einstellungen e;
    e.an = 1;
    if (!a.einstellungen.empty() && !einstellungen_lesen(utf16_wandeln(a.einstellungen), e)) {
        Protokoll::zeile("Einstellungsdatei %s nicht lesbar", a.einstellungen.c_str());
        return ende_datei;
    }

    Rasterbild bild;
    std::string fehler;
    if (!bild_lesen(a.eingabe, bild, fehler)) {
        Protokoll::zeile("%s", fehler.c_str());
        return ende_datei;
    }

    Geraet geraet;
    if (!geraet.anlegen(monitor_am_punkt(Punkt{0, 0}, monitor_sonst_haupt), fehler)) {
        Protokoll::zeile("Grafikkarte: %s", fehler.c_str());
        return ende_grafik;
    }
    Effekte effekte;
    Zwischenbild ziel;
    if (!effekte.starten(geraet.geraet.get(), fehler) || !effekte.einrichten(bild.breite, bild.hoehe, fehler) ||
        !effekte.zwischenbild_anlegen(ziel, bild.breite, bild.hoehe, format_b8g8r8a8_unorm, fehler)) {
        Protokoll::zeile("Effektkette: %s", fehler.c_str());
        return ende_grafik;
    }

    geraet.kontext->unterressource_schreiben(effekte.eingang.textur.get(), 0, nullptr, bild.punkte.data(),
                                             static_cast<std::uint32_t>(bild.breite) * 4, 0);
    for (int i = 0; i < a.bilder; ++i) effekte.rechnen(ziel.ziel.get(), e, i / 60.0, 1.0 / 60.0);

    Rasterbild ergebnis;
    if (!zuruecklesen(*geraet.geraet, *geraet.kontext, ziel, ergebnis, fehler)) {
        Protokoll::zeile("Effektkette: %s", fehler.c_str());
        return ende_grafik;
    }
    if (!bild_schreiben(a.ausgabe, ergebnis, fehler)) {
        Protokoll::zeile("%s", fehler.c_str());
        return ende_schreiben;
    }
    Protokoll::zeile("Vorschau: %s (%dx%d, %d Bild%s, %s) -> %s", a.eingabe.c_str(), bild.breite, bild.hoehe,
                     a.bilder, a.bilder == 1 ? "" : "er", geraet.name.c_str(), a.ausgabe.c_str());
    return 0;
}

}  // namespace

int main(int anzahl, char** argumente) {
    Angaben a;
    const int ergebnis = angaben_lesen(anzahl, argumente, a);
    if (ergebnis != 0) return ergebnis;
    return vorschau(a);
}
