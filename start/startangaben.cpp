#include "start/startangaben.h"

#include <cstdlib>

#include "protokoll/fehlertext.h"

const char* const aufrufzeile =
    "Aufruf: Kranich-Bild.exe --omsi <pid|auto> [--eltern <pid>] [--einstellungen <datei>] "
    "[--protokoll <datei>] [--erzwingen] | --selbsttest | --umgebung";

std::uint32_t ganzzahl_lesen(const std::u16string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    if (i < text.size() && text[i] == u'+') ++i;
    std::uint64_t wert = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        wert = wert * 10 + static_cast<std::uint64_t>(text[i] - u'0');
        if (wert > 0xFFFFFFFFull) return 0xFFFFFFFFu;  // zu gross: wie strtoul der groesste Wert
    }
    return static_cast<std::uint32_t>(wert);
}

Zerlegungsergebnis startangaben_lesen(int anzahl, const char16_t* const* argumente, Startangaben& a) {
    Zerlegungsergebnis z;
    for (int i = 1; i < anzahl; ++i) {
        const std::u16string arg = argumente[i];
        const bool hat_wert = i + 1 < anzahl;
        if (arg == u"--omsi" && hat_wert) {
            const std::u16string wert = argumente[++i];
            if (wert == u"auto") a.omsi_auto = true;
            else a.omsi_pid = ganzzahl_lesen(wert);
        } else if (arg == u"--eltern" && hat_wert) {
            a.eltern_pid = ganzzahl_lesen(argumente[++i]);
        } else if (arg == u"--einstellungen" && hat_wert) {
            a.einstellungen_pfad = argumente[++i];
        } else if (arg == u"--protokoll" && hat_wert) {
            a.protokoll_pfad = argumente[++i];
        } else if (arg == u"--erzwingen") {
            a.erzwingen = true;
        } else if (arg == u"--selbsttest") {
            a.selbsttest_an = true;
        } else if (arg == u"--umgebung") {
            a.umgebung_an = true;
        } else if (arg == u"--ersatzfenster") {
            z.art = Zerlegung::ersatzfenster;
            if (hat_wert) z.sekunden = std::strtod(utf8(argumente[i + 1]).c_str(), nullptr);
            return z;
        } else {
            z.art = Zerlegung::unbekannt;
            z.argument = arg;
            return z;
        }
    }
    return z;
}
