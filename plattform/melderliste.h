// Die angemeldeten Empfaenger eines Ereignisses der nachgebildeten Aufnahmen (Ersatz unter
// Linux, GDI-Aufnahme unter Wine). Ausgeloest wird auf dem Faden der Aufnahme; abmelden
// wartet einen laufenden Aufruf ab, danach kommt keiner mehr - wie bei Windows.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "plattform/aufnahme.h"

namespace plattform {

class Melderliste {
public:
    ~Melderliste() {
        for (auto& e : liste_) e.melder->abschalten();
    }
    Anmeldemarke anmelden(const Ref<Ereignisempfaenger>& empfaenger) {
        static std::atomic<Anmeldemarke> naechste{1};
        const Anmeldemarke marke = naechste++;
        std::lock_guard<std::mutex> g(sperre_);
        liste_.push_back({marke, std::make_shared<Melder>(empfaenger)});
        return marke;
    }
    // false: keine solche Anmeldung.
    bool abmelden(Anmeldemarke marke) {
        std::shared_ptr<Melder> m;
        {
            std::lock_guard<std::mutex> g(sperre_);
            for (auto it = liste_.begin(); it != liste_.end(); ++it) {
                if (it->marke != marke) continue;
                m = it->melder;
                liste_.erase(it);
                break;
            }
        }
        if (!m) return false;
        m->abschalten();
        return true;
    }
    void ausloesen() {
        std::vector<std::shared_ptr<Melder>> kopie;
        {
            std::lock_guard<std::mutex> g(sperre_);
            for (auto& e : liste_) kopie.push_back(e.melder);
        }
        for (auto& m : kopie) m->ausloesen();
    }

private:
    class Melder {
    public:
        explicit Melder(Ref<Ereignisempfaenger> e) : empfaenger_(std::move(e)) {}
        void ausloesen() {
            std::lock_guard<std::mutex> g(sperre_);
            if (empfaenger_) empfaenger_->ausgeloest();
        }
        // Die Sperre wartet einen laufenden Aufruf ab; losgelassen wird erst nach ihr.
        void abschalten() {
            Ref<Ereignisempfaenger> weg;
            std::lock_guard<std::mutex> g(sperre_);
            weg = std::move(empfaenger_);
        }

    private:
        std::mutex sperre_;
        Ref<Ereignisempfaenger> empfaenger_;
    };
    struct Eintrag {
        Anmeldemarke marke;
        std::shared_ptr<Melder> melder;
    };
    std::mutex sperre_;
    std::vector<Eintrag> liste_;
};

}  // namespace plattform
