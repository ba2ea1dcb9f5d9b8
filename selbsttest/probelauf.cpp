#include "selbsttest/probelauf.h"

#include <cstring>

#include "protokoll/fehlertext.h"

using namespace plattform;

Neumalen& neumalen() {
    static Neumalen n;
    return n;
}

bool laufen_lassen(Ablauf& ablauf, double dauer) {
    const double ende = sekunden() + dauer;
    if (!(ende > sekunden())) return true;
    double naechstes_malen = 0;
    for (;;) {
        const Neumalen& n = neumalen();
        if (n.an && n.fenster && sekunden() >= naechstes_malen) {
            neu_malen_lassen(n.fenster, false);
            naechstes_malen = sekunden() + 0.03;
        }
        if (!ablauf.schritt(5)) return false;
        if (!(ende > sekunden())) return true;
    }
}

void einstellungen_uebergeben(Ablauf& ablauf, const Einstellungen& e) {
    ablauf.einstellungen = e;
    ablauf.neu_zeichnen = true;
}

bool szene_lesen(Ablauf& ablauf, std::vector<std::uint32_t>& punkte) {
    const Zwischenbild& eingang = ablauf.effekte.eingang;
    if (!eingang.textur || !ablauf.geraet.geraet || !ablauf.geraet.kontext) return false;
    Texturbeschreibung b;
    eingang.textur->beschreibung(b);
    b.nutzung = nutzung_bereitstellung;
    b.cpu_zugriff = cpu_lesen;
    b.bindung = 0;
    b.sonstiges = 0;
    Ref<Textur> lese;
    if (!gelungen(ablauf.geraet.geraet->textur_anlegen(b, nullptr, lese)) || !lese) return false;
    Grafikkontext& k = *ablauf.geraet.kontext;
    k.ressource_kopieren(lese.get(), eingang.textur.get());
    Abbildung a;
    if (!gelungen(k.abbilden(lese.get(), 0, abbilden_lesen, 0, a))) return false;
    punkte.resize(static_cast<std::size_t>(b.breite) * b.hoehe);
    for (std::uint32_t y = 0; y < b.hoehe; ++y)
        std::memcpy(punkte.data() + static_cast<std::size_t>(y) * b.breite,
                    static_cast<const std::uint8_t*>(a.daten) + static_cast<std::size_t>(y) * a.zeilenabstand,
                    static_cast<std::size_t>(b.breite) * 4);
    k.abbildung_loesen(lese.get(), 0);
    return true;
}
