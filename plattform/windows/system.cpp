// Die Systemdienste auf Windows: Kernel32, ntdll und die Konsole.
#include "plattform/system.h"

#include <windows.h>
#include <objbase.h>
#include <tlhelp32.h>

#include <fcntl.h>
#include <io.h>

namespace plattform {
namespace {

const wchar_t* breit(const Breittext& t) { return reinterpret_cast<const wchar_t*>(t.c_str()); }
const wchar_t* breit(const char16_t* t) { return reinterpret_cast<const wchar_t*>(t); }

Ergebnis letzter_fehler(DWORD code = GetLastError()) { return aus_win32_fehlschlag(code); }

}  // namespace

std::string utf8_wandeln(const Breittext& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, breit(text), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    if (n <= 0) return {};
    std::string aus(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, breit(text), static_cast<int>(text.size()), aus.data(), n, nullptr, nullptr);
    return aus;
}

Breittext utf16_wandeln(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return {};
    Breittext aus(static_cast<size_t>(n), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                        reinterpret_cast<wchar_t*>(aus.data()), n);
    return aus;
}

void konsole_utf8_setzen() { SetConsoleOutputCP(CP_UTF8); }

bool ausgabe_ist_konsole() {
    DWORD modus = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &modus) != 0;
}

std::int64_t zaehler_frequenz() {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
}

std::int64_t zaehler_stand() {
    LARGE_INTEGER z{};
    QueryPerformanceCounter(&z);
    return z.QuadPart;
}

Ortszeit ortszeit_lesen() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return {t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

void schlafen(std::uint32_t millisekunden) { Sleep(millisekunden); }

bool umgebung_lesen(const char16_t* name, Breittext& wert) {
    // Gibt Windows fuer einen leeren Wert 0 zurueck, setzt es den letzten Fehler nicht:
    // ohne das Zuruecksetzen hielte ein alter ERROR_ENVVAR_NOT_FOUND ihn fuer fehlend.
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(breit(name), nullptr, 0);
    if (n == 0) {
        // 0 heisst: fehlt, oder vorhanden und leer.
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
        wert.clear();
        return true;
    }
    Breittext puffer(n, u'\0');
    const DWORD m = GetEnvironmentVariableW(breit(name), reinterpret_cast<wchar_t*>(puffer.data()), n);
    if (m >= n) return false;
    puffer.resize(m);
    wert = std::move(puffer);
    return true;
}

std::uint32_t umgebung_lesen_a(const char* name, char* puffer, std::uint32_t groesse) {
    return GetEnvironmentVariableA(name, puffer, groesse);
}

char16_t pfadtrenner() { return u'\\'; }

std::FILE* datei_anhaengen(const Breittext& pfad) {
    // Wie _wfsopen(pfad, "ab", _SH_DENYNO), aber nur mit dem Recht zum Anhaengen: dann legt das
    // System jedes WriteFile selbst ans Dateiende. Die C-Bibliothek sucht sonst erst das Ende und
    // schreibt dann, und eine Zeile, die der Launcher dazwischen anhaengt, wuerde ueberschrieben.
    HANDLE h = CreateFileW(breit(pfad), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_APPEND | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "ab");
    if (!f) _close(fd);
    return f;
}

namespace {
class WindowsLesedatei final : public Lesedatei {
public:
    explicit WindowsLesedatei(HANDLE h) : h_(h) {}
    ~WindowsLesedatei() override { CloseHandle(h_); }
    bool groesse(std::uint64_t& bytes) override {
        LARGE_INTEGER g{};
        if (!GetFileSizeEx(h_, &g)) return false;
        bytes = static_cast<std::uint64_t>(g.QuadPart);
        return true;
    }
    bool lesen(void* ziel, std::uint32_t anzahl, std::uint32_t& gelesen) override {
        DWORD n = 0;
        const BOOL ok = ReadFile(h_, ziel, anzahl, &n, nullptr);
        gelesen = n;
        return ok != 0;
    }

private:
    HANDLE h_;
};
}  // namespace

Ergebnis datei_oeffnen(const Breittext& pfad, Ref<Lesedatei>& datei) {
    HANDLE h = CreateFileW(breit(pfad), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return letzter_fehler();
    datei = Ref<Lesedatei>::uebernehmen(new WindowsLesedatei(h));
    return s_ok;
}

Dateistand datei_stand(const Breittext& pfad) {
    if (pfad.empty()) return {};
    WIN32_FILE_ATTRIBUTE_DATA daten{};
    if (!GetFileAttributesExW(breit(pfad), GetFileExInfoStandard, &daten)) return {};
    return {(static_cast<std::uint64_t>(daten.ftLastWriteTime.dwHighDateTime) << 32) | daten.ftLastWriteTime.dwLowDateTime,
            (static_cast<std::uint64_t>(daten.nFileSizeHigh) << 32) | daten.nFileSizeLow};
}

bool datei_kennung(const Breittext& pfad, Dateikennung& kennung) {
    if (pfad.empty()) return false;
    // Ohne Zugriffsrechte: auch eine Datei, die ein anderer gerade ohne Freigabe zum Lesen
    // offen haelt, laesst sich so noch nach ihren Angaben fragen. Ordner brauchen das Sicherungs-Flag.
    HANDLE h = CreateFileW(breit(pfad), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool gelesen = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (!gelesen) return false;
    kennung = {info.dwVolumeSerialNumber,
               (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return true;
}

namespace {
class WindowsSchreibdatei final : public Schreibdatei {
public:
    explicit WindowsSchreibdatei(HANDLE h) : h_(h) {}
    ~WindowsSchreibdatei() override { CloseHandle(h_); }
    bool schreiben(const void* daten, std::uint32_t anzahl, std::uint32_t& geschrieben) override {
        DWORD n = 0;
        const BOOL ok = WriteFile(h_, daten, anzahl, &n, nullptr);
        geschrieben = n;
        return ok != 0;
    }

private:
    HANDLE h_;
};
}  // namespace

Ergebnis datei_anlegen(const Breittext& pfad, Ref<Schreibdatei>& datei) {
    HANDLE h = CreateFileW(breit(pfad), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return letzter_fehler();
    datei = Ref<Schreibdatei>::uebernehmen(new WindowsSchreibdatei(h));
    return s_ok;
}

Ergebnis datei_loeschen(const Breittext& pfad) {
    if (!DeleteFileW(breit(pfad))) return letzter_fehler();
    return s_ok;
}

Breittext zwischenordner() {
    wchar_t puffer[MAX_PATH] = {};
    const DWORD n = GetTempPathW(MAX_PATH, puffer);
    if (n == 0 || n >= MAX_PATH) return {};
    return Breittext(reinterpret_cast<const char16_t*>(puffer), n);
}

Ergebnis einzelinstanz_anlegen(const char16_t* name, bool& schon_da) {
    HANDLE h = CreateMutexW(nullptr, TRUE, breit(name));
    const DWORD fehler = GetLastError();
    schon_da = h != nullptr && fehler == ERROR_ALREADY_EXISTS;
    if (!h) return letzter_fehler(fehler);
    // Der Griff bleibt offen bis zum Prozessende.
    return s_ok;
}

Ergebnis com_starten() { return CoInitializeEx(nullptr, COINIT_MULTITHREADED); }

namespace {

class WindowsProzessliste final : public Prozessliste {
public:
    explicit WindowsProzessliste(HANDLE h) : h_(h) {}
    ~WindowsProzessliste() override { CloseHandle(h_); }
    bool erster(Prozesseintrag& e) override { return eintrag(Process32FirstW(h_, &daten()), e); }
    bool naechster(Prozesseintrag& e) override { return eintrag(Process32NextW(h_, &daten()), e); }

private:
    PROCESSENTRY32W& daten() {
        daten_.dwSize = sizeof daten_;
        return daten_;
    }
    bool eintrag(BOOL ok, Prozesseintrag& e) {
        if (!ok) return false;
        e.kennung = daten_.th32ProcessID;
        e.name = reinterpret_cast<const char16_t*>(daten_.szExeFile);
        return true;
    }
    HANDLE h_;
    PROCESSENTRY32W daten_{};
};

class WindowsProzess final : public Prozess {
public:
    explicit WindowsProzess(HANDLE h) : h_(h) {}
    ~WindowsProzess() override { CloseHandle(h_); }
    std::uint32_t warten(std::uint32_t millisekunden) override { return WaitForSingleObject(h_, millisekunden); }

private:
    HANDLE h_;
};

}  // namespace

Ergebnis prozessliste_anlegen(Ref<Prozessliste>& liste) {
    HANDLE h = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (h == INVALID_HANDLE_VALUE) return letzter_fehler();
    liste = Ref<Prozessliste>::uebernehmen(new WindowsProzessliste(h));
    return s_ok;
}

Ergebnis prozess_oeffnen(std::uint32_t zugriff, std::uint32_t kennung, Ref<Prozess>& prozess) {
    HANDLE h = OpenProcess(zugriff, FALSE, kennung);
    if (!h) return letzter_fehler();
    prozess = Ref<Prozess>::uebernehmen(new WindowsProzess(h));
    return s_ok;
}

// Wer so endet, kennt den Zustand der anderen Faeden nicht (der Hauptfaden haengt, vielleicht mit
// einer Sperre in einer DLL). ExitProcess meldete danach noch alle DLLs ab, und deren Abmelden
// kann an genau dieser Sperre haengen bleiben; TerminateProcess endet ohne das. Die
// Protokollzeilen sind da schon geschrieben.
void prozess_sofort_beenden(std::uint32_t code) {
    TerminateProcess(GetCurrentProcess(), code);
    ExitProcess(code);  // nur, falls das Beenden nicht einmal beginnen konnte
}

Breittext systemmeldung(std::uint32_t code) {
    wchar_t* puffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&puffer), 0, nullptr);
    if (n == 0 || !puffer) return {};
    Breittext text(reinterpret_cast<const char16_t*>(puffer), n);
    LocalFree(puffer);
    return text;
}

bool rtl_version(Versionsangabe& version) {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return false;
    using RtlGetVersionZeiger = LONG(WINAPI*)(OSVERSIONINFOW*);
    auto funktion = reinterpret_cast<RtlGetVersionZeiger>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (!funktion) return false;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;  // 276 Bytes
    if (funktion(&info) != 0) return false;
    version = {info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
    return true;
}

}  // namespace plattform
