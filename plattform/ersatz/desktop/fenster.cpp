// Fensterklassen und Fenster des Ersatz-Desktops: Anlegen, Zerstoeren und Abfragen.
#include "plattform/fenster.h"
#include "plattform/fenster_malen.h"

#include <unistd.h>

#include <algorithm>

#include "plattform/ersatz/desktop/desktop.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/system.h"

namespace plattform {

using ersatz::Desktop;
using ersatz::desktop;
using ersatz::Fensterdaten;
using ersatz::Sperre;

namespace {

constexpr std::uint32_t fehler_klasse_gibt_es = 1410;      // ERROR_CLASS_ALREADY_EXISTS
constexpr std::uint32_t fehler_klasse_fehlt = 1407;        // ERROR_CANNOT_FIND_WND_CLASS
constexpr std::uint32_t fehler_falscher_parameter = 87;    // ERROR_INVALID_PARAMETER
constexpr std::uint32_t clip_geschwister = 0x04000000u;    // WS_CLIPSIBLINGS

bool gleich(const Breittext& a, const char16_t* b) {
    // Klassennamen vergleicht Windows ohne Ruecksicht auf Gross- und Kleinschreibung.
    auto klein = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (klein(a[i]) != klein(b[i])) return false;
    return i == a.size() && !b[i];
}

}  // namespace

namespace ersatz {
std::intptr_t senden(Fenstergriff fenster, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    Fensterfunktion funktion = nullptr;
    {
        Desktop& d = desktop();
        Sperre g(d.sperre);
        Fensterdaten* f = d.finden(fenster);
        if (!f || f->faden != std::this_thread::get_id()) return 0;
        funktion = f->klasse->funktion;
    }
    return funktion ? funktion(fenster, n, w, l) : fenster_standard(fenster, n, w, l);
}
}  // namespace ersatz

Ergebnis klasse_anmelden(const Fensterklasse& k) {
    if (Ergebnis e = ersatz::stoerung("RegisterClassExW")) return e;
    if (!k.name || !k.name[0]) return e_invalidarg;
    Desktop& d = desktop();
    Sperre g(d.sperre);
    for (const auto& vorhanden : d.klassen)
        if (gleich(vorhanden.name, k.name)) return aus_win32(fehler_klasse_gibt_es);
    d.klassen.push_back({k.name, k.funktion, k.stil});
    return s_ok;
}

Ergebnis fenster_anlegen(const Fensteranlage& a, Fenstergriff& fenster) {
    fenster = 0;
    if (Ergebnis e = ersatz::stoerung("CreateWindowExW")) return e;
    Desktop& d = desktop();
    {
        Sperre g(d.sperre);
        if (a.besitzer && !d.finden(a.besitzer)) return aus_win32(fehler_falscher_parameter);
        const ersatz::Klasse* klasse = nullptr;
        for (const auto& k : d.klassen)
            if (a.klasse && gleich(k.name, a.klasse)) klasse = &k;
        if (!klasse) return aus_win32(fehler_klasse_fehlt);
        auto f = std::make_unique<Fensterdaten>();
        f->griff = d.naechster_griff;
        d.naechster_griff += 0x10;
        f->klasse = klasse;
        f->titel = a.titel ? a.titel : u"";
        f->besitzer = a.besitzer;
        // Fenster ohne WS_POPUP sind ueberlappt und haben immer eine Titelleiste.
        f->stil = (a.stil & ~stil::sichtbar) | ((a.stil & stil::aufklapp) ? 0u : stil::titel | clip_geschwister);
        f->exstil = a.exstil & ~exstil::immer_oben;
        f->rechteck = {a.x, a.y, a.x + std::max(a.breite, 0), a.y + std::max(a.hoehe, 0)};
        f->normal = f->rechteck;
        f->faden = std::this_thread::get_id();
        f->prozess = static_cast<std::uint32_t>(getpid());
        d.klientflaeche_anpassen(*f);
        Fensterdaten& neu = *f;
        d.fenster[neu.griff] = std::move(f);
        d.einordnen(neu, (a.exstil & exstil::immer_oben) ? einfuegen_immer_oben : einfuegen_oben);
        fenster = neu.griff;
    }
    if (ersatz::senden(fenster, nachricht::erzeugen, 0, 0) == -1) {
        fenster_zerstoeren(fenster);
        fenster = 0;
        return 0;
    }
    if (a.stil & stil::sichtbar) fenster_zeigen(fenster, zeigen::anzeigen);
    return s_ok;
}

bool fenster_zerstoeren(Fenstergriff fenster) {
    Desktop& d = desktop();
    {
        Sperre g(d.sperre);
        Fensterdaten* f = d.finden(fenster);
        // Zerstoeren darf nur der Faden, dem das Fenster gehoert.
        if (!f || f->faden != std::this_thread::get_id() || f->im_abbau) return false;
        f->im_abbau = true;
    }
    ersatz::senden(fenster, nachricht::zerstoeren, 0, 0);
    Sperre g(d.sperre);
    d.herausnehmen(fenster);
    if (d.vordergrund == fenster) d.naechstes_aktivieren(fenster);
    for (auto& [faden, s] : d.schlangen)
        s.eingestellt.erase(std::remove_if(s.eingestellt.begin(), s.eingestellt.end(),
                                           [&](const Nachricht& n) { return n.fenster == fenster; }),
                            s.eingestellt.end());
    d.fenster.erase(fenster);
    d.wecken();
    return true;
}

bool fenster_gibt_es(Fenstergriff fenster) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    return d.finden(fenster) != nullptr;
}

bool fenster_sichtbar(Fenstergriff fenster) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const Fensterdaten* f = d.finden(fenster);
    return f && (f->stil & stil::sichtbar);
}

bool fenster_minimiert(Fenstergriff fenster) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const Fensterdaten* f = d.finden(fenster);
    return f && (f->stil & stil::minimiert);
}

std::uint32_t fenster_stil(Fenstergriff fenster) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const Fensterdaten* f = d.finden(fenster);
    return f ? f->stil : 0;
}

std::uint32_t fenster_exstil(Fenstergriff fenster) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const Fensterdaten* f = d.finden(fenster);
    return f ? f->exstil : 0;
}

std::uint32_t fenster_prozess(Fenstergriff fenster) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const Fensterdaten* f = d.finden(fenster);
    return f ? f->prozess : 0;
}

Fenstergriff vordergrundfenster() {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    return d.vordergrund;
}

bool vordergrund_setzen(Fenstergriff fenster) {
    Desktop& d = desktop();
    Sperre g(d.sperre);
    Fensterdaten* f = d.finden(fenster);
    if (!f) return false;
    d.einordnen(*f, einfuegen_oben);
    d.vordergrund = fenster;
    return true;
}

int klassenname(Fenstergriff fenster, char* puffer, int groesse) {
    if (groesse > 0) puffer[0] = 0;
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const Fensterdaten* f = d.finden(fenster);
    return f ? utf8_in_puffer(f->klasse->name, puffer, groesse) : 0;
}

int fenstertitel(Fenstergriff fenster, char* puffer, int groesse) {
    if (groesse > 0) puffer[0] = 0;
    Desktop& d = desktop();
    Sperre g(d.sperre);
    const Fensterdaten* f = d.finden(fenster);
    return f ? utf8_in_puffer(f->titel, puffer, groesse) : 0;
}

bool schichtattribute_setzen(Fenstergriff fenster, std::uint32_t, std::uint8_t alpha, std::uint32_t flags) {
    if (ersatz::stoerung("SetLayeredWindowAttributes")) return false;
    Desktop& d = desktop();
    Sperre g(d.sperre);
    Fensterdaten* f = d.finden(fenster);
    if (!f || !(f->exstil & exstil::geschichtet)) return false;
    f->schicht_gesetzt = true;
    f->alpha = (flags & schicht_alpha) ? alpha : 255;
    return true;
}

std::intptr_t fenster_standard(Fenstergriff fenster, std::uint32_t n, std::uintptr_t, std::intptr_t) {
    switch (n) {
        case nachricht::malen: {
            Ref<Zeichenflaeche> flaeche;
            malen_beginnen(fenster, flaeche);
            return 0;
        }
        case nachricht::schliessen:
            fenster_zerstoeren(fenster);
            return 0;
        case nachricht::treffertest:
            return treffer_klient;
        case nachricht::maus_aktiviert:
            return 1;  // MA_ACTIVATE
        default:
            return 0;
    }
}

}  // namespace plattform
