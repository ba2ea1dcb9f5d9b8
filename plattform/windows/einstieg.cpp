// Der Einstiegspunkt des Windows-Programms: wmain mit den UTF-16-Argumenten.
#include "start/einstieg.h"

int wmain(int anzahl, wchar_t** argumente) {
    return einstieg(anzahl, reinterpret_cast<const char16_t* const*>(argumente));
}
