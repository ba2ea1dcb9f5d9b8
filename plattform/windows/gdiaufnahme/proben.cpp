// Was die GDI-Aufnahme auf die Fragen nach der Aufnahme antwortet: so wie ein Windows 11 24H2,
// das ein Programm ohne Paket randlos aufnehmen laesst. Stimmt auch in der Sache: GDI nimmt den
// Mauszeiger nie mit auf, einen gelben Rahmen gibt es nicht, und der Faden liest je Bildwechsel.
// Fehler der GDI-Aufnahme tragen keine Beschreibung der Laufzeit; ihr Text ist der des Systems,
// ausser fuer das fehlende Fensterbild unter der Ueberlagerung (durchsicht.h).
#include "plattform/aufnahme_nachbildung.h"
#include "plattform/system.h"
#include "plattform/windows/aufnahmewege.h"
#include "plattform/windows/gdiaufnahme/durchsicht.h"

namespace plattform::gdi {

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
    if (code == e_ohne_fensterbilder)
        return u"Wine liest das Spiel unter der Ueberlagerung nicht (kein Compositor haelt die Fensterbilder) - "
               u"die Ueberlagerung saehe nur sich selbst. Einen Compositor starten (etwa picom oder xcompmgr) "
               u"oder den des Desktops einschalten.";
    return nachbildung::systemtext(code);
}

}  // namespace plattform::gdi
