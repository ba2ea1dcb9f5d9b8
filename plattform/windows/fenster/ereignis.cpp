#include "plattform/ereignis.h"

#include "plattform/windows/fenster/gemeinsam.h"

namespace plattform {
namespace {

class WinEreignis final : public Ereignis {
public:
    explicit WinEreignis(HANDLE h) : griff_(h) {}
    ~WinEreignis() override { CloseHandle(griff_); }
    bool setzen() override { return SetEvent(griff_) != 0; }
    std::uint32_t warten(std::uint32_t ms) override { return WaitForSingleObject(griff_, ms); }
    HANDLE griff() const { return griff_; }

private:
    HANDLE griff_;
};

}  // namespace

Ergebnis ereignis_anlegen(Ref<Ereignis>& ereignis) {
    HANDLE h = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!h) return win::letzter_fehler();
    ereignis = Ref<Ereignis>::uebernehmen(new WinEreignis(h));
    return s_ok;
}

// Jedes Ereignis dieses Programms stammt aus ereignis_anlegen.
HANDLE win::ereignisgriff(Ereignis& e) { return static_cast<WinEreignis&>(e).griff(); }

}  // namespace plattform
