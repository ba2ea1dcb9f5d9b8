#include "start/omsi.h"

namespace {

bool gleich_ohne_gross_klein(const std::u16string& a, const char16_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}

}  // namespace

std::uint32_t omsi_suchen() {
    plattform::Ref<plattform::Prozessliste> liste;
    if (!plattform::gelungen(plattform::prozessliste_anlegen(liste))) return 0;
    plattform::Prozesseintrag e;
    for (bool weiter = liste->erster(e); weiter; weiter = liste->naechster(e))
        if (gleich_ohne_gross_klein(e.name, u"Omsi.exe")) return e.kennung;
    return 0;
}

bool prozesse_oeffnen(std::uint32_t omsi_pid, std::uint32_t eltern_pid, Prozessgriffe& g) {
    using namespace plattform;
    if (!gelungen(prozess_oeffnen(zugriff_synchronisieren | zugriff_abfrage_begrenzt, omsi_pid, g.omsi))) return false;
    if (eltern_pid != 0 && !gelungen(prozess_oeffnen(zugriff_synchronisieren, eltern_pid, g.eltern)))
        g.eltern.freigeben();  // dann wird der Launcher eben nicht beobachtet
    return true;
}

bool prozess_beendet(plattform::Prozess& p) { return p.warten(0) == plattform::warten_signalisiert; }
