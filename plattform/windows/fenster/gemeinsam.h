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
// Nur nach einem gescheiterten Aufruf.
inline Ergebnis letzter_fehler() { return aus_win32_fehlschlag(GetLastError()); }

// Die Windows-Seite des Ereignisses, fuer MsgWaitForMultipleObjects.
HANDLE ereignisgriff(Ereignis& e);

}  // namespace plattform::win
