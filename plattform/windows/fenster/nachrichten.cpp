// Die Nachrichtenschlange des Fadens, Zeitgeber und das Warten auf Nachrichten und ein Ereignis.
#include "plattform/fenster.h"

#include "plattform/windows/fenster/gemeinsam.h"

namespace plattform {
namespace {

MSG msg(const Nachricht& n) {
    MSG m{};
    m.hwnd = win::hwnd(n.fenster);
    m.message = n.nachricht;
    m.wParam = n.w;
    m.lParam = n.l;
    return m;
}

}  // namespace

bool nachricht_holen(Nachricht& n) {
    MSG m{};
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) return false;
    n = {win::griff(m.hwnd), m.message, m.wParam, m.lParam};
    return true;
}

bool nachricht_uebersetzen(const Nachricht& n) {
    const MSG m = msg(n);
    return TranslateMessage(&m) != 0;
}

std::intptr_t nachricht_verteilen(const Nachricht& n) {
    const MSG m = msg(n);
    return DispatchMessageW(&m);
}

bool nachricht_einstellen(Fenstergriff f, std::uint32_t n, std::uintptr_t w, std::intptr_t l) {
    return PostMessageW(win::hwnd(f), n, w, l) != 0;
}

void ende_einstellen(int code) { PostQuitMessage(code); }

bool neu_malen_lassen(Fenstergriff f, bool loeschen) {
    return InvalidateRect(win::hwnd(f), nullptr, loeschen ? TRUE : FALSE) != 0;
}

bool zeitgeber_setzen(Fenstergriff f, std::uintptr_t kennung, std::uint32_t ms) {
    return SetTimer(win::hwnd(f), kennung, ms, nullptr) != 0;
}

bool zeitgeber_loeschen(Fenstergriff f, std::uintptr_t kennung) { return KillTimer(win::hwnd(f), kennung) != 0; }

std::uint32_t nachricht_abwarten(Ereignis* ereignis, std::uint32_t ms, std::uint32_t maske) {
    HANDLE h = ereignis ? win::ereignisgriff(*ereignis) : nullptr;
    return MsgWaitForMultipleObjects(h ? 1 : 0, h ? &h : nullptr, FALSE, ms, maske);
}

}  // namespace plattform
