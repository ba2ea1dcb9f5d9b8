// Bildschirme und ihre Anzeigemodi.
#include "plattform/fenster.h"

#include "plattform/windows/fenster/gemeinsam.h"

namespace plattform {

Monitorgriff monitor_zum_fenster(Fenstergriff f, std::uint32_t sonst) {
    return reinterpret_cast<Monitorgriff>(MonitorFromWindow(win::hwnd(f), sonst));
}

Monitorgriff monitor_am_punkt(Punkt p, std::uint32_t sonst) {
    return reinterpret_cast<Monitorgriff>(MonitorFromPoint(POINT{p.x, p.y}, sonst));
}

std::vector<Monitorgriff> monitore_aufzaehlen() {
    std::vector<Monitorgriff> alle;
    const auto sammeln = [](HMONITOR m, HDC, LPRECT, LPARAM liste) -> BOOL {
        reinterpret_cast<std::vector<Monitorgriff>*>(liste)->push_back(reinterpret_cast<Monitorgriff>(m));
        return TRUE;
    };
    if (!EnumDisplayMonitors(nullptr, nullptr, sammeln, reinterpret_cast<LPARAM>(&alle))) alle.clear();
    return alle;
}

bool monitor_angaben(Monitorgriff m, Monitorangaben& a) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(reinterpret_cast<HMONITOR>(m), &info)) return false;
    a.bereich = win::rechteck(info.rcMonitor);
    a.arbeitsbereich = win::rechteck(info.rcWork);
    a.haupt = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    a.geraetename = reinterpret_cast<const char16_t*>(info.szDevice);
    return true;
}

bool anzeigemodus_lesen(const Breittext& geraetename, Anzeigemodus& modus) {
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    if (!EnumDisplaySettingsW(win::breit(geraetename.c_str()), ENUM_CURRENT_SETTINGS, &dm)) return false;
    modus = {dm.dmPelsWidth, dm.dmPelsHeight, dm.dmDisplayFrequency, dm.dmBitsPerPel};
    return true;
}

}  // namespace plattform
