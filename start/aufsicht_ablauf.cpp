// Die Ueberwachung, wie das Programm sie fuehrt: mit Ablaeufen, der einen Uhr und echtem Schlafen.
#include "plattform/system.h"
#include "protokoll/fehlertext.h"
#include "start/ablauf_lauf.h"
#include "start/aufsicht.h"

namespace {

class Echtzeit final : public Takt {
public:
    double jetzt() override { return sekunden(); }
    void schlafen(std::uint32_t millisekunden) override { plattform::schlafen(millisekunden); }
};

}  // namespace

int aufsicht_fuehren(std::uint32_t omsi_pid, Prozessgriffe& griffe, Einstellungswache& wache) {
    Echtzeit takt;
    Aufsichtsteile teile{takt, [] { return std::make_unique<Ablauflauf>(); }};
    return aufsicht_fuehren(omsi_pid, griffe, wache, teile);
}
