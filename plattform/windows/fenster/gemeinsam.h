// Umwandlungen zwischen den Griffen der Schnittstelle und denen von Windows.
#pragma once

#include <windows.h>

#include "plattform/fenster.h"

namespace plattform::win {

inline HWND hwnd(Fenstergriff f) { return reinterpret_cast<HWND>(f); }
inline Fenstergriff griff(HWND h) { return reinterpret_cast<Fenstergriff>(h); }
inline const wchar_t* breit(const char16_t* t) { return reinterpret_cast<const wchar_t*>(t); }
inline RECT rect(const Rechteck& r) { return RECT{r.links, r.oben, r.rechts, r.unten}; }
inline Rechteck rechteck(const RECT& r) { return Rechteck{r.left, r.top, r.right, r.bottom}; }
// Nur nach einem gescheiterten Aufruf: ohne gesetzten Fehlercode (Wine ohne Bildschirm) E_FAIL,
// damit ein Fehlschlag nie als S_OK weitergeht.
inline Ergebnis letzter_fehler() {
    const DWORD code = GetLastError();
    return code ? aus_win32(code) : e_fail;
}

// Die Windows-Seite des Ereignisses, fuer MsgWaitForMultipleObjects.
HANDLE ereignisgriff(Ereignis& e);

}  // namespace plattform::win
