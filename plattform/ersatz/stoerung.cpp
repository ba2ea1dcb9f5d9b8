#include "plattform/ersatz/stoerung.h"

#include <mutex>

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

struct Handlung {
    std::string aufruf;
    std::function<void()> tun;
    int anzahl;
};
std::vector<Handlung>& handlungen() {
    static std::vector<Handlung> h;
    return h;
}

struct Mitschrift {
    bool an = false;
    std::vector<std::string> namen;
};
Mitschrift& mitschrift() {
    static Mitschrift m;
    return m;
}

}  // namespace

void stoerung_setzen(const char* aufruf, Ergebnis code, int anzahl, int danach) {
    std::lock_guard<std::mutex> g(sperre);
    liste().push_back({aufruf, code, anzahl, danach});
}

void beim_aufruf(const char* aufruf, std::function<void()> tun, int anzahl) {
    std::lock_guard<std::mutex> g(sperre);
    handlungen().push_back({aufruf, std::move(tun), anzahl});
}

void stoerungen_aufheben() {
    std::lock_guard<std::mutex> g(sperre);
    liste().clear();
    handlungen().clear();
    mitschrift() = {};
}

void aufrufe_mitschreiben() {
    std::lock_guard<std::mutex> g(sperre);
    mitschrift().an = true;
}

std::vector<std::string> mitgeschriebene_aufrufe() {
    std::lock_guard<std::mutex> g(sperre);
    return mitschrift().namen;
}

Ergebnis stoerung(const char* aufruf) {
    // Die Handlung laeuft ohne die Sperre: sie darf selbst Aufrufe des Ersatzes machen.
    std::function<void()> tun;
    {
        std::lock_guard<std::mutex> g(sperre);
        auto& h = handlungen();
        for (auto it = h.begin(); it != h.end(); ++it) {
            if (it->aufruf != aufruf) continue;
            tun = it->tun;
            if (it->anzahl > 0 && --it->anzahl == 0) h.erase(it);
            break;
        }
    }
    if (tun) tun();
    std::lock_guard<std::mutex> g(sperre);
    if (mitschrift().an) mitschrift().namen.push_back(aufruf);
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
