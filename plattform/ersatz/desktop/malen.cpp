// GDI im Ersatz: Zeichenflaechen auf die Klientflaeche eines Fensters, auf den Schirm und auf
// Speicherbilder. Punkte sind 0x00RRGGBB (Bytes B, G, R, 0), wie in einem 32-Bit-DIB.
#include "plattform/fenster_malen.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "plattform/ersatz/desktop/bedienung.h"
#include "plattform/ersatz/desktop/desktop.h"
#include "plattform/ersatz/stoerung.h"

namespace plattform {

using ersatz::Desktop;
using ersatz::desktop;
using ersatz::Sperre;

namespace {

std::uint32_t punkt(Farbe f) { return (f & 0xFFu) << 16 | (f & 0xFF00u) | (f >> 16 & 0xFFu); }

using Punktzugriff = std::function<void(std::uint32_t* punkte, std::int32_t breite, std::int32_t hoehe)>;

class ErsatzFlaeche : public Speicherbild {
public:
    // Ruft 'tun' mit den beschreibbaren Punkten, unter der Sperre; false ohne Punkte.
    virtual bool schreiben(const Punktzugriff& tun) = 0;
    // Liest ein Rechteck; was ausserhalb liegt, ist schwarz.
    virtual void lesen(const Rechteck& r, std::vector<std::uint32_t>& aus) = 0;

    bool rechteck_fuellen(const Rechteck& r, Farbe f) override {
        const std::uint32_t p = punkt(f);
        return schreiben([&](std::uint32_t* punkte, std::int32_t b, std::int32_t h) {
            for (std::int32_t y = std::max(r.oben, 0); y < std::min(r.unten, h); ++y)
                for (std::int32_t x = std::max(r.links, 0); x < std::min(r.rechts, b); ++x)
                    punkte[static_cast<size_t>(y) * static_cast<size_t>(b) + static_cast<size_t>(x)] = p;
        });
    }

    // Ein breiter Stift malt wie GDIs geometrischer Stift mit runden Enden: jeden Punkt, dessen
    // Mitte hoechstens die halbe Breite von der Strecke entfernt ist. Ein duenner Stift malt die
    // Strecke ohne ihren Endpunkt.
    bool linie_ziehen(Punkt von, Punkt bis, int breite, Farbe f) override {
        const std::uint32_t p = punkt(f);
        return schreiben([&](std::uint32_t* punkte, std::int32_t b, std::int32_t h) {
            auto setzen = [&](std::int32_t x, std::int32_t y) {
                if (x >= 0 && y >= 0 && x < b && y < h)
                    punkte[static_cast<size_t>(y) * static_cast<size_t>(b) + static_cast<size_t>(x)] = p;
            };
            const double dx = bis.x - von.x, dy = bis.y - von.y;
            if (breite <= 1) {
                const int schritte = static_cast<int>(std::max(std::abs(dx), std::abs(dy)));
                for (int i = 0; i < schritte; ++i)
                    setzen(static_cast<std::int32_t>(std::lround(von.x + dx * i / schritte)),
                           static_cast<std::int32_t>(std::lround(von.y + dy * i / schritte)));
                return;
            }
            const double halb = breite / 2.0, laenge2 = dx * dx + dy * dy;
            const auto rand = static_cast<std::int32_t>(std::ceil(halb)) + 1;
            for (std::int32_t y = std::min(von.y, bis.y) - rand; y <= std::max(von.y, bis.y) + rand; ++y)
                for (std::int32_t x = std::min(von.x, bis.x) - rand; x <= std::max(von.x, bis.x) + rand; ++x) {
                    const double px = x + 0.5 - (von.x + 0.5), py = y + 0.5 - (von.y + 0.5);
                    const double t = laenge2 > 0 ? std::clamp((px * dx + py * dy) / laenge2, 0.0, 1.0) : 0.0;
                    const double ax = px - t * dx, ay = py - t * dy;
                    if (ax * ax + ay * ay <= halb * halb) setzen(x, y);
                }
        });
    }

    bool uebertragen(std::int32_t x, std::int32_t y, std::int32_t b, std::int32_t h, Zeichenflaeche& quelle,
                     std::int32_t qx, std::int32_t qy, std::uint32_t rop) override {
        if (ersatz::stoerung("BitBlt")) return false;
        if ((rop & ~blt_mit_schichten) != blt_kopieren) return false;  // nur SRCCOPY
        if (b <= 0 || h <= 0) return true;
        std::vector<std::uint32_t> block;
        static_cast<ErsatzFlaeche&>(quelle).lesen({qx, qy, qx + b, qy + h}, block);
        return schreiben([&](std::uint32_t* punkte, std::int32_t zb, std::int32_t zh) {
            for (std::int32_t j = 0; j < h; ++j)
                for (std::int32_t i = 0; i < b; ++i) {
                    const std::int32_t zx = x + i, zy = y + j;
                    if (zx >= 0 && zy >= 0 && zx < zb && zy < zh)
                        punkte[static_cast<size_t>(zy) * static_cast<size_t>(zb) + static_cast<size_t>(zx)] =
                            block[static_cast<size_t>(j) * static_cast<size_t>(b) + static_cast<size_t>(i)];
                }
        });
    }

    std::int32_t breite() const override { return 0; }
    std::int32_t hoehe() const override { return 0; }
    const std::uint32_t* punkte() const override { return nullptr; }
};

void aus_bild_lesen(const ersatz::Punktbild& bild, const Rechteck& r, std::vector<std::uint32_t>& aus) {
    aus.assign(static_cast<size_t>(std::max(r.breite(), 0)) * static_cast<size_t>(std::max(r.hoehe(), 0)), 0);
    for (std::int32_t y = r.oben; y < r.unten; ++y)
        for (std::int32_t x = r.links; x < r.rechts; ++x)
            if (x >= 0 && y >= 0 && x < bild.breite && y < bild.hoehe)
                aus[static_cast<size_t>(y - r.oben) * static_cast<size_t>(r.breite()) +
                    static_cast<size_t>(x - r.links)] =
                    bild.punkte[static_cast<size_t>(y) * static_cast<size_t>(bild.breite) + static_cast<size_t>(x)];
}

// BeginPaint und GetDC eines Fensters: malt in seine Klientflaeche und liest sie.
class Fensterflaeche final : public ErsatzFlaeche {
public:
    explicit Fensterflaeche(Fenstergriff f) : fenster_(f) {}
    bool schreiben(const Punktzugriff& tun) override {
        Desktop& d = desktop();
        Sperre g(d.sperre);
        ersatz::Fensterdaten* f = d.finden(fenster_);
        if (!f) return false;
        tun(f->flaeche.punkte.data(), f->flaeche.breite, f->flaeche.hoehe);
        ++f->gemalt;
        return true;
    }
    void lesen(const Rechteck& r, std::vector<std::uint32_t>& aus) override {
        Desktop& d = desktop();
        Sperre g(d.sperre);
        ersatz::Fensterdaten* f = d.finden(fenster_);
        aus_bild_lesen(f ? f->flaeche : ersatz::Punktbild{}, r, aus);
    }

private:
    Fenstergriff fenster_;
};

// GetDC(nullptr): lesen setzt den Schirm zusammen; Malen auf den Schirm bleibt ohne Wirkung.
class Schirmflaeche final : public ErsatzFlaeche {
public:
    bool schreiben(const Punktzugriff&) override { return true; }
    void lesen(const Rechteck& r, std::vector<std::uint32_t>& aus) override { aus = ersatz::schirmbild(r); }
};

class ErsatzSpeicherbild final : public ErsatzFlaeche {
public:
    ErsatzSpeicherbild(std::int32_t b, std::int32_t h, bool dib) : dib_(dib) { bild_.groesse_setzen(b, h, 0); }
    bool schreiben(const Punktzugriff& tun) override {
        Sperre g(desktop().sperre);
        tun(bild_.punkte.data(), bild_.breite, bild_.hoehe);
        return true;
    }
    void lesen(const Rechteck& r, std::vector<std::uint32_t>& aus) override {
        Sperre g(desktop().sperre);
        aus_bild_lesen(bild_, r, aus);
    }
    std::int32_t breite() const override { return bild_.breite; }
    std::int32_t hoehe() const override { return bild_.hoehe; }
    const std::uint32_t* punkte() const override { return dib_ ? bild_.punkte.data() : nullptr; }

private:
    ersatz::Punktbild bild_;
    bool dib_;
};

Ergebnis bild_anlegen(std::int32_t breite, std::int32_t hoehe, bool dib, Ref<Speicherbild>& bild) {
    if (breite <= 0 || hoehe <= 0 || static_cast<std::int64_t>(breite) * hoehe > (1 << 28)) return e_invalidarg;
    bild = Ref<Speicherbild>::uebernehmen(new ErsatzSpeicherbild(breite, hoehe, dib));
    return s_ok;
}

}  // namespace

Ergebnis malen_beginnen(Fenstergriff fenster, Ref<Zeichenflaeche>& flaeche) {
    if (Ergebnis e = ersatz::stoerung("BeginPaint")) return e;
    bool loeschen = false;
    {
        Desktop& d = desktop();
        Sperre g(d.sperre);
        ersatz::Fensterdaten* f = d.finden(fenster);
        if (!f || f->faden != std::this_thread::get_id()) return aus_win32(1400);
        loeschen = f->loeschen;
        f->ungueltig = false;
    }
    // Ohne Hintergrundpinsel loescht niemand; die Fensterfunktion darf es selbst tun.
    if (loeschen) {
        ersatz::senden(fenster, nachricht::hintergrund, 0, 0);
        Desktop& d = desktop();
        Sperre g(d.sperre);
        if (ersatz::Fensterdaten* f = d.finden(fenster)) f->loeschen = false;
    }
    flaeche = Ref<Zeichenflaeche>::uebernehmen(new Fensterflaeche(fenster));
    return s_ok;
}

Ergebnis schirm_holen(Ref<Zeichenflaeche>& flaeche) {
    if (Ergebnis e = ersatz::stoerung("GetDC")) return e;
    flaeche = Ref<Zeichenflaeche>::uebernehmen(new Schirmflaeche);
    return s_ok;
}

Ergebnis fenster_flaeche_holen(Fenstergriff fenster, Ref<Zeichenflaeche>& flaeche) {
    if (Ergebnis e = ersatz::stoerung("GetDC")) return e;
    {
        Desktop& d = desktop();
        Sperre g(d.sperre);
        if (!d.finden(fenster)) return aus_win32(1400);  // ERROR_INVALID_WINDOW_HANDLE
    }
    flaeche = Ref<Zeichenflaeche>::uebernehmen(new Fensterflaeche(fenster));
    return s_ok;
}

Ergebnis speicherbild_anlegen(Zeichenflaeche&, std::int32_t breite, std::int32_t hoehe, Ref<Speicherbild>& bild) {
    if (Ergebnis e = ersatz::stoerung("CreateCompatibleBitmap")) return e;
    return bild_anlegen(breite, hoehe, false, bild);
}

Ergebnis dib_anlegen(Zeichenflaeche&, std::int32_t breite, std::int32_t hoehe, Ref<Speicherbild>& bild) {
    if (Ergebnis e = ersatz::stoerung("CreateDIBSection")) return e;
    return bild_anlegen(breite, hoehe, true, bild);
}

void gdi_leeren() {}

}  // namespace plattform
