// Wie oft ein Fenster, das dieses Programm malt, gemalt wurde (eine Eigenschaft des Fensters, auch
// aus anderen Prozessen lesbar). Windows.Graphics.Capture liefert jedes Neumalen als Bild, auch ein
// gleiches; die Aufnahme ueber GDI sieht nur Punkte. Bei eigenen Fenstern (die Quelle des
// Selbsttests, das Ersatzfenster) kennt sie so auch das Neumalen.
#pragma once

#include <windows.h>

#include <cstdint>

namespace plattform::win {

inline constexpr wchar_t malstand_name[] = L"KranichBildMalstand";

// Beim Beginn jedes Malens eines eigenen Fensters.
inline void malstand_zaehlen(HWND fenster) {
    const auto stand = reinterpret_cast<std::uintptr_t>(GetPropW(fenster, malstand_name));
    SetPropW(fenster, malstand_name, reinterpret_cast<HANDLE>(stand + 1));
}

// 0 bei einem Fenster, das nie ueber uns gemalt wurde (auch bei jedem fremden).
inline std::uintptr_t malstand(HWND fenster) {
    return reinterpret_cast<std::uintptr_t>(GetPropW(fenster, malstand_name));
}

}  // namespace plattform::win
