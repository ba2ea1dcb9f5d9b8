#include "tests/plattform/kindprozess.h"

#include <fstream>

std::filesystem::path windowsweg(const std::string& pfad) {
    if (pfad.empty() || pfad[0] != '/') return pfad;
    std::string w = "Z:" + pfad;
    for (char& c : w)
        if (c == '/') c = '\\';
    return w;
}

std::vector<std::string> zeilen_lesen(const std::filesystem::path& datei) {
    std::vector<std::string> z;
    std::ifstream in(datei, std::ios::binary);
    for (std::string zeile; std::getline(in, zeile);) {
        if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
        z.push_back(zeile);
    }
    return z;
}

Kindprozess::~Kindprozess() {
    toeten();
    if (prozess_) CloseHandle(prozess_);
}

bool Kindprozess::starten(const std::filesystem::path& programm, const std::vector<std::wstring>& argumente,
                          const std::filesystem::path& ausgabe,
                          const std::vector<std::pair<std::wstring, std::wstring>>& umgebung) {
    std::wstring zeile = L"\"" + programm.wstring() + L"\"";
    for (const std::wstring& a : argumente) zeile += L" \"" + a + L"\"";  // keine Anfuehrungszeichen darin

    HANDLE datei = nullptr;
    if (!ausgabe.empty()) {
        SECURITY_ATTRIBUTES erben{sizeof erben, nullptr, TRUE};
        datei = CreateFileW(ausgabe.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &erben,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (datei == INVALID_HANDLE_VALUE) return false;
    }

    // Die Umgebung des Kindes ist die eigene mit den Zusaetzen: kurz setzen, starten, zuruecknehmen.
    std::vector<std::pair<std::wstring, std::wstring>> vorher;
    for (const auto& [name, wert] : umgebung) {
        wchar_t alt[4096];
        const DWORD n = GetEnvironmentVariableW(name.c_str(), alt, 4096);
        vorher.emplace_back(name, n > 0 && n < 4096 ? std::wstring(alt, n) : std::wstring());
        SetEnvironmentVariableW(name.c_str(), wert.c_str());
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (datei) {
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = datei;
        si.hStdError = datei;
    }
    PROCESS_INFORMATION pi{};
    const bool gestartet = CreateProcessW(programm.wstring().c_str(), zeile.data(), nullptr, nullptr, datei != nullptr,
                                          0, nullptr, nullptr, &si, &pi) != 0;
    for (const auto& [name, wert] : vorher) SetEnvironmentVariableW(name.c_str(), wert.empty() ? nullptr : wert.c_str());
    if (datei) CloseHandle(datei);
    if (!gestartet) return false;
    CloseHandle(pi.hThread);
    prozess_ = pi.hProcess;
    kennung_ = pi.dwProcessId;
    return true;
}

int Kindprozess::abwarten(DWORD millisekunden) {
    if (!prozess_) return -1;
    DWORD code = 0;
    if (WaitForSingleObject(prozess_, millisekunden) != WAIT_OBJECT_0 || !GetExitCodeProcess(prozess_, &code))
        return -1;
    return static_cast<int>(code);
}

void Kindprozess::toeten() {
    if (prozess_ && WaitForSingleObject(prozess_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(prozess_, 99);
        WaitForSingleObject(prozess_, 5000);
    }
}
