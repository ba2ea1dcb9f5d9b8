// Die Empfaenger eines Ereignisses (FrameArrived, Closed): angemeldet mit einer Marke, jeder
// gehaltene Empfaenger und jede Anmeldung gezaehlt. Ausgeloest wird ausserhalb der Sperre, damit
// ein Empfaenger sich waehrenddessen abmelden darf.
#pragma once

#include <mutex>
#include <vector>

#include "tests/aufnahmedienst/objekt.h"
#include "tests/aufnahmedienst/zaehlung.h"

namespace dienst {

// Ein vom Dienst gehaltener Empfaenger des Programms.
template <class H>
struct Gehalten {
    Ref<H> handler;
    Lebend<Art::handler> zaehlung;
    explicit Gehalten(H* h) : handler(h, false) {}
};

template <class H>
class Ereignisliste {
public:
    ~Ereignisliste() { alle_entfernen(); }

    HRESULT anmelden(H* handler, EventRegistrationToken* marke) {
        if (!handler || !marke) return E_POINTER;
        std::lock_guard<std::mutex> g(sperre_);
        eintraege_.push_back(Eintrag{++letzte_marke_, new Gehalten<H>(handler)});
        zaehlen(Art::anmeldung, +1);
        marke->value = eintraege_.back().marke;
        return S_OK;
    }
    // Wie unter Windows: eine unbekannte Marke ist kein Fehler.
    HRESULT abmelden(EventRegistrationToken marke) {
        Gehalten<H>* weg = nullptr;
        {
            std::lock_guard<std::mutex> g(sperre_);
            for (auto it = eintraege_.begin(); it != eintraege_.end(); ++it) {
                if (it->marke != marke.value) continue;
                weg = it->gehalten;
                eintraege_.erase(it);
                break;
            }
        }
        if (weg) {
            zaehlen(Art::anmeldung, -1);
            delete weg;
        }
        return S_OK;
    }
    void alle_entfernen() {
        std::vector<Eintrag> weg;
        {
            std::lock_guard<std::mutex> g(sperre_);
            weg.swap(eintraege_);
        }
        for (Eintrag& e : weg) {
            zaehlen(Art::anmeldung, -1);
            delete e.gehalten;
        }
    }
    template <class Aufruf>
    void ausloesen(Aufruf aufruf) {
        std::vector<Ref<H>> jetzt;
        {
            std::lock_guard<std::mutex> g(sperre_);
            for (const Eintrag& e : eintraege_) jetzt.push_back(e.gehalten->handler);
        }
        for (Ref<H>& h : jetzt) aufruf(h.get());
    }

private:
    struct Eintrag {
        INT64 marke;
        Gehalten<H>* gehalten;
    };
    std::mutex sperre_;
    std::vector<Eintrag> eintraege_;
    INT64 letzte_marke_ = 0;
};

}  // namespace dienst
