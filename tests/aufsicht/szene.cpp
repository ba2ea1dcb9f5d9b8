#include "tests/aufsicht/szene.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "plattform/ersatz/desktop/bedienung.h"
#include "plattform/system.h"
#include "protokoll/protokoll.h"
#include "tests/aufsicht/stoerlauf.h"

void Szenentakt::schlafen(std::uint32_t millisekunden) {
    Protokoll::zeile("probe: schlafen %u ms", millisekunden);
    zeit += millisekunden / 1000.0;
    if (beim_schlafen) beim_schlafen(millisekunden);
}

bool Probelauf::starten(plattform::Fenstergriff omsi_fenster, const Einstellungen& e) {
    nummer_ = ++buch_.lauf;
    fenster_ = omsi_fenster;
    Protokoll::zeile("probe: start %d, Schaerfen %.2f", nummer_, static_cast<double>(e.schaerfe));
    if (buch_.start_scheitert) {
        fehler_ = buch_.start_fehler;
        code_ = buch_.start_code;
        return false;
    }
    return true;
}

bool Probelauf::schritt(std::uint32_t warten_ms) {
    // Das Tempo der Schleife: jeder Schritt wartet 8 ms auf ein Bild oder eine Nachricht.
    if (warten_ms != 8) Protokoll::zeile("probe: Schritt mit %u ms Warten", warten_ms);
    takt_.zeit += warten_ms / 1000.0;
    ++schritte_;
    if (buch_.im_schritt) buch_.im_schritt(nummer_, schritte_, takt_.zeit);
    if (!plattform::fenster_gibt_es(fenster_)) {
        ende_ = "OMSI-Fenster geschlossen";
        return false;
    }
    if (buch_.ende_nach_schritten > 0 && schritte_ >= buch_.ende_nach_schritten) {
        ende_ = buch_.ende_code ? buch_.ende_text : "Grafikgeraet verloren";
        code_ = buch_.ende_code;
        return false;
    }
    return true;
}

void Probelauf::berichten() { Protokoll::zeile("probe: bericht bei %.1f s", takt_.zeit); }

void Probelauf::beenden() {
    Protokoll::zeile("probe: beenden");
    if (nummer_ == buch_.beenden_haengt_in_lauf) plattform::schlafen(buch_.beenden_haengt_ms);
}

void Probelauf::einstellungen_geben(const Einstellungen& e) {
    Protokoll::zeile("probe: neue Einstellungen, Schaerfen %.2f, neu zeichnen", static_cast<double>(e.schaerfe));
    if (buch_.bei_einstellungen) buch_.bei_einstellungen(e, takt_.zeit);
}

plattform::Fenstergriff spielfenster_anlegen(std::uint32_t kennung) {
    using namespace plattform;
    Fensterklasse k;
    k.name = u"KranichProbeSpiel";
    k.funktion = fenster_standard;
    klasse_anmelden(k);  // beim zweiten Fenster schon angemeldet
    Rechteck r{100, 100, 900, 700};
    aussenrechteck_berechnen(r, stil::ueberlappt, 0);
    Fensteranlage a;
    a.klasse = k.name;
    a.titel = u"OMSI 2";
    a.stil = stil::ueberlappt;
    a.x = r.links;
    a.y = r.oben;
    a.breite = r.breite();
    a.hoehe = r.hoehe();
    Fenstergriff f = 0;
    if (!gelungen(fenster_anlegen(a, f))) return 0;
    fenster_zeigen(f, zeigen::ohne_aktivieren);
    ersatz::fenster_prozess_setzen(f, kennung);
    return f;
}

void einstellungen_schreiben(const std::string& pfad, const std::string& inhalt) {
    namespace fs = std::filesystem;
    const bool da = fs::exists(pfad);
    const auto vorher = da ? fs::last_write_time(pfad) : fs::file_time_type::clock::now();
    std::ofstream(pfad, std::ios::binary | std::ios::trunc) << inhalt;
    if (da) fs::last_write_time(pfad, vorher + std::chrono::seconds(1));
}

Szene::Szene(const std::string& ordner, bool mit_launcher, bool erzwingen_)
    : datei(ordner + "/settings.ini"), pfad(plattform::utf16_wandeln(datei)), erzwingen(erzwingen_) {
    // Jede Szene ist nach Sekunden fertig. Eine, die nie endet (etwa weil das Abschalten verloren
    // ging), bricht ihr Kindprozess nach einer Minute ab, statt den ganzen Testlauf aufzuhalten.
    alarm(60);
    einstellungen_schreiben(datei, "[Launcher]\nsprache=de\nbild_an=1\n");
    std::string grund;
    einstellungen_laden(pfad, einstellungen, gelesen, grund);
    if (erzwingen) einstellungen.an = 1;
    if (mit_launcher) launcher = std::make_unique<Wartekind>();
    prozesse_oeffnen(spiel.kennung(), launcher ? launcher->kennung() : 0, griffe);
}

int Szene::fuehren() {
    Einstellungswache wache{pfad, gelesen, einstellungen, erzwingen};
    Aufsichtsteile teile{takt, [this]() -> std::unique_ptr<Lauf> {
                             if (echte_ablaeufe) return std::make_unique<Stoerlauf>(takt, buch);
                             return std::make_unique<Probelauf>(takt, buch);
                         }};
    return aufsicht_fuehren(spiel.kennung(), griffe, wache, teile);
}
