// Was die Probeaufnahme auf die Fragen nach der Aufnahme antwortet: so wie ein Windows 11 24H2,
// das ein Programm ohne Paket randlos aufnehmen laesst. Fehler der Probeaufnahme tragen keine
// Beschreibung der Laufzeit; ihr Text ist der des Systems.
#include "plattform/aufnahme.h"
#include "plattform/system.h"
#include "plattform/windows/probeaufnahme/merkmal.h"

namespace plattform {

Ergebnis aufnahme_unterstuetzt(bool& ja) {
    ja = true;
    return s_ok;
}

Ergebnis eigenschaft_vorhanden(const char16_t* typ, const char16_t* eigenschaft, bool& ja) {
    if (!typ || !eigenschaft) return e_invalidarg;
    ja = false;
    if (Breittext(typ) != u"Windows.Graphics.Capture.GraphicsCaptureSession") return s_ok;
    for (const char16_t* da : {u"IsCursorCaptureEnabled", u"IsBorderRequired", u"MinUpdateInterval",
                               u"IncludeSecondaryWindows"})
        if (Breittext(eigenschaft) == da) ja = true;
    return s_ok;
}

Ergebnis aufnahmezugriff_erbitten(std::int32_t art, std::int32_t& status) {
    if (art != zugriffsart_randlos && art != zugriffsart_programmatisch) return e_invalidarg;
    status = zugriff_erlaubt;
    return s_ok;
}

Breittext laufzeitfehler_meldung(Ergebnis code) {
    Breittext t = systemmeldung(static_cast<std::uint32_t>(code));
    while (!t.empty() && (t.back() == u' ' || t.back() == u'\t' || t.back() == u'\r' || t.back() == u'\n'))
        t.pop_back();
    return t;
}

}  // namespace plattform
