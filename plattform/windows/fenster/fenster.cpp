// Fensterklassen, Fenster und ihre Abfragen mit user32 und dwmapi.
#include "plattform/fenster.h"

#include <dwmapi.h>

#include <mutex>
#include <utility>
#include <vector>

#include "plattform/system.h"
#include "plattform/windows/fenster/gemeinsam.h"

namespace plattform {
namespace {

// Jede Klasse bekommt dieselbe Windows-Fensterfunktion; sie sucht die eigentliche Funktion
// ueber das Atom der Klasse.
std::mutex klassen_sperre;
std::vector<std::pair<ATOM, Fensterfunktion>>& klassen() {
    static std::vector<std::pair<ATOM, Fensterfunktion>> k;
    return k;
}

Fensterfunktion funktion_der_klasse(ATOM atom) {
    std::lock_guard<std::mutex> g(klassen_sperre);
    for (const auto& [a, f] : klassen())
        if (a == atom) return f;
    return nullptr;
}

LRESULT CALLBACK sprungbrett(HWND h, UINT n, WPARAM w, LPARAM l) {
    const Fensterfunktion f = funktion_der_klasse(static_cast<ATOM>(GetClassWord(h, GCW_ATOM)));
    if (!f) return DefWindowProcW(h, n, w, l);
    return f(win::griff(h), n, w, l);
}

}  // namespace

std::intptr_t fenster_standard(Fenstergriff fenster, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    return DefWindowProcW(win::hwnd(fenster), n, w, l);
}

Ergebnis klasse_anmelden(const Fensterklasse& k) {
    if (!k.name || !k.name[0]) return e_invalidarg;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = k.stil;
    wc.lpfnWndProc = sprungbrett;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = k.pfeilzeiger ? LoadCursorW(nullptr, IDC_ARROW) : nullptr;
    wc.lpszClassName = win::breit(k.name);
    const ATOM atom = RegisterClassExW(&wc);
    if (!atom) return win::letzter_fehler();
    std::lock_guard<std::mutex> g(klassen_sperre);
    klassen().emplace_back(atom, k.funktion);
    return s_ok;
}

Ergebnis fenster_anlegen(const Fensteranlage& a, Fenstergriff& fenster) {
    SetLastError(0);
    HWND h = CreateWindowExW(a.exstil, win::breit(a.klasse), win::breit(a.titel), a.stil, a.x, a.y, a.breite,
                             a.hoehe, win::hwnd(a.besitzer), nullptr, GetModuleHandleW(nullptr), nullptr);
    fenster = win::griff(h);
    return h ? s_ok : win::letzter_fehler();
}

bool fenster_zerstoeren(Fenstergriff f) { return DestroyWindow(win::hwnd(f)) != 0; }
bool fenster_gibt_es(Fenstergriff f) { return f && IsWindow(win::hwnd(f)); }
bool fenster_sichtbar(Fenstergriff f) { return f && IsWindowVisible(win::hwnd(f)); }
bool fenster_minimiert(Fenstergriff f) { return f && IsIconic(win::hwnd(f)); }
std::uint32_t fenster_stil(Fenstergriff f) {
    return static_cast<std::uint32_t>(GetWindowLongPtrW(win::hwnd(f), GWL_STYLE));
}
std::uint32_t fenster_exstil(Fenstergriff f) {
    return static_cast<std::uint32_t>(GetWindowLongPtrW(win::hwnd(f), GWL_EXSTYLE));
}
bool fenster_zeigen(Fenstergriff f, int art) { return ShowWindow(win::hwnd(f), art) != 0; }
bool fenster_auffrischen(Fenstergriff f) { return UpdateWindow(win::hwnd(f)) != 0; }

bool fensterrechteck(Fenstergriff f, Rechteck& r) {
    RECT w{};
    if (!GetWindowRect(win::hwnd(f), &w)) return false;
    r = win::rechteck(w);
    return true;
}

bool klientrechteck(Fenstergriff f, Rechteck& r) {
    RECT w{};
    if (!GetClientRect(win::hwnd(f), &w)) return false;
    r = win::rechteck(w);
    return true;
}

bool klient_zu_schirm(Fenstergriff f, Punkt& p) {
    POINT q{p.x, p.y};
    if (!ClientToScreen(win::hwnd(f), &q)) return false;
    p = {q.x, q.y};
    return true;
}

Ergebnis rahmengrenzen(Fenstergriff f, Rechteck& r) {
    RECT w{};
    const HRESULT e = DwmGetWindowAttribute(win::hwnd(f), DWMWA_EXTENDED_FRAME_BOUNDS, &w, sizeof w);
    if (SUCCEEDED(e)) r = win::rechteck(w);
    return e;
}

Ergebnis verhuellung(Fenstergriff f, std::uint32_t& verhuellt) {
    DWORD wert = 0;
    const HRESULT e = DwmGetWindowAttribute(win::hwnd(f), DWMWA_CLOAKED, &wert, sizeof wert);
    if (SUCCEEDED(e)) verhuellt = wert;
    return e;
}

bool aussenrechteck_berechnen(Rechteck& r, std::uint32_t stil, std::uint32_t exstil) {
    RECT w = win::rect(r);
    if (!AdjustWindowRectEx(&w, stil, FALSE, exstil)) return false;
    r = win::rechteck(w);
    return true;
}

std::uint32_t fenster_prozess(Fenstergriff f) {
    DWORD kennung = 0;
    if (!f || !GetWindowThreadProcessId(win::hwnd(f), &kennung)) return 0;
    return kennung;
}

Fenstergriff vordergrundfenster() { return win::griff(GetForegroundWindow()); }
bool vordergrund_setzen(Fenstergriff f) { return SetForegroundWindow(win::hwnd(f)) != 0; }

int klassenname(Fenstergriff f, char* puffer, int groesse) {
    if (groesse <= 0) return 0;
    puffer[0] = 0;
    wchar_t name[257];  // Klassennamen haben hoechstens 256 Zeichen
    const int n = GetClassNameW(win::hwnd(f), name, 257);
    if (n <= 0) return 0;
    return utf8_in_puffer(Breittext(reinterpret_cast<const char16_t*>(name), static_cast<std::size_t>(n)), puffer,
                          groesse);
}

int fenstertitel(Fenstergriff f, char* puffer, int groesse) {
    if (groesse <= 0) return 0;
    puffer[0] = 0;
    // Mehr als 'groesse' UTF-16-Einheiten ergeben nie weniger Bytes: so viel genuegt.
    std::vector<wchar_t> titel(static_cast<std::size_t>(groesse) + 1);
    const int n = GetWindowTextW(win::hwnd(f), titel.data(), static_cast<int>(titel.size()));
    if (n <= 0) return 0;
    return utf8_in_puffer(Breittext(reinterpret_cast<const char16_t*>(titel.data()), static_cast<std::size_t>(n)),
                          puffer, groesse);
}

bool schichtattribute_setzen(Fenstergriff f, std::uint32_t farbschluessel, std::uint8_t alpha, std::uint32_t flags) {
    return SetLayeredWindowAttributes(win::hwnd(f), farbschluessel, alpha, flags) != 0;
}

}  // namespace plattform
