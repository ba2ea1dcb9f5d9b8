#include "selbsttest/probefenster.h"

#include "selbsttest/probebild.h"

using namespace plattform;

namespace {

std::intptr_t leiste_fensterfunktion(Fenstergriff fenster, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    switch (n) {
        case nachricht::hintergrund:
            return 1;
        case nachricht::malen: {
            Ref<Zeichenflaeche> dc;
            Rechteck k;
            if (gelungen(malen_beginnen(fenster, dc)) && klientrechteck(fenster, k))
                dc->rechteck_fuellen(k, probe_magenta);
            return 0;  // dc loslassen ist EndPaint
        }
        default:
            return fenster_standard(fenster, n, w, l);
    }
}

}  // namespace

void probeklassen_anmelden() {
    Fensterklasse quelle;
    quelle.name = u"KranichBildProbeQuelle";
    quelle.funktion = probebild_fensterfunktion;
    quelle.pfeilzeiger = true;
    klasse_anmelden(quelle);
    Fensterklasse leiste;
    leiste.name = u"KranichBildProbeLeiste";
    leiste.funktion = leiste_fensterfunktion;
    leiste.pfeilzeiger = true;
    klasse_anmelden(leiste);
}

Rechteck probequelle_aussen(std::int32_t breite, std::int32_t hoehe) {
    Rechteck r{0, 0, breite, hoehe};
    aussenrechteck_berechnen(r, stil::ueberlappt, exstil::immer_oben);
    return r;
}

Fenstergriff probequelle_anlegen(std::int32_t breite, std::int32_t hoehe) {
    const Rechteck r = probequelle_aussen(breite, hoehe);
    Fensteranlage a;
    a.klasse = u"KranichBildProbeQuelle";
    a.titel = u"Kranich Bildprobe";
    a.stil = stil::ueberlappt;
    a.exstil = exstil::immer_oben;
    a.x = 120;
    a.y = 120;
    a.breite = r.breite();
    a.hoehe = r.hoehe();
    Fenstergriff f = 0;
    fenster_anlegen(a, f);
    fenster_zeigen(f, zeigen::ohne_aktivieren);
    fenster_setzen(f, einfuegen_immer_oben, 0, 0, 0, 0, nur_reihenfolge);
    fenster_auffrischen(f);
    return f;
}

Fenstergriff probeleiste_anlegen(Fenstergriff quelle) {
    Punkt p{40, 150};
    klient_zu_schirm(quelle, p);
    Fensteranlage a;
    a.klasse = u"KranichBildProbeLeiste";
    a.titel = u"";
    a.stil = stil::aufklapp;
    a.exstil = exstil::nicht_aktivieren | exstil::werkzeug | exstil::immer_oben;
    a.x = p.x;
    a.y = p.y;
    a.breite = 200;
    a.hoehe = 60;
    Fenstergriff f = 0;
    fenster_anlegen(a, f);
    fenster_zeigen(f, zeigen::ohne_aktivieren);
    fenster_auffrischen(f);
    return f;
}
