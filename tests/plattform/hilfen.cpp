#include "tests/plattform/hilfen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "plattform/system.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace hilfe {

#ifdef _WIN32
std::uint32_t eigene_kennung() { return GetCurrentProcessId(); }
std::filesystem::path eigenes_programm() {
    wchar_t puffer[MAX_PATH];
    GetModuleFileNameW(nullptr, puffer, MAX_PATH);
    return puffer;
}
void umgebung_setzen(const char* name, const char* wert) { SetEnvironmentVariableA(name, wert); }
std::uint32_t starten(const std::filesystem::path& programm, int millisekunden) {
    std::wstring zeile = L"\"" + programm.wstring() + L"\" --warten-ms " + std::to_wstring(millisekunden);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(programm.wstring().c_str(), zeile.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return 0;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return pi.dwProcessId;
}
void einsammeln(std::uint32_t) {}
bool unter_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
#else
std::uint32_t eigene_kennung() { return static_cast<std::uint32_t>(getpid()); }
std::filesystem::path eigenes_programm() { return std::filesystem::read_symlink("/proc/self/exe"); }
void umgebung_setzen(const char* name, const char* wert) {
    if (wert) setenv(name, wert, 1);
    else unsetenv(name);
}
std::uint32_t starten(const std::filesystem::path& programm, int millisekunden) {
    const std::string pfad = programm.string(), dauer = std::to_string(millisekunden);
    const pid_t kind = fork();
    if (kind == 0) {
        execl(pfad.c_str(), pfad.c_str(), "--warten-ms", dauer.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return kind > 0 ? static_cast<std::uint32_t>(kind) : 0;
}
void einsammeln(std::uint32_t kennung) { waitpid(static_cast<pid_t>(kennung), nullptr, 0); }
bool unter_wine() { return false; }
#endif

}  // namespace hilfe

namespace {

// Als Kindprozess wie der Notausgang: der Hauptfaden haengt und haelt dabei die Sperre der
// Standardausgabe (wie beim Schreiben in ein volles Rohr), ein zweiter Faden beendet den Prozess
// sofort mit 8. Ein atexit-Aufruf legt die Datei 'marke' an: er darf nie laufen.
std::string sofort_marke;

[[noreturn]] void sofort_beenden_lassen(const char* marke) {
    sofort_marke = marke;
    std::atexit([] {
        if (std::FILE* f = std::fopen(sofort_marke.c_str(), "w")) std::fclose(f);
    });
#ifdef _WIN32
    _lock_file(stdout);
#else
    flockfile(stdout);
#endif
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        plattform::prozess_sofort_beenden(8);
    }).detach();
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
}

#ifdef _WIN32
// Als Kindprozess: legt die Vorgabe des DPI-Bewusstseins fest, wie es eine Kompatibilitaets-
// einstellung taete ("frei": nichts festgelegt, wie eine exe ohne Manifest), sichert es dann wie
// das Programm und meldet im Exit-Code 1000 + vorher * 100 + jetzt * 10 + (fuer den Prozess: 1).
int dpi_pruefen(const char* vorgabe) {
    using ProzessSetzen = BOOL(WINAPI*)(HANDLE);
    const auto prozess = reinterpret_cast<ProzessSetzen>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    const INT_PTR kontext = std::strcmp(vorgabe, "keins") == 0    ? -1
                            : std::strcmp(vorgabe, "system") == 0 ? -2
                            : std::strcmp(vorgabe, "pro") == 0    ? -4
                                                                  : 0;
    if (kontext != 0 && (!prozess || !prozess(reinterpret_cast<HANDLE>(kontext)))) return 1;
    const plattform::Dpilage lage = plattform::dpi_bewusstsein_sichern();
    return 1000 + static_cast<int>(lage.vorher) * 100 + static_cast<int>(lage.jetzt) * 10 + (lage.prozess ? 1 : 0);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    // Als Kindprozess gestartet: nur warten und enden.
    if (argc == 3 && std::strcmp(argv[1], "--warten-ms") == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--sofort-beenden") == 0) sofort_beenden_lassen(argv[2]);
#ifdef _WIN32
    if (argc == 3 && std::strcmp(argv[1], "--dpi") == 0) return dpi_pruefen(argv[2]);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
