#include "selbsttest/ersatzfenster.h"

#include "protokoll/protokoll.h"
#include "start/aufsicht.h"

int ersatzfenster_zeigen(double sekunden) {
    Protokoll::zeile("Das Ersatzfenster (%.1f s) ist in diesem Stand noch nicht enthalten.", sekunden);
    return code_nicht_enthalten;
}
