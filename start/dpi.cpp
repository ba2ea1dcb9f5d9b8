#include "start/dpi.h"

namespace {

const char* beschreibung(plattform::Dpibewusstsein b) {
    switch (b) {
        case plattform::Dpibewusstsein::keins: return "ohne DPI-Bewusstsein";
        case plattform::Dpibewusstsein::system: return "nur systemweit DPI-bewusst";
        case plattform::Dpibewusstsein::pro_bildschirm: return "pro Bildschirm DPI-bewusst";
        case plattform::Dpibewusstsein::unbekannt: break;
    }
    return "DPI-Bewusstsein unbekannt";
}

}  // namespace

std::string dpi_zeile(const plattform::Dpilage& lage) {
    using plattform::Dpibewusstsein;
    if (lage.vorher == Dpibewusstsein::unbekannt || lage.vorher == Dpibewusstsein::pro_bildschirm) return {};
    const std::string war = std::string("DPI: Das Programm lief ") + beschreibung(lage.vorher) +
                            " (eine Kompatibilitaetseinstellung?)";
    if (lage.jetzt == Dpibewusstsein::pro_bildschirm)
        return war + " - jetzt pro Bildschirm " +
               (lage.prozess ? "fuer den ganzen Prozess." : "fuer jeden Faden, der Fenster misst.");
    return war + " und laesst sich nicht umstellen - bei Anzeigeskalierung ueber 100 % liegt das Bild neben OMSI.";
}
