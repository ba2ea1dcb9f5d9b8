#include "tests/grundlagen/kindlauf.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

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
