#include "tests/plattform/grab.h"

#include <cstdio>
#include <cstdlib>

#include "plattform/fenster_malen.h"
#include "protokoll/fehlertext.h"

using namespace plattform;

namespace hilfe {

std::uint32_t Schirmbild::bei(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= bereich.breite() || y >= bereich.hoehe()) return 0xFFFFFFFFu;
    return punkte[static_cast<size_t>(y) * static_cast<size_t>(bereich.breite()) + static_cast<size_t>(x)] &
           0x00FFFFFFu;
}

bool schirm_greifen(const Rechteck& bereich, Schirmbild& bild) {
    if (bereich.leer()) return false;
    Ref<Zeichenflaeche> schirm;
    Ref<Speicherbild> dib;
    if (!gelungen(schirm_holen(schirm)) || !gelungen(dib_anlegen(*schirm, bereich.breite(), bereich.hoehe(), dib)))
        return false;
    const bool gut = dib->uebertragen(0, 0, bereich.breite(), bereich.hoehe(), *schirm, bereich.links, bereich.oben,
                                      blt_kopieren | blt_mit_schichten);
    gdi_leeren();
    bild.bereich = bereich;
    bild.punkte.assign(dib->punkte(), dib->punkte() + static_cast<size_t>(bereich.breite()) * bereich.hoehe());
    return gut;
}

bool klient_greifen(Fenstergriff fenster, Schirmbild& bild) {
    Rechteck k;
    Punkt p;
    if (!klientrechteck(fenster, k) || !klient_zu_schirm(fenster, p)) return false;
    return schirm_greifen({p.x, p.y, p.x + k.breite(), p.y + k.hoehe()}, bild);
}

void ablegen(const Schirmbild& bild, const std::string& name) {
    const char* ordner = std::getenv("BILD_BILDER");
    if (!ordner || !*ordner) return;
    std::FILE* f = std::fopen((std::string(ordner) + "/" + name + ".bmp").c_str(), "wb");
    if (!f) return;
    const std::uint32_t b = static_cast<std::uint32_t>(bild.bereich.breite());
    const std::uint32_t h = static_cast<std::uint32_t>(bild.bereich.hoehe());
    unsigned char kopf[54] = {'B', 'M'};
    auto u32 = [&](int stelle, std::uint32_t wert) {
        for (int i = 0; i < 4; ++i) kopf[stelle + i] = static_cast<unsigned char>(wert >> (8 * i));
    };
    u32(2, b * h * 4 + 54);
    u32(10, 54);
    u32(14, 40);
    u32(18, b);
    u32(22, static_cast<std::uint32_t>(-static_cast<std::int32_t>(h)));
    kopf[26] = 1;
    kopf[28] = 32;
    std::fwrite(kopf, 1, sizeof kopf, f);
    std::fwrite(bild.punkte.data(), 4, bild.punkte.size(), f);
    std::fclose(f);
}

void pumpen(double dauer) {
    const double ende = sekunden() + dauer;
    do {
        nachricht_abwarten(nullptr, 5, alle_eingaben);
        Nachricht n;
        while (nachricht_holen(n)) {
            nachricht_uebersetzen(n);
            nachricht_verteilen(n);
        }
    } while (sekunden() < ende);
}

}  // namespace hilfe
