// Fenster, Nachrichten und Bildschirme: was Windows mit user32 und dwmapi anbietet,
// so schmal wie die Aufrufer es brauchen. Jede Funktion entspricht einem Windows-Aufruf
// (in den Kommentaren genannt) und antwortet wie er. Malen und Schirmbilder stehen in
// plattform/fenster_malen.h, das Ereignis fuer das Warten in plattform/ereignis.h.
#pragma once

#include <cstdint>
#include <vector>

#include "plattform/ereignis.h"
#include "plattform/grundlagen.h"

namespace plattform {

// --- Rechtecke und Punkte (RECT, POINT) ----------------------------------------------------
struct Punkt {
    std::int32_t x = 0, y = 0;
};

// Rechte und untere Kante gehoeren nicht dazu, wie bei Windows.
struct Rechteck {
    std::int32_t links = 0, oben = 0, rechts = 0, unten = 0;
    std::int32_t breite() const { return rechts - links; }
    std::int32_t hoehe() const { return unten - oben; }
    bool leer() const { return rechts <= links || unten <= oben; }
    friend bool operator==(const Rechteck&, const Rechteck&) = default;  // EqualRect
};

// --- Nachrichten (WM_*) und ihre Antworten -------------------------------------------------
namespace nachricht {
constexpr std::uint32_t erzeugen = 0x0001;          // WM_CREATE
constexpr std::uint32_t zerstoeren = 0x0002;        // WM_DESTROY
constexpr std::uint32_t groesse = 0x0005;           // WM_SIZE
constexpr std::uint32_t malen = 0x000F;             // WM_PAINT
constexpr std::uint32_t schliessen = 0x0010;        // WM_CLOSE
constexpr std::uint32_t ende = 0x0012;              // WM_QUIT
constexpr std::uint32_t hintergrund = 0x0014;       // WM_ERASEBKGND
constexpr std::uint32_t maus_aktiviert = 0x0021;    // WM_MOUSEACTIVATE
constexpr std::uint32_t treffertest = 0x0084;       // WM_NCHITTEST
constexpr std::uint32_t zeitgeber = 0x0113;         // WM_TIMER
constexpr std::uint32_t benutzer = 0x0400;          // WM_USER
}  // namespace nachricht

constexpr std::intptr_t treffer_durchlaessig = -1;  // HTTRANSPARENT
constexpr std::intptr_t treffer_klient = 1;         // HTCLIENT
constexpr std::intptr_t maus_nicht_aktivieren = 3;  // MA_NOACTIVATE

// Fensterfunktion (WNDPROC): Fenster, Nachricht, wParam, lParam; die Antwort ist das LRESULT.
using Fensterfunktion = std::intptr_t (*)(Fenstergriff fenster, std::uint32_t nachricht, std::uintptr_t w,
                                          std::intptr_t l);

// DefWindowProcW.
std::intptr_t fenster_standard(Fenstergriff fenster, std::uint32_t nachricht, std::uintptr_t w, std::intptr_t l);

// --- Fensterklassen ------------------------------------------------------------------------
struct Fensterklasse {
    const char16_t* name = nullptr;
    Fensterfunktion funktion = nullptr;
    std::uint32_t stil = 0;        // CS_*
    bool pfeilzeiger = false;      // LoadCursor(IDC_ARROW), sonst kein Zeiger
};
// RegisterClassExW mit dem Modul des Programms, ohne Hintergrundpinsel, Symbol und Menue.
// Gibt es die Klasse schon: aus_win32(1410) (ERROR_CLASS_ALREADY_EXISTS), sie bleibt wie sie ist.
Ergebnis klasse_anmelden(const Fensterklasse& klasse);

// --- Stile (WS_*, WS_EX_*) ----------------------------------------------------------------
namespace stil {
constexpr std::uint32_t ueberlappt = 0x00CF0000u;   // WS_OVERLAPPEDWINDOW
constexpr std::uint32_t titel = 0x00C00000u;        // WS_CAPTION (= WS_BORDER | WS_DLGFRAME)
constexpr std::uint32_t rand = 0x00800000u;         // WS_BORDER
constexpr std::uint32_t dialograhmen = 0x00400000u; // WS_DLGFRAME
constexpr std::uint32_t ziehrahmen = 0x00040000u;   // WS_THICKFRAME
constexpr std::uint32_t aufklapp = 0x80000000u;     // WS_POPUP
constexpr std::uint32_t sichtbar = 0x10000000u;     // WS_VISIBLE
constexpr std::uint32_t minimiert = 0x20000000u;    // WS_MINIMIZE
constexpr std::uint32_t gesperrt = 0x08000000u;     // WS_DISABLED
}  // namespace stil
namespace exstil {
constexpr std::uint32_t immer_oben = 0x00000008u;      // WS_EX_TOPMOST
constexpr std::uint32_t durchsichtig = 0x00000020u;    // WS_EX_TRANSPARENT
constexpr std::uint32_t werkzeug = 0x00000080u;        // WS_EX_TOOLWINDOW
constexpr std::uint32_t geschichtet = 0x00080000u;     // WS_EX_LAYERED
constexpr std::uint32_t nicht_aktivieren = 0x08000000u;  // WS_EX_NOACTIVATE
}  // namespace exstil

// --- Fenster anlegen und zerstoeren ---------------------------------------------------------
struct Fensteranlage {
    const char16_t* klasse = nullptr;
    const char16_t* titel = u"";
    std::uint32_t stil = 0;
    std::uint32_t exstil = 0;
    std::int32_t x = 0, y = 0, breite = 0, hoehe = 0;
    // Der Besitzer eines Fensters ohne WS_CHILD (hWndParent), auch eines anderen Prozesses; 0: keiner.
    // Der Ersatz bildet Besitzer nicht nach und lehnt einen ab.
    Fenstergriff besitzer = 0;
};
// CreateWindowExW ohne Menue und Anlageparameter. Gelungen, wenn 'fenster' nicht 0 ist;
// sonst ist das Ergebnis aus_win32(GetLastError()), oder E_FAIL, wenn kein Fehlercode gesetzt ist.
// Das neue Fenster liegt oben in seiner Schicht; es gehoert dem aufrufenden Faden.
Ergebnis fenster_anlegen(const Fensteranlage& anlage, Fenstergriff& fenster);
bool fenster_zerstoeren(Fenstergriff fenster);  // DestroyWindow

// --- Zustand ------------------------------------------------------------------------------
bool fenster_gibt_es(Fenstergriff fenster);      // IsWindow
bool fenster_sichtbar(Fenstergriff fenster);     // IsWindowVisible
bool fenster_minimiert(Fenstergriff fenster);    // IsIconic
std::uint32_t fenster_stil(Fenstergriff fenster);    // GetWindowLongPtrW(GWL_STYLE)
std::uint32_t fenster_exstil(Fenstergriff fenster);  // GetWindowLongPtrW(GWL_EXSTYLE)

namespace zeigen {
constexpr int verstecken = 0;            // SW_HIDE
constexpr int normal = 1;                // SW_SHOWNORMAL
constexpr int ohne_aktivieren = 4;       // SW_SHOWNOACTIVATE
constexpr int anzeigen = 5;              // SW_SHOW
constexpr int minimieren = 6;            // SW_MINIMIZE
constexpr int wiederherstellen = 9;      // SW_RESTORE
}  // namespace zeigen
// ShowWindow: true, wenn das Fenster vorher sichtbar war.
bool fenster_zeigen(Fenstergriff fenster, int art);
bool fenster_auffrischen(Fenstergriff fenster);  // UpdateWindow: WM_PAINT sofort, wenn noetig

// --- Lage ---------------------------------------------------------------------------------
bool fensterrechteck(Fenstergriff fenster, Rechteck& r);   // GetWindowRect (Schirm)
bool klientrechteck(Fenstergriff fenster, Rechteck& r);    // GetClientRect (0, 0, Breite, Hoehe)
bool klient_zu_schirm(Fenstergriff fenster, Punkt& p);     // ClientToScreen
// DwmGetWindowAttribute(DWMWA_EXTENDED_FRAME_BOUNDS): der sichtbare Teil des Fensters auf dem
// Schirm; bei Windows 10 ohne die unsichtbaren Ziehraender, also kleiner als fensterrechteck.
Ergebnis rahmengrenzen(Fenstergriff fenster, Rechteck& r);
// DwmGetWindowAttribute(DWMWA_CLOAKED): 0 = nicht verhuellt.
Ergebnis verhuellung(Fenstergriff fenster, std::uint32_t& verhuellt);
// AdjustWindowRectEx ohne Menue: macht aus dem Klientrechteck das Aussenrechteck.
bool aussenrechteck_berechnen(Rechteck& r, std::uint32_t stil, std::uint32_t exstil);

// SetWindowPos: 'danach' ist ein Fenster (das eingefuegte kommt direkt darunter) oder einer der
// Sonderwerte; 'flags' sind SWP_*.
constexpr Fenstergriff einfuegen_oben = 0;                                    // HWND_TOP
constexpr Fenstergriff einfuegen_unten = 1;                                   // HWND_BOTTOM
constexpr Fenstergriff einfuegen_immer_oben = static_cast<Fenstergriff>(-1);  // HWND_TOPMOST
constexpr Fenstergriff einfuegen_nicht_immer_oben = static_cast<Fenstergriff>(-2);  // HWND_NOTOPMOST
namespace lage {
constexpr std::uint32_t ohne_groesse = 0x0001;     // SWP_NOSIZE
constexpr std::uint32_t ohne_ort = 0x0002;         // SWP_NOMOVE
constexpr std::uint32_t ohne_reihenfolge = 0x0004; // SWP_NOZORDER
constexpr std::uint32_t ohne_aktivieren = 0x0010;  // SWP_NOACTIVATE
constexpr std::uint32_t zeigen = 0x0040;           // SWP_SHOWWINDOW
constexpr std::uint32_t verstecken = 0x0080;       // SWP_HIDEWINDOW
constexpr std::uint32_t ohne_besitzer = 0x0200;    // SWP_NOOWNERZORDER
}  // namespace lage
bool fenster_setzen(Fenstergriff fenster, Fenstergriff danach, std::int32_t x, std::int32_t y, std::int32_t breite,
                    std::int32_t hoehe, std::uint32_t flags);

// --- Reihenfolge und Suche ------------------------------------------------------------------
Fenstergriff fenster_darueber(Fenstergriff fenster);   // GetWindow(GW_HWNDPREV); 0 = ganz oben
Fenstergriff fenster_darunter(Fenstergriff fenster);   // GetWindow(GW_HWNDNEXT); 0 = ganz unten
// GetWindow(GW_OWNER) und SetWindowLongPtrW(GWLP_HWNDPARENT): der Besitzer eines Fensters ohne
// WS_CHILD; 0 heisst keiner. Der Ersatz kennt keine Besitzer: dort ist es immer 0, und nur 0 laesst
// sich setzen.
Fenstergriff fenster_besitzer(Fenstergriff fenster);
bool besitzer_setzen(Fenstergriff fenster, Fenstergriff besitzer);
Fenstergriff oberstes_fenster();                       // GetTopWindow(nullptr)
Fenstergriff wurzelfenster(Fenstergriff fenster);      // GetAncestor(GA_ROOT)
// WindowFromPoint: uebergeht versteckte, gesperrte und durchklickbare Fenster (geschichtet und
// WS_EX_TRANSPARENT) und solche, deren Fensterfunktion im aufrufenden Faden HTTRANSPARENT antwortet.
Fenstergriff fenster_am_punkt(Punkt p);
// EnumWindows: alle Fenster obersten Ranges von oben nach unten, bis 'rueckruf' false antwortet
// (dann ist die Antwort false).
using Fensterrueckruf = bool (*)(Fenstergriff fenster, void* kontext);
bool fenster_aufzaehlen(Fensterrueckruf rueckruf, void* kontext);
std::uint32_t fenster_prozess(Fenstergriff fenster);   // GetWindowThreadProcessId; 0 ohne Fenster
Fenstergriff vordergrundfenster();                      // GetForegroundWindow
bool vordergrund_setzen(Fenstergriff fenster);          // SetForegroundWindow
// Klassenname und Fenstertitel in UTF-8, wie jede Protokollzeile (GetClassNameW, GetWindowTextW;
// die A-Aufrufe gaeben Bytes der ANSI-Codepage), in einen Puffer von 'groesse' Bytes, abgeschnitten
// vor einem angeschnittenen Zeichen, immer mit Null abgeschlossen; Antwort: die Zahl der
// geschriebenen Bytes, 0 bei Fehler.
int klassenname(Fenstergriff fenster, char* puffer, int groesse);
int fenstertitel(Fenstergriff fenster, char* puffer, int groesse);

// SetLayeredWindowAttributes; flags: LWA_COLORKEY 1, LWA_ALPHA 2.
constexpr std::uint32_t schicht_alpha = 2;
bool schichtattribute_setzen(Fenstergriff fenster, std::uint32_t farbschluessel, std::uint8_t alpha,
                             std::uint32_t flags);

// --- Nachrichtenschlange des Fadens ----------------------------------------------------------
struct Nachricht {
    Fenstergriff fenster = 0;
    std::uint32_t nachricht = 0;
    std::uintptr_t w = 0;
    std::intptr_t l = 0;
};
// PeekMessageW(alle Fenster des Fadens, alle Nachrichten, PM_REMOVE).
bool nachricht_holen(Nachricht& n);
bool nachricht_uebersetzen(const Nachricht& n);              // TranslateMessage
std::intptr_t nachricht_verteilen(const Nachricht& n);       // DispatchMessageW
bool nachricht_einstellen(Fenstergriff fenster, std::uint32_t nachricht, std::uintptr_t w,
                          std::intptr_t l);                  // PostMessageW
void ende_einstellen(int code);                              // PostQuitMessage
// InvalidateRect fuer den ganzen Klientbereich; 'loeschen' = bErase.
bool neu_malen_lassen(Fenstergriff fenster, bool loeschen);
bool zeitgeber_setzen(Fenstergriff fenster, std::uintptr_t kennung, std::uint32_t millisekunden);  // SetTimer
bool zeitgeber_loeschen(Fenstergriff fenster, std::uintptr_t kennung);                           // KillTimer

constexpr std::uint32_t alle_eingaben = 0x1CFF;   // QS_ALLINPUT
constexpr std::uint32_t unendlich = 0xFFFFFFFFu;  // INFINITE
// MsgWaitForMultipleObjects mit hoechstens einem Ereignis (nullptr = keines), ohne "alle".
// Antwort wie dort: warten_signalisiert (0) fuer das Ereignis, die Zahl der Ereignisse (0 oder 1)
// plus warten_signalisiert fuer eine Nachricht, warten_zeitablauf, warten_fehlgeschlagen.
std::uint32_t nachricht_abwarten(Ereignis* ereignis, std::uint32_t millisekunden, std::uint32_t maske);

// --- Bildschirme ----------------------------------------------------------------------------
constexpr std::uint32_t monitor_sonst_keiner = 0;      // MONITOR_DEFAULTTONULL
constexpr std::uint32_t monitor_sonst_haupt = 1;       // MONITOR_DEFAULTTOPRIMARY
constexpr std::uint32_t monitor_sonst_naechster = 2;   // MONITOR_DEFAULTTONEAREST
Monitorgriff monitor_zum_fenster(Fenstergriff fenster, std::uint32_t sonst);  // MonitorFromWindow
Monitorgriff monitor_am_punkt(Punkt p, std::uint32_t sonst);                  // MonitorFromPoint
// EnumDisplayMonitors ueber den ganzen virtuellen Schirm: alle Bildschirme, der Hauptbildschirm
// nicht unbedingt zuerst; leer, wenn das Aufzaehlen scheitert.
std::vector<Monitorgriff> monitore_aufzaehlen();

struct Monitorangaben {
    Rechteck bereich;          // rcMonitor
    Rechteck arbeitsbereich;   // rcWork
    bool haupt = false;        // MONITORINFOF_PRIMARY
    Breittext geraetename;     // szDevice, etwa "\\.\DISPLAY1"
};
bool monitor_angaben(Monitorgriff monitor, Monitorangaben& angaben);  // GetMonitorInfoW (MONITORINFOEXW)

struct Anzeigemodus {
    std::uint32_t breite = 0, hoehe = 0, bildfrequenz = 0, farbtiefe = 0;
};
// EnumDisplaySettingsW(geraetename, ENUM_CURRENT_SETTINGS).
bool anzeigemodus_lesen(const Breittext& geraetename, Anzeigemodus& modus);

}  // namespace plattform
