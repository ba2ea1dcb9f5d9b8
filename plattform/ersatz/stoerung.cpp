#include "plattform/ersatz/stoerung.h"

#include <mutex>
#include <string>
#include <vector>

namespace plattform::ersatz {
namespace {

struct Stoerung {
    std::string aufruf;
    Ergebnis code;
    int anzahl;
    int danach;
};

std::mutex sperre;
std::vector<Stoerung>& liste() {
    static std::vector<Stoerung> l;
    return l;
}

}  // namespace

void stoerung_setzen(const char* aufruf, Ergebnis code, int anzahl, int danach) {
    std::lock_guard<std::mutex> g(sperre);
    liste().push_back({aufruf, code, anzahl, danach});
}

void stoerungen_aufheben() {
    std::lock_guard<std::mutex> g(sperre);
    liste().clear();
}

Ergebnis stoerung(const char* aufruf) {
    std::lock_guard<std::mutex> g(sperre);
    auto& l = liste();
    for (auto it = l.begin(); it != l.end(); ++it) {
        if (it->aufruf != aufruf) continue;
        if (it->danach > 0) {
            --it->danach;
            return 0;
        }
        Ergebnis c = it->code;
        if (it->anzahl > 0 && --it->anzahl == 0) l.erase(it);
        return c;
    }
    return 0;
}

}  // namespace plattform::ersatz
