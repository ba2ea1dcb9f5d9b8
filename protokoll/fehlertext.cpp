#include "protokoll/fehlertext.h"

#include <cstdio>

#include "plattform/system.h"

std::string fehlertext(std::uint32_t code) {
    std::u16string meldung = plattform::systemmeldung(code);
    while (!meldung.empty() && (meldung.back() == u'\r' || meldung.back() == u'\n' || meldung.back() == u' '))
        meldung.pop_back();
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
    if (meldung.empty()) return hex;
    return std::string(hex) + " " + utf8(meldung);
}

std::string utf8(const std::u16string& text) { return plattform::utf8_wandeln(text); }

double sekunden() {
    // Nur der Hauptfaden fragt die Uhr; der Ursprung wird beim ersten Aufruf gesetzt.
    static std::int64_t frequenz = 0;
    static std::int64_t ursprung = 0;
    if (frequenz == 0) {
        frequenz = plattform::zaehler_frequenz();
        ursprung = plattform::zaehler_stand();
    }
    return static_cast<double>(plattform::zaehler_stand() - ursprung) / static_cast<double>(frequenz);
}
