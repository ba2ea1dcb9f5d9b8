/*
 * Keeps the service's counts and report. Live counts per Art sit in atomics, and named numbers and
 * texts sit in maps under one mutex. Settings are parsed once from the environment variable
 * KRANICH_AUFNAHMEDIENST. Other code counts objects with zaehlen and records values with setzen,
 * erhoehen, hoechstens and text_setzen. wert_lesen reads one value back, and bericht_schreiben
 * writes everything as name=value lines to the configured report path whenever the last counted
 * object goes away.
 */
#include "tests/aufnahmedienst/zaehlung.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace dienst {
namespace {

// The names are indexed by Art and must follow its order. The static_assert checks only the count,
// not the order.
const char* const artnamen[] = {"lebend_element",   "lebend_vorrat",  "lebend_bild",      "lebend_oberflaeche",
                                "lebend_sitzung",   "lebend_handler", "lebend_operation", "anmeldungen"};
static_assert(std::size(artnamen) == static_cast<std::size_t>(Art::anzahl));

// Static storage starts every counter at zero. Access is lock-free, indexed by the Art value.
std::atomic<long> zaehler[static_cast<int>(Art::anzahl)];

// Function-local statics are built on first use, so calls from other translation units during
// start-up or shutdown find them constructed.
std::mutex& sperre() {
    static std::mutex s;
    return s;
}
std::map<std::string, std::string>& werte() {
    static std::map<std::string, std::string> w;
    return w;
}
std::map<std::string, std::int64_t>& zahlen() {
    static std::map<std::string, std::int64_t> z;
    return z;
}

// Base 0 accepts both hex such as 0x80004005 and decimal. Text that does not parse gives 0, which
// is S_OK.
HRESULT hresult_lesen(const std::string& t) { return static_cast<HRESULT>(std::strtoul(t.c_str(), nullptr, 0)); }

Einstellung einlesen() {
    Einstellung e;
    wchar_t puffer[4096];
    const DWORD n = GetEnvironmentVariableW(L"KRANICH_AUFNAHMEDIENST", puffer, 4096);
    // 0 means unset or empty. A value of 4096 or more is the size needed for a longer value.
    // Either way the defaults are kept.
    if (n == 0 || n >= 4096) return e;
    const std::wstring alles(puffer, n);
    std::size_t anfang = 0;
    // The <= also parses the last segment after the final ';'. For "version=2004;takt_ms=16" there
    // are two passes, and then anfang exceeds the size. Segments without '=' are skipped.
    while (anfang <= alles.size()) {
        std::size_t ende = alles.find(L';', anfang);
        if (ende == std::wstring::npos) ende = alles.size();
        const std::wstring teil = alles.substr(anfang, ende - anfang);
        anfang = ende + 1;
        const std::size_t gleich = teil.find(L'=');
        if (gleich == std::wstring::npos) continue;
        const std::wstring name = teil.substr(0, gleich), wert_w = teil.substr(gleich + 1);
        const std::string wert(wert_w.begin(), wert_w.end());  // Zahlen und Schluesselwoerter: ASCII
        if (name == L"version") {
            // Any value other than "1903" or "2004", including a misspelling, selects w24h2.
            e.version = wert == "1903" ? Version::w1903 : wert == "2004" ? Version::w2004 : Version::w24h2;
        } else if (name == L"zugriff") {
            // Any value other than "verweigert" or "fehler" means access is granted.
            e.zugriff = wert == "verweigert" ? Zugriffsantwort::verweigert
                        : wert == "fehler"   ? Zugriffsantwort::fehler
                                             : Zugriffsantwort::erlaubt;
        } else if (name == L"fehler_element") {
            e.fehler_element = hresult_lesen(wert);
        } else if (name == L"fehler_vorrat") {
            e.fehler_vorrat = hresult_lesen(wert);
        } else if (name == L"fehler_start") {
            e.fehler_start = hresult_lesen(wert);
        } else if (name == L"fehler_bild") {
            e.fehler_bild = hresult_lesen(wert);
        } else if (name == L"fehler_bild_ab") {
            e.fehler_bild_ab = std::strtol(wert.c_str(), nullptr, 10);
        } else if (name == L"schliessen_nach") {
            e.schliessen_nach = std::strtol(wert.c_str(), nullptr, 10);
        } else if (name == L"takt_ms") {
            e.takt_ms = static_cast<DWORD>(std::strtoul(wert.c_str(), nullptr, 10));
        } else if (name == L"halten_ms") {
            e.halten_ms = static_cast<DWORD>(std::strtoul(wert.c_str(), nullptr, 10));
        } else if (name == L"bericht") {
            e.bericht = wert_w;
        }
    }
    return e;
}

}  // namespace

const Einstellung& einstellung() {
    // Parsed once on first call. The static's initialization is thread-safe, so later changes to
    // the variable are not seen.
    static const Einstellung e = einlesen();
    return e;
}

void zaehlen(Art art, int schritt) {
    const long neu = zaehler[static_cast<int>(art)] += schritt;
    // Only a decrement that brings its own counter to zero can trigger a report. For example, a
    // sitzung count going from 1 to 0 writes only if every other kind is at zero too.
    if (schritt > 0 || neu != 0) return;
    // Der letzte Gegenstand ist fort: ein Bericht, auch wenn der Prozess spaeter hart endet.
    for (const auto& z : zaehler)
        if (z.load() != 0) return;
    // This does nothing when no bericht path is configured.
    bericht_schreiben();
}

long lebend(Art art) { return zaehler[static_cast<int>(art)].load(); }

void setzen(const char* name, std::int64_t wert) {
    std::lock_guard<std::mutex> g(sperre());
    zahlen()[name] = wert;
}
void erhoehen(const char* name, std::int64_t schritt) {
    std::lock_guard<std::mutex> g(sperre());
    zahlen()[name] += schritt;
}
void hoechstens(const char* name, std::int64_t wert) {
    std::lock_guard<std::mutex> g(sperre());
    std::int64_t& w = zahlen()[name];
    // A missing name starts at 0, so a negative value never replaces it.
    if (wert > w) w = wert;
}
void text_setzen(const char* name, const std::string& wert) {
    std::lock_guard<std::mutex> g(sperre());
    werte()[name] = wert;
}

std::int64_t wert_lesen(const char* name) {
    // The Art names take precedence over map entries with the same name. A name found nowhere
    // gives -1.
    for (int i = 0; i < static_cast<int>(Art::anzahl); ++i)
        if (std::strcmp(name, artnamen[i]) == 0) return zaehler[i].load();
    std::lock_guard<std::mutex> g(sperre());
    const auto it = zahlen().find(name);
    return it == zahlen().end() ? -1 : it->second;
}

void bericht_schreiben() {
    const Einstellung& e = einstellung();
    if (e.bericht.empty()) return;
    std::string text;
    {
        std::lock_guard<std::mutex> g(sperre());
        // The counters are read while the lock is held, together with the maps. This gives one
        // text per call, though zaehlen can still change the atomics meanwhile.
        for (int i = 0; i < static_cast<int>(Art::anzahl); ++i)
            text += std::string(artnamen[i]) + "=" + std::to_string(zaehler[i].load()) + "\n";
        for (const auto& [name, wert] : zahlen()) text += name + "=" + std::to_string(wert) + "\n";
        for (const auto& [name, wert] : werte()) text += name + "=" + wert + "\n";
    }
    // Erst vollstaendig unter anderem Namen, dann an seinen Platz: ein Leser sieht nie die Haelfte.
    const std::wstring neu = e.bericht + L".neu";
    // CREATE_ALWAYS truncates any .neu file left over from an earlier attempt.
    HANDLE datei = CreateFileW(neu.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (datei == INVALID_HANDLE_VALUE) return;
    DWORD geschrieben = 0;
    const bool gut = WriteFile(datei, text.data(), static_cast<DWORD>(text.size()), &geschrieben, nullptr) &&
                     geschrieben == text.size();
    CloseHandle(datei);
    // If the write was short or failed, the existing report stays as it was.
    if (gut) MoveFileExW(neu.c_str(), e.bericht.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Converts performance-counter ticks to 100 ns units. With frequency 3,000,000 and count
// 7,500,000, the result is 2·10,000,000 + 1,500,000·10,000,000/3,000,000 = 25,000,000, which is
// 2.5 s.
std::int64_t jetzt_100ns() {
    LARGE_INTEGER zaehler_jetzt{}, frequenz{};
    QueryPerformanceCounter(&zaehler_jetzt);
    QueryPerformanceFrequency(&frequenz);
    // A zero frequency is replaced by 1 so the divisions below cannot divide by zero.
    const std::int64_t f = frequenz.QuadPart ? frequenz.QuadPart : 1;
    // Ohne Ueberlauf: ganze Sekunden und Rest getrennt.
    return zaehler_jetzt.QuadPart / f * 10000000 + zaehler_jetzt.QuadPart % f * 10000000 / f;
}

}  // namespace dienst
