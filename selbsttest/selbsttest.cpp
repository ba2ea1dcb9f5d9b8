#include "selbsttest/selbsttest.h"

#include "protokoll/protokoll.h"
#include "start/aufsicht.h"

int selbsttest() {
    Protokoll::zeile("Der Selbsttest ist in diesem Stand noch nicht enthalten.");
    return code_sonst_gescheitert;
}
