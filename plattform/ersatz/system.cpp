// Die Systemdienste auf Linux: echte Prozesse, Dateien, Umgebung und Uhr.
#include "plattform/system.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plattform/ersatz/angebot.h"
#include "plattform/ersatz/stoerung.h"
#include "plattform/ersatz/text.h"

namespace plattform {
namespace {

// Linux-Fehler als HRESULT der Win32-Familie, wie Windows sie fuer dieselbe Lage meldet.
Ergebnis aus_errno(int fehler) {
    switch (fehler) {
        case ENOENT: return aus_win32(2);     // ERROR_FILE_NOT_FOUND
        case ENOTDIR: return aus_win32(3);    // ERROR_PATH_NOT_FOUND
        case EACCES:
        case EPERM: return aus_win32(5);      // ERROR_ACCESS_DENIED
        case ESRCH: return aus_win32(87);     // ERROR_INVALID_PARAMETER, wie OpenProcess
        case ENOMEM: return e_outofmemory;
        default: return e_fail;
    }
}

std::string pfad_utf8(const Breittext& pfad) { return ersatz::umkehrbar_bytes(pfad); }

}  // namespace

namespace ersatz {
Angebot& angebot() {
    static Angebot a;
    return a;
}
void angebot_zuruecksetzen() { angebot() = Angebot{}; }
}  // namespace ersatz

void konsole_utf8_setzen() {}

bool ausgabe_ist_konsole() { return isatty(STDOUT_FILENO) == 1; }

std::int64_t zaehler_frequenz() { return 1000000000; }

std::int64_t zaehler_stand() {
    if (ersatz::angebot().zaehler_steht) return ersatz::angebot().zaehler_steht;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Ortszeit ortszeit_lesen() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    tm ort{};
    localtime_r(&t.tv_sec, &ort);
    return {ort.tm_hour, ort.tm_min, ort.tm_sec, static_cast<int>(t.tv_nsec / 1000000)};
}

void schlafen(std::uint32_t millisekunden) {
    timespec t{static_cast<time_t>(millisekunden / 1000), static_cast<long>(millisekunden % 1000) * 1000000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

bool umgebung_lesen(const char16_t* name, Breittext& wert) {
    const char* w = std::getenv(utf8_wandeln(name).c_str());
    if (!w) return false;
    wert = ersatz::umkehrbar_utf16(w);  // etwa APPDATA: ein Pfad, der unveraendert bleiben muss
    return true;
}

std::uint32_t umgebung_lesen_a(const char* name, char* puffer, std::uint32_t groesse) {
    const char* w = std::getenv(name);
    if (!w) return 0;
    const auto laenge = static_cast<std::uint32_t>(std::strlen(w));
    if (laenge + 1 > groesse) return laenge + 1;  // wie Windows: benoetigte Groesse
    std::memcpy(puffer, w, laenge + 1);
    return laenge;
}

char16_t pfadtrenner() { return u'/'; }

std::FILE* datei_anhaengen(const Breittext& pfad) {
    // fopen wartete an einem Rohr (FIFO) ohne Leser fuer immer; _wfsopen kehrt sofort zurueck.
    // Nicht blockierend oeffnen (ein Rohr ohne Leser scheitert dann), danach blockierend schreiben.
    const int fd = open(pfad_utf8(pfad).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return nullptr;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = fdopen(fd, "ab");
    if (!f) close(fd);
    return f;
}

namespace {
class LinuxLesedatei final : public Lesedatei {
public:
    explicit LinuxLesedatei(int fd) : fd_(fd) {}
    ~LinuxLesedatei() override { close(fd_); }
    bool groesse(std::uint64_t& bytes) override {
        if (ersatz::stoerung("GetFileSizeEx")) return false;
        struct stat s {};
        // Wie GetFileSizeEx, das Rohre und Geraete ablehnt: nur gewoehnliche Dateien haben eine Groesse.
        if (fstat(fd_, &s) != 0 || !S_ISREG(s.st_mode)) return false;
        bytes = static_cast<std::uint64_t>(s.st_size);
        return true;
    }
    bool lesen(void* ziel, std::uint32_t anzahl, std::uint32_t& gelesen) override {
        gelesen = 0;
        if (ersatz::stoerung("ReadFile")) return false;
        auto* p = static_cast<char*>(ziel);
        while (gelesen < anzahl) {
            ssize_t n = read(fd_, p + gelesen, anzahl - gelesen);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) break;
            gelesen += static_cast<std::uint32_t>(n);
        }
        return true;
    }

private:
    int fd_;
};
}  // namespace

Ergebnis datei_oeffnen(const Breittext& pfad, Ref<Lesedatei>& datei) {
    if (Ergebnis e = ersatz::stoerung("CreateFileW")) return e;
    if (pfad.empty()) return aus_win32(3);  // ERROR_PATH_NOT_FOUND
    // Ohne O_NONBLOCK wartete das Oeffnen eines Rohrs (FIFO) ohne Schreiber fuer immer;
    // CreateFileW kehrt sofort zurueck. Auf gewoehnliche Dateien wirkt es nicht.
    int fd = open(pfad_utf8(pfad).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return aus_errno(errno);
    struct stat s {};
    if (fstat(fd, &s) == 0 && S_ISDIR(s.st_mode)) {
        close(fd);
        return aus_win32(5);  // Ordner lassen sich nicht als Datei oeffnen
    }
    datei = Ref<Lesedatei>::uebernehmen(new LinuxLesedatei(fd));
    return s_ok;
}

namespace {
class LinuxSchreibdatei final : public Schreibdatei {
public:
    explicit LinuxSchreibdatei(int fd) : fd_(fd) {}
    ~LinuxSchreibdatei() override { close(fd_); }
    bool schreiben(const void* daten, std::uint32_t anzahl, std::uint32_t& geschrieben) override {
        geschrieben = 0;
        if (ersatz::stoerung("WriteFile")) return false;
        const auto* p = static_cast<const char*>(daten);
        while (geschrieben < anzahl) {
            const ssize_t n = write(fd_, p + geschrieben, anzahl - geschrieben);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            geschrieben += static_cast<std::uint32_t>(n);
        }
        return true;
    }

private:
    int fd_;
};
}  // namespace

Ergebnis datei_anlegen(const Breittext& pfad, Ref<Schreibdatei>& datei) {
    if (Ergebnis e = ersatz::stoerung("CreateFileW")) return e;
    if (pfad.empty()) return aus_win32(3);  // ERROR_PATH_NOT_FOUND
    // O_NONBLOCK wie beim Lesen: ein Rohr ohne Leser hielte das Anlegen sonst fuer immer auf.
    const int fd = open(pfad_utf8(pfad).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return aus_errno(errno);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    datei = Ref<Schreibdatei>::uebernehmen(new LinuxSchreibdatei(fd));
    return s_ok;
}

Ergebnis datei_loeschen(const Breittext& pfad) {
    if (Ergebnis e = ersatz::stoerung("DeleteFileW")) return e;
    if (pfad.empty()) return aus_win32(3);
    struct stat s {};
    // DeleteFileW loescht keine Ordner.
    if (stat(pfad_utf8(pfad).c_str(), &s) == 0 && S_ISDIR(s.st_mode)) return aus_win32(5);
    if (unlink(pfad_utf8(pfad).c_str()) != 0) return aus_errno(errno);
    return s_ok;
}

Breittext zwischenordner() {
    if (ersatz::stoerung("GetTempPathW")) return {};
    // Wie GetTempPathW, das TMP und TEMP fragt: hier TMPDIR, sonst /tmp.
    const char* t = std::getenv("TMPDIR");
    std::string ordner = t && *t ? t : "/tmp";
    if (ordner.back() != '/') ordner += '/';
    if (ordner.size() >= 260) return {};
    return utf16_wandeln(ordner);
}

Dateistand datei_stand(const Breittext& pfad) {
    if (pfad.empty() || ersatz::stoerung("GetFileAttributesExW")) return {};
    struct stat s {};
    if (stat(pfad_utf8(pfad).c_str(), &s) != 0) return {};
    // FILETIME: 100 ns seit 1601-01-01.
    const std::uint64_t sekunden = static_cast<std::uint64_t>(s.st_mtim.tv_sec) + 11644473600ull;
    return {sekunden * 10000000ull + static_cast<std::uint64_t>(s.st_mtim.tv_nsec) / 100,
            static_cast<std::uint64_t>(s.st_size)};
}

bool datei_kennung(const Breittext& pfad, Dateikennung& kennung) {
    if (pfad.empty() || ersatz::stoerung("GetFileInformationByHandle")) return false;
    struct stat s {};
    if (stat(pfad_utf8(pfad).c_str(), &s) != 0) return false;
    kennung = {static_cast<std::uint64_t>(s.st_dev), static_cast<std::uint64_t>(s.st_ino)};
    return true;
}

Ergebnis einzelinstanz_anlegen(const char16_t* name, bool& schon_da) {
    schon_da = false;
    if (Ergebnis e = ersatz::stoerung("CreateMutexW")) return e;
    // "Local\..." gilt je Anmeldung: eine Sperrdatei im Laufzeitordner des Benutzers,
    // die das Prozessende von selbst freigibt.
    std::string n = utf8_wandeln(name);
    if (auto p = n.rfind('\\'); p != std::string::npos) n = n.substr(p + 1);
    std::string ordner;
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) {
        ordner = r;
    } else {
        ordner = "/tmp/kranich-bild-" + std::to_string(getuid());
        mkdir(ordner.c_str(), 0700);
    }
    const std::string pfad = ordner + "/" + n + ".sperre";
    int fd = open(pfad.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return aus_errno(errno);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int fehler = errno;
        close(fd);
        if (fehler != EWOULDBLOCK) return aus_errno(fehler);
        schon_da = true;  // Windows gibt auch dann einen Griff, meldet aber ERROR_ALREADY_EXISTS
        return s_ok;
    }
    // Der Griff bleibt offen bis zum Prozessende.
    return s_ok;
}

Ergebnis com_starten() { return ersatz::stoerung("CoInitializeEx"); }

namespace {

bool datei_inhalt(const std::string& pfad, std::string& inhalt) {
    int fd = open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char puffer[4096];
    inhalt.clear();
    for (;;) {
        ssize_t n = read(fd, puffer, sizeof puffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        inhalt.append(puffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

// Name der ausfuehrbaren Datei: der letzte Teil von argv[0] (unter einer
// Kompatibilitaetsschicht steht dort der Windows-Pfad), sonst der Kernelname.
std::string prozessname(const std::string& pid) {
    std::string zeile;
    if (datei_inhalt("/proc/" + pid + "/cmdline", zeile) && !zeile.empty()) {
        std::string arg0 = zeile.substr(0, zeile.find('\0'));
        auto p = arg0.find_last_of("/\\");
        if (p != std::string::npos) arg0 = arg0.substr(p + 1);
        if (!arg0.empty()) return arg0;
    }
    if (datei_inhalt("/proc/" + pid + "/comm", zeile)) {
        while (!zeile.empty() && zeile.back() == '\n') zeile.pop_back();
        return zeile;
    }
    return {};
}

class LinuxProzessliste final : public Prozessliste {
public:
    explicit LinuxProzessliste(std::vector<std::uint32_t> kennungen) : kennungen_(std::move(kennungen)) {}
    bool erster(Prozesseintrag& e) override {
        pos_ = 0;
        return naechster(e);
    }
    bool naechster(Prozesseintrag& e) override {
        while (pos_ < kennungen_.size()) {
            const std::uint32_t k = kennungen_[pos_++];
            const std::string name = prozessname(std::to_string(k));
            if (name.empty()) continue;  // inzwischen beendet
            e.kennung = k;
            e.name = utf16_wandeln(name);
            return true;
        }
        return false;
    }

private:
    std::vector<std::uint32_t> kennungen_;
    size_t pos_ = 0;
};

class LinuxProzess final : public Prozess {
public:
    explicit LinuxProzess(int fd) : fd_(fd) {}
    ~LinuxProzess() override { close(fd_); }
    std::uint32_t warten(std::uint32_t millisekunden) override {
        pollfd p{fd_, POLLIN, 0};
        const int frist = millisekunden == 0xFFFFFFFFu ? -1 : static_cast<int>(millisekunden);
        int n;
        do {
            n = poll(&p, 1, frist);
        } while (n < 0 && errno == EINTR);
        if (n < 0) return warten_fehlgeschlagen;
        return n == 0 ? warten_zeitablauf : warten_signalisiert;
    }

private:
    int fd_;
};

}  // namespace

Ergebnis prozessliste_anlegen(Ref<Prozessliste>& liste) {
    if (Ergebnis e = ersatz::stoerung("CreateToolhelp32Snapshot")) return e;
    DIR* d = opendir("/proc");
    if (!d) return aus_errno(errno);
    std::vector<std::uint32_t> kennungen;
    while (dirent* e = readdir(d)) {
        char* ende = nullptr;
        const unsigned long k = std::strtoul(e->d_name, &ende, 10);
        if (ende && *ende == '\0' && k > 0 && k <= 0xFFFFFFFFul) kennungen.push_back(static_cast<std::uint32_t>(k));
    }
    closedir(d);
    liste = Ref<Prozessliste>::uebernehmen(new LinuxProzessliste(std::move(kennungen)));
    return s_ok;
}

Ergebnis prozess_oeffnen(std::uint32_t zugriff, std::uint32_t kennung, Ref<Prozess>& prozess) {
    (void)zugriff;  // ein pidfd erlaubt genau das Warten auf das Ende
    if (Ergebnis e = ersatz::stoerung("OpenProcess")) return e;
    if (kennung == 0 || kennung > 0x7FFFFFFFu) return aus_win32(87);
    // Ein pidfd haengt am Prozess selbst, nicht an seiner Nummer: eine spaeter
    // wiederverwendete Nummer taeuscht ihn nicht.
    const long fd = syscall(SYS_pidfd_open, static_cast<pid_t>(kennung), 0);
    if (fd < 0) return aus_errno(errno);
    prozess = Ref<Prozess>::uebernehmen(new LinuxProzess(static_cast<int>(fd)));
    return s_ok;
}

void prozess_sofort_beenden(std::uint32_t code) { _exit(static_cast<int>(code & 0xFF)); }

bool rtl_version(Versionsangabe& version) {
    const auto& a = ersatz::angebot();
    if (!a.version_lesbar) return false;
    version = a.version;
    return true;
}

Ergebnis aufnahme_unterstuetzt(bool& ja) {
    if (Ergebnis e = ersatz::stoerung("IsSupported")) return e;
    ja = ersatz::angebot().aufnahme;
    return s_ok;
}

std::string aufnahmeweg_beschreibung() { return ersatz::angebot().aufnahmeweg; }
std::string sitzung_beschreibung() { return {}; }
std::uint32_t aufnahme_verworfene_bilder() { return ersatz::angebot().verworfene_bilder; }
Ueberlagerungsweg ueberlagerungsweg() { return ersatz::angebot().ueberlagerungsweg; }

Dpilage dpi_bewusstsein_sichern() { return ersatz::angebot().dpi; }

Ergebnis eigenschaft_vorhanden(const char16_t* typ, const char16_t* eigenschaft, bool& ja) {
    if (Ergebnis e = ersatz::stoerung("IsPropertyPresent")) return e;
    const auto& a = ersatz::angebot();
    const Breittext t = typ, n = eigenschaft;
    ja = false;
    if (t == u"Windows.Graphics.Capture.GraphicsCaptureSession") {
        if (n == u"IsCursorCaptureEnabled") ja = a.mauszeiger;
        else if (n == u"IsBorderRequired") ja = a.rahmen;
        else if (n == u"MinUpdateInterval") ja = a.jedes_bild;
    }
    return s_ok;
}

}  // namespace plattform
