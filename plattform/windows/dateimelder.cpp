// Der Melder fuer Aenderungen an einer Datei: ReadDirectoryChangesW auf ihrem Ordner, ueberlappend,
// abgeholt ohne zu warten. Wine setzt es auf Linux mit inotify um.
#include <windows.h>

#include <cstring>
#include <new>
#include <string>

#include "plattform/system.h"

namespace plattform {
namespace {

constexpr DWORD arten = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE |
                        FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_CREATION;

class WindowsDateimelder final : public Dateimelder {
public:
    WindowsDateimelder(HANDLE ordner, HANDLE ereignis, std::wstring name)
        : ordner_(ordner), ereignis_(ereignis), name_(std::move(name)) {}
    ~WindowsDateimelder() override {
        // Der Puffer gehoert dem System, bis das Lauschen wirklich abgebrochen ist.
        if (lauscht_ && CancelIoEx(ordner_, &ov_)) {
            DWORD n = 0;
            GetOverlappedResult(ordner_, &ov_, &n, TRUE);
        }
        CloseHandle(ordner_);
        CloseHandle(ereignis_);
    }

    bool anstossen() {
        ov_ = {};
        ov_.hEvent = ereignis_;
        lauscht_ = ReadDirectoryChangesW(ordner_, puffer_, sizeof puffer_, FALSE, arten, nullptr, &ov_, nullptr) != 0;
        return lauscht_;
    }

    bool abholen() override {
        if (!lauscht_) return true;
        bool gemeldet = false;
        for (;;) {
            DWORD n = 0;
            if (!GetOverlappedResult(ordner_, &ov_, &n, FALSE)) {
                if (GetLastError() == ERROR_IO_INCOMPLETE) return gemeldet;
                lauscht_ = false;  // der Ordner ist fort oder das Lauschen gescheitert
                return true;
            }
            // 0 Bytes: der Puffer lief ueber, was geschah, weiss niemand.
            gemeldet = gemeldet || n == 0 || betrifft_datei(n);
            if (!anstossen()) return true;
        }
    }
    bool lauscht() override { return lauscht_; }

private:
    bool betrifft_datei(DWORD laenge) const {
        for (DWORD i = 0; i + sizeof(FILE_NOTIFY_INFORMATION) <= laenge;) {
            FILE_NOTIFY_INFORMATION eintrag;
            std::memcpy(&eintrag, puffer_ + i, sizeof eintrag);
            const auto* name = reinterpret_cast<const wchar_t*>(puffer_ + i + offsetof(FILE_NOTIFY_INFORMATION, FileName));
            const int zeichen = static_cast<int>(eintrag.FileNameLength / sizeof(wchar_t));
            // Namen unterscheiden unter Windows nicht nach Gross- und Kleinschreibung.
            if (CompareStringOrdinal(name, zeichen, name_.c_str(), static_cast<int>(name_.size()), TRUE) == CSTR_EQUAL)
                return true;
            if (eintrag.NextEntryOffset == 0) break;
            i += eintrag.NextEntryOffset;
        }
        return false;
    }

    HANDLE ordner_, ereignis_;
    std::wstring name_;
    OVERLAPPED ov_{};
    alignas(DWORD) unsigned char puffer_[4096];
    bool lauscht_ = false;
};

}  // namespace

Ergebnis dateimelder_anlegen(const Breittext& pfad, Ref<Dateimelder>& melder) {
    melder.freigeben();
    const std::wstring p(reinterpret_cast<const wchar_t*>(pfad.c_str()), pfad.size());
    const std::size_t trenner = p.find_last_of(L"\\/");
    const std::wstring ordner = trenner == std::wstring::npos ? L"." : p.substr(0, trenner + 1);
    const std::wstring name = trenner == std::wstring::npos ? p : p.substr(trenner + 1);
    if (name.empty()) return aus_win32(ERROR_INVALID_NAME);
    const HANDLE h = CreateFileW(ordner.c_str(), FILE_LIST_DIRECTORY,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE) return aus_win32_fehlschlag(GetLastError());
    const HANDLE ereignis = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ereignis) {
        const DWORD fehler = GetLastError();
        CloseHandle(h);
        return aus_win32_fehlschlag(fehler);
    }
    auto* m = new (std::nothrow) WindowsDateimelder(h, ereignis, name);
    if (!m) {
        CloseHandle(h);
        CloseHandle(ereignis);
        return e_outofmemory;
    }
    Ref<WindowsDateimelder> halter = Ref<WindowsDateimelder>::uebernehmen(m);
    if (!m->anstossen()) return aus_win32_fehlschlag(GetLastError());
    melder = halter;
    return s_ok;
}

}  // namespace plattform
