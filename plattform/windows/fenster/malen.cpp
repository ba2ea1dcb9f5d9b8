// Malen mit GDI: Zeichenflaechen von Fenstern, vom Schirm und von Speicherbildern.
#include "plattform/fenster_malen.h"

#include "plattform/windows/dib.h"
#include "plattform/windows/fenster/gemeinsam.h"
#include "plattform/windows/malstand.h"

namespace plattform {
namespace {

class WinFlaeche : public Speicherbild {
public:
    HDC dc = nullptr;

    bool rechteck_fuellen(const Rechteck& r, Farbe f) override {
        HBRUSH pinsel = CreateSolidBrush(f);
        if (!pinsel) return false;
        const RECT w = win::rect(r);
        const bool gut = FillRect(dc, &w, pinsel) != 0;
        DeleteObject(pinsel);
        return gut;
    }

    bool linie_ziehen(Punkt von, Punkt bis, int breite, Farbe f) override {
        HPEN stift = CreatePen(PS_SOLID, breite, f);
        if (!stift) return false;
        HGDIOBJ alt = SelectObject(dc, stift);
        const bool gut = MoveToEx(dc, von.x, von.y, nullptr) && LineTo(dc, bis.x, bis.y);
        SelectObject(dc, alt);
        DeleteObject(stift);
        return gut;
    }

    bool uebertragen(std::int32_t x, std::int32_t y, std::int32_t b, std::int32_t h, Zeichenflaeche& quelle,
                     std::int32_t qx, std::int32_t qy, std::uint32_t rop) override {
        return BitBlt(dc, x, y, b, h, static_cast<WinFlaeche&>(quelle).dc, qx, qy, rop) != 0;
    }

    std::int32_t breite() const override { return 0; }
    std::int32_t hoehe() const override { return 0; }
    const std::uint32_t* punkte() const override { return nullptr; }
};

class Malvorgang final : public WinFlaeche {
public:
    HWND fenster = nullptr;
    PAINTSTRUCT ps{};
    ~Malvorgang() override { EndPaint(fenster, &ps); }
};

class Schirm final : public WinFlaeche {
public:
    HWND fenster = nullptr;  // GetDC(nullptr) oder eines Fensters
    ~Schirm() override { ReleaseDC(fenster, dc); }
};

class WinSpeicherbild final : public WinFlaeche {
public:
    HBITMAP bild = nullptr;
    HGDIOBJ altes = nullptr;
    std::int32_t b = 0, h = 0;
    void* bits = nullptr;
    ~WinSpeicherbild() override {
        if (altes) SelectObject(dc, altes);
        if (bild) DeleteObject(bild);
        if (dc) DeleteDC(dc);
    }
    std::int32_t breite() const override { return b; }
    std::int32_t hoehe() const override { return h; }
    const std::uint32_t* punkte() const override { return static_cast<const std::uint32_t*>(bits); }
};

Ergebnis speicherbild_fertig(WinSpeicherbild* s, Ref<Speicherbild>& bild) {
    Ref<Speicherbild> r = Ref<Speicherbild>::uebernehmen(s);
    if (!s->bild) return e_outofmemory;
    s->altes = SelectObject(s->dc, s->bild);
    bild = r;
    return s_ok;
}

}  // namespace

Ergebnis malen_beginnen(Fenstergriff f, Ref<Zeichenflaeche>& flaeche) {
    auto* m = new Malvorgang;
    m->fenster = win::hwnd(f);
    m->dc = BeginPaint(m->fenster, &m->ps);
    if (!m->dc) {
        const Ergebnis e = win::letzter_fehler();
        m->fenster = nullptr;  // ohne BeginPaint kein EndPaint
        delete m;
        return e;
    }
    win::malstand_zaehlen(m->fenster);
    flaeche = Ref<Zeichenflaeche>::uebernehmen(m);
    return s_ok;
}

Ergebnis schirm_holen(Ref<Zeichenflaeche>& flaeche) {
    HDC dc = GetDC(nullptr);
    if (!dc) return e_fail;
    auto* s = new Schirm;
    s->dc = dc;
    flaeche = Ref<Zeichenflaeche>::uebernehmen(s);
    return s_ok;
}

Ergebnis fenster_flaeche_holen(Fenstergriff f, Ref<Zeichenflaeche>& flaeche) {
    HDC dc = GetDC(win::hwnd(f));
    if (!dc) return e_fail;
    auto* s = new Schirm;
    s->fenster = win::hwnd(f);
    s->dc = dc;
    flaeche = Ref<Zeichenflaeche>::uebernehmen(s);
    return s_ok;
}

Ergebnis speicherbild_anlegen(Zeichenflaeche& vorbild, std::int32_t breite, std::int32_t hoehe,
                              Ref<Speicherbild>& bild) {
    HDC v = static_cast<WinFlaeche&>(vorbild).dc;
    auto* s = new WinSpeicherbild;
    s->dc = CreateCompatibleDC(v);
    if (!s->dc) {
        delete s;
        return e_outofmemory;
    }
    s->b = breite;
    s->h = hoehe;
    s->bild = CreateCompatibleBitmap(v, breite, hoehe);
    return speicherbild_fertig(s, bild);
}

Ergebnis dib_anlegen(Zeichenflaeche& vorbild, std::int32_t breite, std::int32_t hoehe, Ref<Speicherbild>& bild) {
    HDC v = static_cast<WinFlaeche&>(vorbild).dc;
    auto* s = new WinSpeicherbild;
    s->dc = CreateCompatibleDC(v);
    if (!s->dc) {
        delete s;
        return e_outofmemory;
    }
    BITMAPINFO bi = plattform::dib_kopf(breite, hoehe);
    s->b = breite;
    s->h = hoehe;
    s->bild = CreateDIBSection(v, &bi, DIB_RGB_COLORS, &s->bits, nullptr, 0);
    return speicherbild_fertig(s, bild);
}

void gdi_leeren() { GdiFlush(); }

}  // namespace plattform
