#include "tests/plattform/grab.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <map>
#include <memory>

#include "tests/plattform/kindprozess.h"
#endif

#include "plattform/fenster_malen.h"
#include "plattform/system.h"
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

bool frei_sichtbar(Fenstergriff fenster) {
    Rechteck k;
    if (!klientrechteck(fenster, k)) return false;
    const std::int32_t w = k.breite(), h = k.hoehe();
    const Punkt punkte[] = {{2, 2}, {w - 3, 2}, {2, h - 3}, {w - 3, h - 3}, {w / 2, h / 2}};
    for (Punkt p : punkte) {
        if (!klient_zu_schirm(fenster, p)) return false;
        const Fenstergriff oben = wurzelfenster(fenster_am_punkt(p));
        if (oben != fenster && fenster_prozess(oben) != fenster_prozess(fenster)) return false;
    }
    return true;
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

#ifdef _WIN32
namespace {
std::map<std::uint32_t, std::unique_ptr<Kindprozess>>& kinder() {
    static std::map<std::uint32_t, std::unique_ptr<Kindprozess>> k;
    return k;
}
}  // namespace

std::uint32_t programm_starten(const std::string& programm, const std::vector<std::string>& argumente) {
    std::vector<std::wstring> breit;
    for (const std::string& a : argumente) {
        const Breittext t = utf16_wandeln(a);
        breit.emplace_back(t.begin(), t.end());
    }
    auto kind = std::make_unique<Kindprozess>();
    if (!kind->starten(windowsweg(programm), breit)) return 0;
    const std::uint32_t kennung = kind->kennung();
    kinder()[kennung] = std::move(kind);
    return kennung;
}

int programm_abwarten(std::uint32_t kennung, int millisekunden) {
    auto it = kinder().find(kennung);
    if (it == kinder().end()) return -1;
    const int code = it->second->abwarten(static_cast<DWORD>(millisekunden));
    kinder().erase(it);  // beendet ein Kind, das noch laeuft
    return code;
}
#else
std::uint32_t programm_starten(const std::string&, const std::vector<std::string>&) { return 0; }
int programm_abwarten(std::uint32_t, int) { return -1; }
#endif

plattform::Fenstergriff fenster_des_prozesses(std::uint32_t prozess, const char* klasse, double dauer) {
    struct Suche {
        std::uint32_t prozess;
        const char* klasse;
        Fenstergriff fenster = 0;
    } suche{prozess, klasse};
    const double ende = sekunden() + dauer;
    for (;;) {
        fenster_aufzaehlen(
            [](Fenstergriff g, void* p) {
                auto& s = *static_cast<Suche*>(p);
                char k[64];
                klassenname(g, k, sizeof k);
                if (fenster_prozess(g) == s.prozess && std::strcmp(k, s.klasse) == 0 && fenster_sichtbar(g)) {
                    s.fenster = g;
                    return false;
                }
                return true;
            },
            &suche);
        if (suche.fenster || !(sekunden() < ende)) return suche.fenster;
        schlafen(50);
    }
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
