#include "tests/effekte/kettenlauf.h"

#include <cstring>

#include "plattform/gpu.h"

using namespace plattform;

Einstellungen vorgaben() {
    Einstellungen e;
    e.an = 1;
    return e;
}

Einstellungen alles_aus() {
    Einstellungen e = vorgaben();
    e.farbe = 0;
    e.leuchten = 0;
    e.smaa = 0;
    e.schaerfe = 0.0f;
    return e;
}

bool Kettenlauf::geraet_anlegen() {
    Ref<Fabrik> fabrik;
    Ref<Adapter> adapter;
    if (!gelungen(fabrik_anlegen(fabrik)) || !gelungen(fabrik->adapter_aufzaehlen(0, adapter))) return false;
    const std::uint32_t stufen[] = {stufe_11_0, stufe_10_1, stufe_10_0};
    std::uint32_t stufe = 0;
    return gelungen(plattform::geraet_anlegen(adapter.get(), anlegen_bgra, stufen, 3, geraet, stufe, kontext));
}

bool Kettenlauf::starten(std::string& fehler) {
    if (!geraet && !geraet_anlegen()) {
        fehler = "kein Geraet";
        return false;
    }
    return effekte.starten(geraet.get(), fehler);
}

bool Kettenlauf::einrichten(int breite, int hoehe) {
    std::string fehler;
    if (!effekte.einrichten(breite, hoehe, fehler)) return false;
    if (ziel.breite == breite && ziel.hoehe == hoehe) return true;
    return effekte.zwischenbild_anlegen(ziel, breite, hoehe, format_b8g8r8a8_unorm, fehler);
}

void Kettenlauf::eingeben(const Punkte& punkte) {
    kontext->unterressource_schreiben(effekte.eingang.textur.get(), 0, nullptr, punkte.data(),
                                      static_cast<std::uint32_t>(effekte.breite * 4), 0);
}

Punkte Kettenlauf::rechnen(const Einstellungen& e, int bilder) {
    for (int i = 0; i < bilder; ++i) {
        effekte.rechnen(ziel.ziel.get(), e, zeit, 1.0 / 60.0);
        zeit += 1.0 / 60.0;
    }
    const std::vector<std::uint8_t> bytes = lesen(ziel, 4);
    Punkte punkte(bytes.size() / 4);
    std::memcpy(punkte.data(), bytes.data(), bytes.size());
    return punkte;
}

std::vector<std::uint8_t> Kettenlauf::lesen(const Zwischenbild& bild, int bytes_je_punkt) {
    Texturbeschreibung b;
    bild.textur->beschreibung(b);
    b.nutzung = nutzung_bereitstellung;
    b.bindung = 0;
    b.cpu_zugriff = cpu_lesen;
    Ref<Textur> lese;
    std::vector<std::uint8_t> bytes;
    if (!gelungen(geraet->textur_anlegen(b, nullptr, lese))) return bytes;
    kontext->ressource_kopieren(lese.get(), bild.textur.get());
    Abbildung abbildung;
    if (!gelungen(kontext->abbilden(lese.get(), 0, abbilden_lesen, 0, abbildung))) return bytes;
    const std::size_t zeile = static_cast<std::size_t>(b.breite) * static_cast<std::size_t>(bytes_je_punkt);
    bytes.resize(zeile * b.hoehe);
    for (std::uint32_t y = 0; y < b.hoehe; ++y)
        std::memcpy(bytes.data() + y * zeile, static_cast<const std::uint8_t*>(abbildung.daten) + y * abbildung.zeilenabstand,
                    zeile);
    kontext->abbildung_loesen(lese.get(), 0);
    return bytes;
}

float Kettenlauf::angepasste_leuchtdichte() {
    const std::vector<std::uint8_t> bytes = lesen(effekte.angepasst[effekte.angepasst_index], 4);
    float wert = -1.0f;
    if (bytes.size() >= 4) std::memcpy(&wert, bytes.data(), 4);
    return wert;
}
