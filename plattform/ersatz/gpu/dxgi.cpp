// DXGI des Ersatzes: Fabrik, Adapter und Ausgaenge nach dem einstellbaren Angebot,
// D3D11CreateDevice und die Uebergabe der Shaderprogramme.
#include <mutex>

#include "plattform/ersatz/gpu/kern.h"
#include "plattform/ersatz/stoerung.h"

namespace plattform::ersatz {

namespace {

Grafikangebot vorgabe() {
    Grafikangebot a;
    Ersatzadapter erster;
    if (vulkan_adapter(0, erster)) a.adapter.push_back(erster);
    return a;
}

std::mutex& angebotssperre() {
    static std::mutex m;
    return m;
}

}  // namespace

Grafikangebot& grafikangebot() {
    static Grafikangebot angebot = vorgabe();
    return angebot;
}

void grafikangebot_zuruecksetzen() {
    std::lock_guard<std::mutex> s(angebotssperre());
    grafikangebot() = vorgabe();
}

bool vulkan_adapter(std::uint32_t karte, Ersatzadapter& adapter) {
    adapter = {};
    gpu::Instanz* i = gpu::instanz();
    if (!i || karte >= i->karten.size()) return false;
    VkPhysicalDeviceProperties e;
    vkGetPhysicalDeviceProperties(i->karten[karte], &e);
    for (const char* z = e.deviceName; *z; ++z) adapter.beschreibung.push_back(static_cast<unsigned char>(*z));
    adapter.flags = e.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU ? adapter_software : 0;
    adapter.ausgaben.push_back(Ersatzausgabe{});
    adapter.vulkan_karte = karte;
    return true;
}

bool geraetezustand(Grafikgeraet* geraet, Geraetezustand& zustand) {
    auto* g = dynamic_cast<gpu::GeraetE*>(geraet);
    if (!g) return false;
    std::lock_guard<std::recursive_mutex> s(g->kern->sperre);
    zustand = g->kern->zustand;
    return true;
}

void geraet_entfernen(Grafikgeraet* geraet, Ergebnis grund) {
    auto* g = dynamic_cast<gpu::GeraetE*>(geraet);
    if (!g) return;
    std::lock_guard<std::recursive_mutex> s(g->kern->sperre);
    g->kern->entfernt = grund;
}

namespace gpu {
namespace {

class AusgabeE final : public Ausgabe {
public:
    explicit AusgabeE(Ersatzausgabe a) : a(std::move(a)) {}
    Ergebnis beschreibung(Ausgabebeschreibung& b) override {
        b = {};
        if (Ergebnis e = stoerung("GetDesc")) return e;
        if (!a.lesbar) return e_fail;
        b.geraetename = a.name;
        b.am_desktop = true;
        b.monitor = a.monitor;
        return s_ok;
    }
    Ersatzausgabe a;
};

class AdapterE final : public Adapter {
public:
    explicit AdapterE(Ersatzadapter a) : a(std::move(a)) {}
    Ergebnis ausgabe_aufzaehlen(std::uint32_t index, Ref<Ausgabe>& aus) override {
        aus = nullptr;
        if (Ergebnis e = stoerung("EnumOutputs")) return e;
        if (index >= a.ausgaben.size()) return dxgi_error_not_found;
        aus = neu<AusgabeE>(a.ausgaben[index]);
        return s_ok;
    }
    Ergebnis beschreibung(Adapterbeschreibung& b) override {
        b = {};
        if (Ergebnis e = stoerung("GetDesc1")) return e;
        if (!a.lesbar) return e_fail;
        b.beschreibung = a.beschreibung;
        b.flags = a.flags;
        b.hersteller = 0x10005;  // Mesa
        return s_ok;
    }
    Ersatzadapter a;
};

class FabrikE final : public Fabrik2 {
public:
    // Die Adapterliste gilt ab dem Anlegen, wie bei DXGI (neue Karten braucht eine neue Fabrik).
    explicit FabrikE(std::vector<Ersatzadapter> liste) : adapter(std::move(liste)) {}
    Ergebnis adapter_aufzaehlen(std::uint32_t index, Ref<Adapter>& aus) override {
        aus = nullptr;
        if (Ergebnis e = stoerung("EnumAdapters1")) return e;
        if (index >= adapter.size()) return dxgi_error_not_found;
        aus = neu<AdapterE>(adapter[index]);
        return s_ok;
    }
    Ergebnis als_fabrik2(Ref<Fabrik2>& aus) override {
        aus = nullptr;
        if (Ergebnis e = stoerung("QueryInterface(IDXGIFactory2)")) return e;
        if (!grafikangebot().fabrik2) return e_nointerface;
        aus = Ref<Fabrik2>(this);
        return s_ok;
    }
    Ergebnis fenster_zuordnen(Fenstergriff fenster, std::uint32_t flags) override {
        if (Ergebnis e = stoerung("MakeWindowAssociation")) return e;
        if (flags & ~7u) return dxgi_error_invalid_call;
        std::lock_guard<std::mutex> s(angebotssperre());
        grafikangebot().zuordnung_fenster = fenster;
        grafikangebot().zuordnung_flags = flags;
        return s_ok;
    }
    bool ist_dxvk() override { return grafikangebot().dxvk; }
    Ergebnis bildkette_anlegen(Grafikgeraet* geraet, Fenstergriff fenster, const Bildkettenbeschreibung& b,
                               Ref<Bildkette>& kette) override;

    std::vector<Ersatzadapter> adapter;
};

Ergebnis FabrikE::bildkette_anlegen(Grafikgeraet* geraet, Fenstergriff fenster, const Bildkettenbeschreibung& b,
                                    Ref<Bildkette>& kette) {
    return bildkette_fuer_fenster(geraet, fenster, b, kette);
}

}  // namespace
}  // namespace gpu
}  // namespace plattform::ersatz

namespace plattform {

Ergebnis fabrik_anlegen(Ref<Fabrik>& fabrik) {
    fabrik = nullptr;
    if (Ergebnis e = ersatz::stoerung("CreateDXGIFactory1")) return e;
    std::vector<ersatz::Ersatzadapter> liste;
    {
        std::lock_guard<std::mutex> s(ersatz::angebotssperre());
        liste = ersatz::grafikangebot().adapter;
    }
    fabrik = neu<ersatz::gpu::FabrikE>(std::move(liste));
    return s_ok;
}

Ergebnis geraet_anlegen(Adapter* adapter, std::uint32_t flags, const std::uint32_t* stufen, std::uint32_t anzahl,
                        Ref<Grafikgeraet>& geraet, std::uint32_t& stufe, Ref<Grafikkontext>& kontext) {
    geraet = nullptr;
    kontext = nullptr;
    stufe = 0;
    static const std::uint32_t vorgabe[] = {stufe_11_0, stufe_10_1, stufe_10_0};
    if (!stufen || anzahl == 0) {
        stufen = vorgabe;
        anzahl = 3;
    }
    auto& angebot = ersatz::grafikangebot();
    {
        std::lock_guard<std::mutex> s(ersatz::angebotssperre());
        angebot.anlegeversuche.emplace_back(stufen, stufen + anzahl);
        angebot.anlegeflags.push_back(flags);
    }
    if (Ergebnis e = ersatz::stoerung("D3D11CreateDevice")) return e;
    auto* a = dynamic_cast<ersatz::gpu::AdapterE*>(adapter);
    if (!a) return e_invalidarg;  // ohne Adapter braeuchte es einen Treibertyp
    for (std::uint32_t i = 0; i < anzahl; ++i) {
        if (stufen[i] == stufe_11_1 && !angebot.stufe_11_1_bekannt) return e_invalidarg;
        if (stufen[i] != stufe_11_1 && stufen[i] != stufe_11_0 && stufen[i] != stufe_10_1 && stufen[i] != stufe_10_0 &&
            stufen[i] != 0x9100 && stufen[i] != 0x9200 && stufen[i] != 0x9300)
            return e_invalidarg;
    }
    std::uint32_t gewaehlt = 0;
    for (std::uint32_t i = 0; i < anzahl && !gewaehlt; ++i)
        if (stufen[i] <= a->a.hoechste_stufe) gewaehlt = stufen[i];
    if (!gewaehlt) return dxgi_error_unsupported;

    ersatz::gpu::Instanz* inst = ersatz::gpu::instanz();
    if (!inst || a->a.vulkan_karte >= inst->karten.size()) return dxgi_error_unsupported;
    Ergebnis e = s_ok;
    auto kern = ersatz::gpu::Kern::anlegen(inst->karten[a->a.vulkan_karte], e);
    if (!kern) return e;
    kern->zustand.stufe = gewaehlt;
    kern->zustand.flags = flags;
    kern->zustand.adapter = a->a.beschreibung;
    auto g = neu<ersatz::gpu::GeraetE>(kern);
    g->unmittelbarer_kontext(kontext);
    geraet = g;
    stufe = gewaehlt;
    return s_ok;
}

Ergebnis shader_uebersetzen(const Shaderquelle& quelle, Programmcode& code, std::string& meldung) {
    // Der Ersatz braucht keinen Uebersetzer: das SPIR-V wurde beim Bauen erzeugt.
    meldung.clear();
    code = {};
    if (!quelle.spirv || quelle.spirv_groesse == 0 || !quelle.einstieg) return e_invalidarg;
    code.bytes.assign(quelle.spirv, quelle.spirv + quelle.spirv_groesse);
    code.einstieg = quelle.einstieg;
    meldung = ersatz::grafikangebot().uebersetzer_meldung;
    return s_ok;
}

}  // namespace plattform
