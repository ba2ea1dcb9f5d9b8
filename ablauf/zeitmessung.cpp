#include "ablauf/zeitmessung.h"

#include <thread>

using namespace plattform;

void Grafikzeiten::hinzufuegen(double ms) {
    summe += ms;
    if (ms > hoechst) hoechst = ms;
    ++anzahl;
}

bool grafikzeit_berechnen(const Zeitstempelunterbrechung& u, std::uint64_t anfang, std::uint64_t ende, double& ms) {
    if (u.unterbrochen != 0 || u.frequenz == 0 || ende < anfang) return false;
    ms = static_cast<double>(ende - anfang) * 1000.0 / static_cast<double>(u.frequenz);
    return true;
}

void Zeitring::anlegen(Grafikgeraet& geraet) {
    for (Zeitmessung& m : plaetze) {
        geraet.abfrage_anlegen(abfrage_zeitstempel_unterbrechung, m.unterbrechung);
        geraet.abfrage_anlegen(abfrage_zeitstempel, m.anfang);
        geraet.abfrage_anlegen(abfrage_zeitstempel, m.ende);
    }
}

void Zeitring::beginnen(Grafikkontext& kontext) {
    Zeitmessung& m = plaetze[naechster];
    if (!m.vollstaendig()) return;
    kontext.beginnen(m.unterbrechung.get());
    kontext.beenden(m.anfang.get());
}

void Zeitring::beenden(Grafikkontext& kontext) {
    Zeitmessung& m = plaetze[naechster];
    if (m.vollstaendig()) {
        kontext.beenden(m.ende.get());
        kontext.beenden(m.unterbrechung.get());
        m.offen = true;
    }
    naechster = (naechster + 1) % groesse;
}

void Zeitring::abholen(Grafikkontext& kontext, bool warten, Grafikzeiten& zeiten) {
    const std::uint32_t flags = warten ? 0 : daten_nicht_abschicken;
    for (Zeitmessung& m : plaetze) {
        if (!m.offen) continue;
        Zeitstempelunterbrechung u;
        Ergebnis e = kontext.daten_holen(m.unterbrechung.get(), &u, sizeof u, flags);
        // Warten heisst hier: dem Treiber den Kern ueberlassen, bis das Ergebnis da ist.
        while (warten && e == abfrage_nicht_fertig) {
            std::this_thread::yield();
            e = kontext.daten_holen(m.unterbrechung.get(), &u, sizeof u, flags);
        }
        if (e != s_ok) continue;  // noch nicht fertig oder gescheitert: bleibt offen
        std::uint64_t anfang = 0, ende = 0;
        const Ergebnis ea = kontext.daten_holen(m.anfang.get(), &anfang, sizeof anfang, flags);
        const Ergebnis ee = kontext.daten_holen(m.ende.get(), &ende, sizeof ende, flags);
        double ms = 0;
        if (ea == s_ok && ee == s_ok && grafikzeit_berechnen(u, anfang, ende, ms)) zeiten.hinzufuegen(ms);
        m.offen = false;
    }
}
