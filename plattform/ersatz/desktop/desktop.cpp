// Der Desktop selbst: Anlegen, Reihenfolge mit der Schicht "immer oben", Rahmenmasse,
// Aktivierung und die Bilder, die Bildketten praesentieren.
#include "plattform/ersatz/desktop/desktop.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "plattform/ersatz/desktop/bedienung.h"
#include "plattform/ersatz/praesentation.h"

namespace plattform::ersatz {
namespace {

void praesentiert(Fenstergriff fenster, std::uint32_t breite, std::uint32_t hoehe, const std::uint8_t* bgra,
                  std::size_t zeilenabstand) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    Fensterdaten* f = d.finden(fenster);
    if (!f || !bgra || breite == 0 || hoehe == 0) return;
    Punktbild& p = f->praesentiert;
    p.groesse_setzen(static_cast<std::int32_t>(breite), static_cast<std::int32_t>(hoehe), 0);
    for (std::uint32_t y = 0; y < hoehe; ++y) {
        const std::uint8_t* q = bgra + y * zeilenabstand;
        for (std::uint32_t x = 0; x < breite; ++x)
            p.punkte[y * breite + x] = static_cast<std::uint32_t>(q[4 * x]) |
                                       static_cast<std::uint32_t>(q[4 * x + 1]) << 8 |
                                       static_cast<std::uint32_t>(q[4 * x + 2]) << 16;
    }
    ++f->gemalt;
}

bool ist_oben(const Desktop& d, Fenstergriff f) {
    auto it = d.fenster.find(f);
    return it != d.fenster.end() && (it->second->exstil & exstil::immer_oben);
}

}  // namespace

void Punktbild::groesse_setzen(std::int32_t b, std::int32_t h, std::uint32_t fuellung) {
    b = std::max(b, 0);
    h = std::max(h, 0);
    if (b == breite && h == hoehe) return;
    std::vector<std::uint32_t> neu(static_cast<size_t>(b) * static_cast<size_t>(h), fuellung);
    // Der alte Inhalt bleibt oben links stehen, wie bei einem Fenster, das waechst.
    for (std::int32_t y = 0; y < std::min(h, hoehe); ++y)
        std::memcpy(&neu[static_cast<size_t>(y) * static_cast<size_t>(b)],
                    &punkte[static_cast<size_t>(y) * static_cast<size_t>(breite)],
                    static_cast<size_t>(std::min(b, breite)) * 4);
    punkte = std::move(neu);
    breite = b;
    hoehe = h;
}

Desktop& desktop() {
    static Desktop* d = [] {
        auto* neu = new Desktop;  // lebt bis zum Prozessende: Bildketten melden sich bis zuletzt
        neu->monitore_anfangen();
        praesentation_empfaenger_setzen(praesentiert);
        return neu;
    }();
    return *d;
}

double desktop_zeit() {
    static const auto anfang = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - anfang).count();
}

Fensterdaten* Desktop::finden(Fenstergriff f) {
    auto it = fenster.find(f);
    return it == fenster.end() ? nullptr : it->second.get();
}

Rahmenmass rahmenmass(std::uint32_t s, std::uint32_t) {
    Rahmenmass m;
    std::int32_t rand = 0;
    if (s & stil::ziehrahmen) {
        rand = 8;  // Ziehrahmen 4 und Polsterung 4, wie Windows 10 bei 100 %
        m.unsichtbar = 7;
    } else if (s & stil::dialograhmen) {
        rand = 3;
        m.unsichtbar = 2;
    } else if (s & stil::rand) {
        rand = 1;
    }
    const std::int32_t kopf = (s & stil::titel) == stil::titel ? 23 : 0;
    m.links = m.rechts = m.unten = rand;
    m.oben = rand + kopf;
    return m;
}

Rechteck Desktop::klientrechteck_schirm(const Fensterdaten& f) const {
    // Ein minimiertes Fenster hat keinen Klientbereich.
    if (f.stil & stil::minimiert) return {f.rechteck.links, f.rechteck.oben, f.rechteck.links, f.rechteck.oben};
    const Rahmenmass m = rahmenmass(f.stil, f.exstil);
    Rechteck k{f.rechteck.links + m.links, f.rechteck.oben + m.oben, f.rechteck.rechts - m.rechts,
               f.rechteck.unten - m.unten};
    k.rechts = std::max(k.rechts, k.links);
    k.unten = std::max(k.unten, k.oben);
    return k;
}

Rechteck Desktop::sichtbare_grenzen(const Fensterdaten& f) const {
    const std::int32_t u = rahmenmass(f.stil, f.exstil).unsichtbar;
    Rechteck r{f.rechteck.links + u, f.rechteck.oben, f.rechteck.rechts - u, f.rechteck.unten - u};
    r.rechts = std::max(r.rechts, r.links);
    r.unten = std::max(r.unten, r.oben);
    return r;
}

void Desktop::klientflaeche_anpassen(Fensterdaten& f) {
    const Rechteck k = klientrechteck_schirm(f);
    if (k.breite() != f.flaeche.breite || k.hoehe() != f.flaeche.hoehe) {
        f.flaeche.groesse_setzen(k.breite(), k.hoehe(), 0x00FFFFFFu);
        f.ungueltig = f.loeschen = true;
        wecken();
    }
}

void Desktop::herausnehmen(Fenstergriff f) {
    reihenfolge.erase(std::remove(reihenfolge.begin(), reihenfolge.end(), f), reihenfolge.end());
}

void Desktop::einordnen(Fensterdaten& f, Fenstergriff danach) {
    const auto alt = std::find(reihenfolge.begin(), reihenfolge.end(), f.griff);
    const size_t alte_stelle = alt == reihenfolge.end() ? 0 : static_cast<size_t>(alt - reihenfolge.begin());
    herausnehmen(f.griff);
    auto oberste_normale = [&] {
        return static_cast<size_t>(std::find_if(reihenfolge.begin(), reihenfolge.end(),
                                                [&](Fenstergriff g) { return !ist_oben(*this, g); }) -
                                   reihenfolge.begin());
    };
    size_t stelle;
    if (danach == einfuegen_immer_oben) {
        f.exstil |= exstil::immer_oben;
        stelle = 0;
    } else if (danach == einfuegen_nicht_immer_oben) {
        if (f.exstil & exstil::immer_oben) {
            f.exstil &= ~exstil::immer_oben;
            stelle = oberste_normale();
        } else {
            stelle = std::min(alte_stelle, reihenfolge.size());  // wirkungslos bei normalen Fenstern
        }
    } else if (danach == einfuegen_oben) {
        stelle = (f.exstil & exstil::immer_oben) ? 0 : oberste_normale();
    } else if (danach == einfuegen_unten) {
        f.exstil &= ~exstil::immer_oben;  // wer nach ganz unten geht, verliert "immer oben"
        stelle = reihenfolge.size();
    } else {
        const auto vor = std::find(reihenfolge.begin(), reihenfolge.end(), danach);
        if (vor == reihenfolge.end() || danach == f.griff) {
            stelle = std::min(alte_stelle, reihenfolge.size());
        } else {
            // Die Schicht folgt der Stelle: zwischen zwei Fenstern derselben Schicht nimmt das
            // Fenster deren Schicht an; an der Grenze der Schichten behaelt es seine.
            stelle = static_cast<size_t>(vor - reihenfolge.begin()) + 1;
            const bool oben_davor = ist_oben(*this, danach);
            const bool oben_danach = stelle < reihenfolge.size() && ist_oben(*this, reihenfolge[stelle]);
            if (oben_davor && oben_danach) f.exstil |= exstil::immer_oben;
            if (!oben_davor && !oben_danach) f.exstil &= ~exstil::immer_oben;
        }
    }
    reihenfolge.insert(reihenfolge.begin() + static_cast<std::ptrdiff_t>(stelle), f.griff);
}

void Desktop::naechstes_aktivieren(Fenstergriff ausser) {
    vordergrund = 0;
    for (Fenstergriff g : reihenfolge) {
        const Fensterdaten* f = finden(g);
        if (g == ausser || !f || f->im_abbau || !(f->stil & stil::sichtbar) || (f->stil & stil::minimiert) ||
            (f->exstil & exstil::nicht_aktivieren))
            continue;
        vordergrund = g;
        return;
    }
}

// --- was Tests tun ------------------------------------------------------------------------

void desktop_zuruecksetzen() {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    d.fenster.clear();
    d.reihenfolge.clear();
    d.vordergrund = 0;
    d.schlangen.clear();
    d.monitore_anfangen();
    d.wecken();
}

bool fenster_prozess_setzen(Fenstergriff fenster, std::uint32_t kennung) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    Fensterdaten* f = d.finden(fenster);
    if (!f) return false;
    f->prozess = kennung;
    return true;
}

bool fenster_aktivieren(Fenstergriff fenster) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    Fensterdaten* f = d.finden(fenster);
    if (!f || !(f->stil & stil::sichtbar)) return false;
    d.einordnen(*f, einfuegen_oben);
    d.vordergrund = fenster;
    return true;
}

bool fenster_verhuellen(Fenstergriff fenster, bool verhuellt) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    Fensterdaten* f = d.finden(fenster);
    if (!f) return false;
    f->verhuellt = verhuellt ? 2u : 0u;  // DWM_CLOAKED_SHELL
    return true;
}

}  // namespace plattform::ersatz
