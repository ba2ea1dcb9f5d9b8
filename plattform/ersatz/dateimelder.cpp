// Der Melder fuer Aenderungen an einer Datei auf Linux: inotify auf ihrem Ordner, wie
// ReadDirectoryChangesW nur mit den Eintraegen, die ihren Namen tragen.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "plattform/ersatz/stoerung.h"
#include "plattform/ersatz/text.h"
#include "plattform/system.h"

namespace plattform {
namespace {

class LinuxDateimelder final : public Dateimelder {
public:
    LinuxDateimelder(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    ~LinuxDateimelder() override { close(fd_); }

    bool abholen() override {
        if (!lauscht_) return true;
        if (ersatz::stoerung("GetOverlappedResult")) {
            lauscht_ = false;
            return true;
        }
        bool gemeldet = false;
        alignas(inotify_event) char puffer[4096];
        for (;;) {
            const ssize_t n = read(fd_, puffer, sizeof puffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return gemeldet;
            if (n <= 0) {
                lauscht_ = false;
                return true;
            }
            for (ssize_t i = 0; i < n;) {
                inotify_event ereignis;
                std::memcpy(&ereignis, puffer + i, sizeof ereignis);
                const char* name = puffer + i + sizeof ereignis;
                // Ueberlauf: was geschah, weiss niemand. Ordner fort: es kommt nichts mehr.
                if (ereignis.mask & IN_Q_OVERFLOW) gemeldet = true;
                if (ereignis.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                    gemeldet = true;
                    lauscht_ = false;
                }
                if (ereignis.len > 0 && name_ == name) gemeldet = true;
                i += static_cast<ssize_t>(sizeof ereignis + ereignis.len);
            }
        }
    }
    bool lauscht() override { return lauscht_; }

private:
    int fd_;
    std::string name_;
    bool lauscht_ = true;
};

}  // namespace

Ergebnis dateimelder_anlegen(const Breittext& pfad, Ref<Dateimelder>& melder) {
    melder.freigeben();
    if (Ergebnis e = ersatz::stoerung("ReadDirectoryChangesW")) return e;
    const std::string p = ersatz::umkehrbar_bytes(pfad);
    const std::size_t trenner = p.rfind('/');
    const std::string ordner = trenner == std::string::npos ? "." : trenner == 0 ? "/" : p.substr(0, trenner);
    const std::string name = trenner == std::string::npos ? p : p.substr(trenner + 1);
    if (name.empty()) return aus_win32(123);  // ERROR_INVALID_NAME
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return e_fail;
    constexpr std::uint32_t arten = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                    IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (inotify_add_watch(fd, ordner.c_str(), arten) < 0) {
        const int fehler = errno;
        close(fd);
        return fehler == ENOENT ? aus_win32(3) : fehler == EACCES ? aus_win32(5) : e_fail;  // PATH_NOT_FOUND
    }
    melder = Ref<Dateimelder>::uebernehmen(new LinuxDateimelder(fd, name));
    return s_ok;
}

}  // namespace plattform
