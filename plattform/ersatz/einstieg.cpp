// Der Einstiegspunkt auf Linux: die Argumente werden zu UTF-16, wie Windows sie dem Programm
// gibt. Ungueltige Bytes bleiben umkehrbar, damit ein Pfad genau die Datei oeffnet, die gemeint war.
#include <vector>

#include "plattform/ersatz/text.h"
#include "plattform/system.h"
#include "start/einstieg.h"

int main(int anzahl, char** argumente) {
    std::vector<plattform::Breittext> texte;
    texte.reserve(static_cast<size_t>(anzahl));
    for (int i = 0; i < anzahl; ++i) texte.push_back(plattform::ersatz::umkehrbar_utf16(argumente[i]));
    std::vector<const char16_t*> zeiger;
    for (const auto& t : texte) zeiger.push_back(t.c_str());
    zeiger.push_back(nullptr);
    return einstieg(anzahl, zeiger.data());
}
