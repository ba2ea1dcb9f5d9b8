#include "protokoll/protokoll.h"

#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "plattform/system.h"

namespace {

struct Zustand {
    std::mutex sperre;
    int konsole = -1;  // -1: noch nicht entschieden
    std::FILE* datei = nullptr;
    int spur_budget = -1;  // -1: noch nicht entschieden
};

Zustand& zustand() {
    // Lebt bis zum Prozessende: auch der Notausgang schreibt noch spaet Zeilen.
    static Zustand* z = new Zustand;
    return *z;
}

void spur_budget_festlegen(Zustand& z) {
    if (z.spur_budget >= 0) return;
    char wert[16] = {};
    const std::uint32_t n = plattform::umgebung_lesen_a("BILD_SPUR", wert, sizeof wert);
    if (n == 0) {  // fehlt oder leer
        z.spur_budget = 0;
        return;
    }
    // Ein Wert, der nicht in den Puffer passt, bleibt ungelesen und schaltet die Spur
    // mit dem Mindestbudget ein.
    // Dezimal wie atoi, aber ein zu grosser Wert bleibt der groesste statt ueberzulaufen
    // (atoi laesst das offen; auf Linux wuerde 4294967296 sonst zu 0).
    const long zahl = n < sizeof wert ? std::strtol(wert, nullptr, 10) : 0;
    z.spur_budget = zahl < 400 ? 400 : zahl > INT_MAX ? INT_MAX : static_cast<int>(zahl);
}

// vsnprintf schneidet nach Bytes; ein Schnitt mitten in einem UTF-8-Zeichen (Fehlertexte,
// Klassennamen, Argumente) liesse dessen erste Bytes stehen, und die Zeile waere kein
// gueltiges UTF-8 mehr. Das angeschnittene Zeichen faellt daher ganz weg.
void ganz_abschneiden(char* text, int geschrieben, std::size_t platz) {
    if (geschrieben < 0 || static_cast<std::size_t>(geschrieben) < platz) return;  // nichts abgeschnitten
    const std::size_t laenge = platz - 1;
    std::size_t folge = 0;  // Folgebytes am Ende
    while (folge < 3 && folge < laenge && (static_cast<unsigned char>(text[laenge - 1 - folge]) & 0xC0) == 0x80)
        ++folge;
    if (folge == laenge) return;
    const std::size_t kopf_stelle = laenge - 1 - folge;
    const auto kopf = static_cast<unsigned char>(text[kopf_stelle]);
    const std::size_t noetig = kopf >= 0xF0 ? 4 : kopf >= 0xE0 ? 3 : kopf >= 0xC0 ? 2 : 1;
    if (folge + 1 < noetig) text[kopf_stelle] = '\0';
}

// Laenge des UTF-8-Zeichens ab p, nach seinem Kopfbyte, aber nie ueber das Textende oder ein
// fehlendes Folgebyte hinaus.
std::size_t zeichenlaenge(const unsigned char* p) {
    const std::size_t soll = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC0 ? 2 : 1;
    std::size_t n = 1;
    while (n < soll && (p[n] & 0xC0) == 0x80) ++n;
    return n;
}

// Jede Meldung bleibt eine Zeile: Steuerzeichen (C0, DEL, C1) und die Unicode-Zeilen- und
// Absatztrenner kommen sichtbar in die Zeile (Backslash mit n, r, t, xHH oder uHHHH). Sonst koennte ein
// Argument, ein Dateiname oder ein Fenstertitel mit Zeilenwechsel eine eigene Zeile vortaeuschen.
// Passt ein Zeichen nicht mehr ganz in 'platz', endet der Text davor.
void sichtbar_machen(const char* text, char* ziel, std::size_t platz) {
    std::size_t n = 0;
    for (auto p = reinterpret_cast<const unsigned char*>(text); *p;) {
        char ersatz[8] = {};
        std::size_t verbraucht = 1;
        if (*p == '\n' || *p == '\r' || *p == '\t') {
            ersatz[0] = '\\';
            ersatz[1] = *p == '\n' ? 'n' : *p == '\r' ? 'r' : 't';
        } else if (*p < 0x20 || *p == 0x7F) {
            std::snprintf(ersatz, sizeof ersatz, "\\x%02X", static_cast<unsigned>(*p));
        } else if (p[0] == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F) {
            std::snprintf(ersatz, sizeof ersatz, "\\u%04X", static_cast<unsigned>(p[1]));
            verbraucht = 2;
        } else if (p[0] == 0xE2 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9)) {
            std::snprintf(ersatz, sizeof ersatz, "\\u%04X", 0x2000u + p[2] - 0x80u);
            verbraucht = 3;
        } else {
            verbraucht = zeichenlaenge(p);
        }
        const char* stueck = ersatz[0] ? ersatz : reinterpret_cast<const char*>(p);
        const std::size_t laenge = ersatz[0] ? std::strlen(ersatz) : verbraucht;
        if (n + laenge > platz - 1) break;
        std::memcpy(ziel + n, stueck, laenge);
        n += laenge;
        p += verbraucht;
    }
    ziel[n] = '\0';
}

}  // namespace

void Protokoll::zeile(const char* format, ...) {
    char roh[1024];
    va_list args;
    va_start(args, format);
    ganz_abschneiden(roh, std::vsnprintf(roh, sizeof roh, format, args), sizeof roh);
    va_end(args);
    char text[1024];
    sichtbar_machen(roh, text, sizeof text);

    const plattform::Ortszeit t = plattform::ortszeit_lesen();
    char vorsatz[32];
    std::snprintf(vorsatz, sizeof vorsatz, "%02d:%02d:%02d.%03d ", t.stunde, t.minute, t.sekunde,
                  t.millisekunde);

    Zustand& z = zustand();
    std::lock_guard<std::mutex> g(z.sperre);
    if (z.konsole < 0) z.konsole = plattform::ausgabe_ist_konsole() ? 1 : 0;
    if (z.konsole == 1) std::fputs(vorsatz, stdout);
    std::fputs(text, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    if (z.datei) {
        std::fputs(vorsatz, z.datei);
        std::fputs(text, z.datei);
        std::fputs("\n", z.datei);
        std::fflush(z.datei);
    }
}

void Protokoll::datei_oeffnen(const std::u16string& pfad) {
    if (pfad.empty()) return;
    Zustand& z = zustand();
    std::lock_guard<std::mutex> g(z.sperre);
    if (z.datei) std::fclose(z.datei);
    z.datei = plattform::datei_anhaengen(pfad);
}

void Protokoll::datei_schliessen() {
    Zustand& z = zustand();
    std::lock_guard<std::mutex> g(z.sperre);
    if (z.datei) std::fclose(z.datei);
    z.datei = nullptr;
}

void Protokoll::spur(const char* format, ...) {
    Zustand& z = zustand();
    spur_budget_festlegen(z);
    if (z.spur_budget <= 0) return;
    --z.spur_budget;
    char text[512];
    va_list args;
    va_start(args, format);
    ganz_abschneiden(text, std::vsnprintf(text, sizeof text, format, args), sizeof text);
    va_end(args);
    zeile("spur: %s", text);
}

bool Protokoll::spur_an() {
    Zustand& z = zustand();
    spur_budget_festlegen(z);
    return z.spur_budget > 0;
}

void Protokoll::neu_beginnen() {
    Zustand& z = zustand();
    std::lock_guard<std::mutex> g(z.sperre);
    if (z.datei) std::fclose(z.datei);
    z.datei = nullptr;
    z.konsole = -1;
    z.spur_budget = -1;
}
