/*
 * Builds and keeps the window that shows the finished picture: a hidden, layered, click-through,
 * non-activating tool window owned by 'besitzer', presented through a flip swap chain on the
 * caller's device. anlegen registers the class, creates the window, makes it opaque, creates the
 * swap chain (discard first, then sequential), and ends in puffer_anpassen. puffer_anpassen holds
 * the invariant that 'ziel' views a back buffer of exactly breite x hoehe. zeigen presents, and
 * freigeben tears everything down in reverse order.
 */
#include "grafik/ueberlagerung.h"

#include "plattform/fenster.h"
#include "plattform/fenster_malen.h"
#include "protokoll/fehlertext.h"

using namespace plattform;

namespace {

constexpr const char16_t* klassenname_ueberlagerung = u"KranichBildUeberlage";
// WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW
constexpr std::uint32_t ueberlagerung_exstil =
    exstil::nicht_aktivieren | exstil::geschichtet | exstil::durchsichtig | exstil::werkzeug;
// Pins the combined bits to the value of the four Win32 flags named above.
static_assert(ueberlagerung_exstil == 0x080800A0u);

// Both attempts in anlegen share this description and differ only in the swap effect; the 16 x 16
// size is a placeholder until puffer_anpassen sets the real one.
Bildkettenbeschreibung kettenbeschreibung(std::uint32_t tauschart) {
    Bildkettenbeschreibung b;
    b.breite = 16;
    b.hoehe = 16;
    b.format = format_b8g8r8a8_unorm;
    b.stereo = false;
    b.probenzahl = 1;
    b.probenguete = 0;
    b.puffernutzung = nutzung_renderziel_ausgabe;
    b.pufferzahl = 2;
    b.skalierung = skalierung_strecken;
    b.tauschart = tauschart;
    b.alphamodus = alpha_ignorieren;
    b.flags = 0;
    return b;
}

}  // namespace

std::intptr_t ueberlagerung_fensterfunktion(Fenstergriff fenster, std::uint32_t nachricht, std::uintptr_t w,
                                            std::intptr_t l) {
    switch (nachricht) {
        case nachricht::malen: {
            Ref<Zeichenflaeche> flaeche;
            // Beginning and at once ending the paint validates the region, so WM_PAINT is not sent
            // again and again.
            malen_beginnen(fenster, flaeche);  // loslassen ist EndPaint
            return 0;
        }
        // Reports the background as erased, so the system never clears over the swap chain's
        // picture.
        case nachricht::hintergrund: return 1;
        case nachricht::maus_aktiviert: return maus_nicht_aktivieren;
        // Transparent hit-testing passes every click to the window beneath.
        case nachricht::treffertest: return treffer_durchlaessig;
        default: return fenster_standard(fenster, nachricht, w, l);
    }
}

Ueberlagerung::~Ueberlagerung() { freigeben(); }

bool Ueberlagerung::anlegen(Grafikgeraet* d3d, Fabrik2* fabrik, std::string& text, Fenstergriff besitzer) {
    // The held device is replaced only when a different one is passed.
    if (geraet.get() != d3d) geraet = Ref<Grafikgeraet>(d3d);

    // Gibt es die Klasse schon (ein frueherer Ablauf), gilt die vorhandene.
    Fensterklasse klasse;
    klasse.name = klassenname_ueberlagerung;
    klasse.funktion = ueberlagerung_fensterfunktion;
    klasse_anmelden(klasse);

    Fensteranlage anlage;
    anlage.klasse = klassenname_ueberlagerung;
    anlage.titel = u"Kranich Bildverbesserung";
    anlage.stil = stil::aufklapp;  // ohne WS_VISIBLE: zeigt erst die Platzierung
    anlage.exstil = ueberlagerung_exstil;
    anlage.x = 0;
    anlage.y = 0;
    anlage.breite = 16;
    anlage.hoehe = 16;
    anlage.besitzer = besitzer;
    const Ergebnis angelegt = fenster_anlegen(anlage, fenster);
    // The owner is recorded only when creation succeeded.
    if (gelungen(angelegt)) this->besitzer = besitzer;
    if (!fenster) {
        text = "Ueberlagerungsfenster nicht anlegbar: " + fehlertext(angelegt);
        return false;
    }

    // With alpha 255 the layered window is fully opaque; without this call a layered window stays
    // invisible.
    schichtattribute_setzen(fenster, 0, 255, schicht_alpha);

    kette.freigeben();
    Ergebnis e = fabrik ? fabrik->bildkette_anlegen(geraet.get(), fenster, kettenbeschreibung(tausch_flip_verwerfen),
                                                    kette)
                        : e_invalidarg;
    if (!gelungen(e)) {
        // Ohne FLIP_DISCARD (vor Windows 10) bleibt FLIP_SEQUENTIAL, ohne Meldung.
        kette.freigeben();
        e = fabrik ? fabrik->bildkette_anlegen(geraet.get(), fenster, kettenbeschreibung(tausch_flip_nacheinander),
                                               kette)
                   : e_invalidarg;
        if (!gelungen(e)) {
            text = "Bildkette fuer die Ueberlagerung nicht anlegbar: " + fehlertext(e);
            return false;
        }
    }

    // 'fabrik' is non-null here, because a null factory already returned through e_invalidarg.
    fabrik->fenster_zuordnen(fenster, zuordnung_keine_fensteraenderung | zuordnung_kein_alt_enter);

    // Zeroing the size defeats the early return in puffer_anpassen, so the 16 x 16 resize and the
    // view are always made.
    breite = 0;
    hoehe = 0;
    return puffer_anpassen(16, 16, text);
}

bool Ueberlagerung::puffer_anpassen(std::uint32_t neue_breite, std::uint32_t neue_hoehe, std::string& text) {
    if (!kette) return false;
    // After a failed resize 'ziel' is empty, so a call with the same size tries again.
    if (neue_breite == breite && neue_hoehe == hoehe && ziel) return true;
    // The view must be released first, because a swap chain cannot resize buffers that are still
    // referenced.
    ziel.freigeben();

    // A buffer count of 0 and an unknown format keep the chain's current count and format.
    Ergebnis e = kette->puffer_anpassen(0, neue_breite, neue_hoehe, format_unbekannt, 0);
    if (!gelungen(e)) {
        text = "Puffer der Ueberlagerung nicht anpassbar: " + fehlertext(e);
        return false;
    }
    Ref<Textur> rueckpuffer;
    e = kette->puffer_holen(0, rueckpuffer);
    if (gelungen(e)) e = geraet ? geraet->zielansicht_anlegen(rueckpuffer.get(), ziel) : e_invalidarg;
    if (!gelungen(e)) {
        ziel.freigeben();
        text = "Rueckpuffer nicht beschreibbar: " + fehlertext(e);
        return false;
    }
    // The size is stored only after both the resize and the view succeed.
    breite = neue_breite;
    hoehe = neue_hoehe;
    return true;
}

void Ueberlagerung::zeigen() {
    // Das Ergebnis zaehlt hier nicht: ein verlorenes Geraet findet die Schleife danach.
    if (kette) kette->zeigen(0, 0);
}

void Ueberlagerung::freigeben() {
    // The view and the chain go before the window they present to is destroyed.
    ziel.freigeben();
    kette.freigeben();
    if (fenster) {
        fenster_zerstoeren(fenster);
        // Zeroing the handle makes a second call skip the destruction.
        fenster = 0;
    }
    geraet.freigeben();
}
