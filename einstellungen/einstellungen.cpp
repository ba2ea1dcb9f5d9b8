#include "einstellungen/einstellungen.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "plattform/system.h"
#include "protokoll/protokoll.h"

namespace {

constexpr std::uint64_t groesste_datei = 1048576;

std::string_view trimmen(std::string_view s) {
    auto leer = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && leer(s.front())) s.remove_prefix(1);
    while (!s.empty() && leer(s.back())) s.remove_suffix(1);
    return s;
}

// Zahl nach den Regeln der C-Bibliothek (Komma als Punkt), als f32 in [min, max];
// ohne lesbare Zahl - oder bei "nan" - der Vorgabewert.
float zahl_lesen(std::string_view wert, float vorgabe, float min, float max) {
    // Gelesen werden hoechstens die ersten 256 Bytes: strtod von mingw-w64 braucht fuer eine
    // Zahl mit einer Million Nachkommastellen in einer kaputten Datei eine halbe Minute,
    // und so lange stuende die Bildverbesserung. Jede vernuenftige Zahl ist weit kuerzer.
    std::string text(wert.substr(0, 256));
    for (char& c : text)
        if (c == ',') c = '.';
    char* ende = nullptr;
    const double d = std::strtod(text.c_str(), &ende);
    if (ende == text.c_str() || std::isnan(d)) return vorgabe;
    // Die Grenzen vor dem Runden auf f32 pruefen: ein double jenseits des f32-Bereichs
    // liesse sich nicht umwandeln. "<=" macht aus einer -0 die Untergrenze 0, sonst
    // zeigte die Einstellungszeile "Schaerfen -0 %".
    if (d <= min) return min;
    if (d >= max) return max;
    return static_cast<float>(d);
}

}  // namespace

std::u16string einstellungen_standardpfad() {
    std::u16string wert;
    if (!plattform::umgebung_lesen(u"APPDATA", wert) || wert.empty() || wert.size() >= 260) return {};
    const char16_t t = plattform::pfadtrenner();
    return wert + t + u"Kranich" + t + u"settings.ini";
}

Einstellungen einstellungen_zerlegen(const std::string& inhalt) {
    Einstellungen e;
    std::string_view rest(inhalt);
    while (!rest.empty()) {
        const size_t lf = rest.find('\n');
        const std::string_view zeile = rest.substr(0, lf);
        rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
        if (zeile.empty()) continue;
        const size_t gleich = zeile.find('=');
        if (gleich == std::string_view::npos || gleich == 0) continue;
        std::string schluessel(trimmen(zeile.substr(0, gleich)));
        const std::string_view wert = trimmen(zeile.substr(gleich + 1));
        for (char& c : schluessel)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (schluessel.size() < 5 || schluessel.compare(0, 5, "bild_") != 0) continue;

        const bool eins = wert == "1", null = wert == "0";
        if (schluessel == "bild_an") e.an = eins;
        else if (schluessel == "bild_farbe") e.farbe = !null;
        else if (schluessel == "bild_leuchten") e.leuchten = !null;
        else if (schluessel == "bild_smaa") e.smaa = !null;
        else if (schluessel == "bild_pruefbild") e.pruefbild = eins;
        else if (schluessel == "bild_schaerfe") e.schaerfe = zahl_lesen(wert, 35.0f, 0.0f, 100.0f) / 100.0f;
        else if (schluessel == "bild_verfahren") e.verfahren = static_cast<std::int32_t>(zahl_lesen(wert, 3.0f, 0.0f, 3.0f));
        else if (schluessel == "bild_kontrast") e.kontrast = zahl_lesen(wert, 1.02f, 0.5f, 2.0f);
        else if (schluessel == "bild_saettigung") e.saettigung = zahl_lesen(wert, 1.0f, 0.0f, 2.0f);
        else if (schluessel == "bild_leuchtstaerke") e.leuchtstaerke = zahl_lesen(wert, 0.14f, 0.0f, 1.0f);
    }
    return e;
}

bool einstellungen_lesen(const std::u16string& pfad, Einstellungen& ziel) {
    plattform::Ref<plattform::Lesedatei> datei;
    if (!plattform::gelungen(plattform::datei_oeffnen(pfad, datei))) return false;
    std::uint64_t groesse = 0;
    if (!datei->groesse(groesse) || groesse > groesste_datei) return false;
    std::string inhalt(static_cast<size_t>(groesse), '\0');
    std::uint32_t gelesen = 0;
    if (!datei->lesen(inhalt.data(), static_cast<std::uint32_t>(groesse), gelesen)) return false;
    datei.freigeben();
    inhalt.resize(gelesen);
    ziel = einstellungen_zerlegen(inhalt);
    return true;
}

std::uint64_t einstellungen_dateizeit(const std::u16string& pfad) { return plattform::datei_stand(pfad).zeit; }

void einstellungen_zeile(const Einstellungen& e) {
    auto an_aus = [](std::uint8_t b) { return b ? "an" : "aus"; };
    const float prozent = e.schaerfe * 100.0f;
    Protokoll::zeile("Einstellungen: Farbe und Belichtung %s, Ueberstrahlen %s, Kantenglaettung %s, Schaerfen %.0f %%%s",
                     an_aus(e.farbe), an_aus(e.leuchten), an_aus(e.smaa), static_cast<double>(prozent),
                     e.pruefbild ? ", PRUEFBILD" : "");
}
