#pragma once

#include "tests/aufnahmedienst/ereignisse.h"
#include "tests/aufnahmedienst/objekt.h"
#include "tests/aufnahmedienst/zaehlung.h"

#include <memory>

namespace dienst {

HRESULT zugriff_erbitten(INT32 art, IAccessOperation** operation);

}  // namespace dienst
