/*
 * Helpers for the tests that run the Windows program as separate processes under Wine. They
 * prepare an empty test folder and write settings files the way a launcher does. They find windows
 * belonging to other processes and strip timestamps from log lines. They also score how closely
 * the screen over the game matches the probe image.
 */
#include "tests/programm_windows/lauf_hilfen.h"

#include <fstream>

#include "selbsttest/probebild.h"
#include "selbsttest/pruefpunkt.h"
#include "selbsttest/schirmbild.h"
#include "selbsttest/schirmpruefung.h"
#include "tests/plattform/grab.h"
#include "tests/plattform/kindprozess.h"

namespace lauf {

// Polls until the output shows "  (aufgeraeumt)" or the process has ended, then always kills it so
// the performance measurement never runs; an early exit without the marker returns false.
bool selbsttest_ohne_leistung(Kindprozess& k, const fs::path& ausgabe, double sekunden) {
    bool aufgeraeumt = false;
    abwarten(sekunden, [&] {
        for (const std::string& z : zeilen_lesen(ausgabe))
            if (z == "  (aufgeraeumt)") aufgeraeumt = true;
        return aufgeraeumt || k.abwarten(0) != -1;
    });
    k.toeten();
    return aufgeraeumt;
}

fs::path frischer_ordner(const std::string& name) {
    const fs::path o = windowsweg(KRANICH_ORDNER) / name;
    // The error code keeps a missing folder from throwing on removal.
    std::error_code f;
    fs::remove_all(o, f);
    fs::create_directories(o);
    return o;
}

std::vector<std::string> ohne_zeit(std::vector<std::string> zeilen) {
    for (std::string& z : zeilen)
        if (z.size() >= 13 && z[2] == ':' && z[5] == ':' && z[8] == '.' && z[12] == ' ') z.erase(0, 13);
    return zeilen;
}

void schreiben(const fs::path& datei, const std::string& text) {
    // Binary mode keeps "\r\n" unchanged, and truncation empties the file first, as an in-place
    // rewrite would.
    std::ofstream(datei, std::ios::binary | std::ios::trunc) << text;
}

RECT klient_auf_schirm(HWND f) {
    RECT r{};
    GetClientRect(f, &r);
    POINT p{0, 0};
    ClientToScreen(f, &p);
    // GetClientRect starts at 0,0, so right and bottom are the width and height, offset by the
    // client origin's screen position.
    return {p.x, p.y, p.x + r.right, p.y + r.bottom};
}

HWND sichtbares_fenster(DWORD prozess, const char* klasse, double sekunden) {
    return reinterpret_cast<HWND>(hilfe::fenster_des_prozesses(prozess, klasse, sekunden));
}

// Each of the nine sample points counts when its colour distance is below 9; the inverted case
// compares against 255 minus each channel. A failed capture scores 0.
int probebild_treffer(HWND spiel, bool umgekehrt) {
    Schirmbild g;
    if (!klient_abgreifen(reinterpret_cast<plattform::Fenstergriff>(spiel), g)) return 0;
    const std::int32_t w = g.breite(), h = g.hoehe();
    auto passt = [&](Probefarbe soll, std::int32_t x, std::int32_t y) {
        if (umgekehrt) soll = {static_cast<std::uint8_t>(255 - soll.rot), static_cast<std::uint8_t>(255 - soll.gruen),
                               static_cast<std::uint8_t>(255 - soll.blau)};
        return farbabstand(soll.farbe(), g.farbe(x, y)) < 9 ? 1 : 0;
    };
    int treffer = 0;
    for (const Probefleck& f : probebild_flecken) treffer += passt(f.farbe, f.links + f.breite / 2, f.oben + f.hoehe / 2);
    treffer += passt(probebild_eckfarbe, w - 40, h - 35);
    for (const plattform::Punkt e : {plattform::Punkt{2, 2}, {w - 3, 2}, {2, h - 3}, {w - 3, h - 3}})
        treffer += passt(probebild_hintergrund(e.x, w), e.x, e.y);
    return treffer;
}

}  // namespace lauf
