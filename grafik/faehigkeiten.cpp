#include "grafik/faehigkeiten.h"

#include "plattform/system.h"

Windowsversion windowsversion_lesen() {
    Windowsversion v;
    plattform::Versionsangabe a;
    if (plattform::rtl_version(a)) v = {a.haupt, a.neben, a.build};
    return v;
}

Faehigkeiten faehigkeiten_pruefen() {
    // Der erste Fehler beendet die Probe; was bis dahin feststeht, bleibt.
    constexpr const char16_t* sitzung = u"Windows.Graphics.Capture.GraphicsCaptureSession";
    Faehigkeiten f;
    if (!plattform::gelungen(plattform::aufnahme_unterstuetzt(f.aufnahme_moeglich))) return f;
    if (!plattform::gelungen(plattform::eigenschaft_vorhanden(sitzung, u"IsCursorCaptureEnabled", f.mauszeiger_ausblendbar)))
        return f;
    plattform::eigenschaft_vorhanden(sitzung, u"IsBorderRequired", f.rahmen_abschaltbar);
    return f;
}
