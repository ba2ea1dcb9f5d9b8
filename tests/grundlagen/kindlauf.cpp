#include "tests/grundlagen/kindlauf.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

std::vector<std::string> Kindergebnis::zeilen() const {
    std::vector<std::string> z;
    std::istringstream in(ausgabe);
    for (std::string zeile; std::getline(in, zeile);) {
        if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
        z.push_back(zeile);
    }
    return z;
}

Kindergebnis im_kind(const std::function<int()>& arbeit, bool als_terminal) {
    std::fflush(stdout);
    int lesen = -1;
    pid_t kind;
    if (als_terminal) {
        termios t{};
        cfmakeraw(&t);
        kind = forkpty(&lesen, nullptr, &t, nullptr);
    } else {
        int rohr[2];
        if (pipe(rohr) != 0) return {};
        kind = fork();
        if (kind == 0) {
            dup2(rohr[1], STDOUT_FILENO);
            close(rohr[0]);
            close(rohr[1]);
        } else {
            close(rohr[1]);
        }
        lesen = rohr[0];
    }
    if (kind == 0) {
        const int code = arbeit();
        std::fflush(stdout);
        _exit(code);
    }
    Kindergebnis e;
    char puffer[4096];
    for (;;) {
        const ssize_t n = read(lesen, puffer, sizeof puffer);
        if (n <= 0) break;  // ein Pseudoterminal meldet das Ende mit EIO
        e.ausgabe.append(puffer, static_cast<size_t>(n));
    }
    close(lesen);
    int status = 0;
    waitpid(kind, &status, 0);
    e.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return e;
}

Kindergebnis programm_starten(const std::string& programm, const std::vector<std::string>& argumente,
                              const std::vector<std::string>& umgebung, bool als_terminal) {
    return im_kind(
        [&]() -> int {
            for (const auto& u : umgebung) putenv(const_cast<char*>(u.c_str()));
            std::vector<char*> argv{const_cast<char*>(programm.c_str())};
            for (const auto& a : argumente) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(programm.c_str(), argv.data());
            return 127;
        },
        als_terminal);
}

std::string frischer_ordner(const std::string& name) {
    const auto p = std::filesystem::temp_directory_path() / ("kranich-test-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

Wartekind::Wartekind() {
    pid_ = fork();
    if (pid_ == 0) {
        const int leer = open("/dev/null", O_WRONLY);
        dup2(leer, STDOUT_FILENO);
        dup2(leer, STDERR_FILENO);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;) pause();
    }
}

Wartekind::~Wartekind() { beenden(); }

void Wartekind::beenden() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void Wartekind::toeten() {
    if (pid_ > 0) kill(pid_, SIGKILL);
}

Laufendes::Laufendes(const std::string& programm, const std::vector<std::string>& argumente,
                     const std::vector<std::string>& umgebung) {
    int rohr[2];
    if (pipe(rohr) != 0) return;
    std::fflush(stdout);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(rohr[1], STDOUT_FILENO);
        close(rohr[0]);
        close(rohr[1]);
        for (const auto& u : umgebung) putenv(const_cast<char*>(u.c_str()));
        std::vector<char*> argv{const_cast<char*>(programm.c_str())};
        for (const auto& a : argumente) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(programm.c_str(), argv.data());
        _exit(127);
    }
    close(rohr[1]);
    lesen_ = rohr[0];
}

Laufendes::~Laufendes() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (lesen_ >= 0) close(lesen_);
}

bool Laufendes::lesen(int warten_ms) {
    pollfd p{lesen_, POLLIN, 0};
    if (poll(&p, 1, warten_ms) <= 0) return true;
    char puffer[4096];
    const ssize_t n = read(lesen_, puffer, sizeof puffer);
    if (n <= 0) return false;
    ergebnis_.ausgabe.append(puffer, static_cast<size_t>(n));
    return true;
}

bool Laufendes::zeile_abwarten(const std::string& zeile, double sekunden) {
    const auto ende = std::chrono::steady_clock::now() + std::chrono::duration<double>(sekunden);
    for (;;) {
        for (const auto& z : ergebnis_.zeilen())
            if (z == zeile) return true;
        if (lesen_ < 0 || std::chrono::steady_clock::now() > ende || !lesen(50)) return false;
    }
}

Kindergebnis Laufendes::abwarten(double sekunden) {
    const auto ende = std::chrono::steady_clock::now() + std::chrono::duration<double>(sekunden);
    while (lesen_ >= 0 && lesen(50)) {
        if (std::chrono::steady_clock::now() > ende) kill(pid_, SIGKILL);
    }
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_)
        ergebnis_.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
    return ergebnis_;
}

bool Laufendes::laeuft() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
