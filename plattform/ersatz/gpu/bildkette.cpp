// Bildkette des Ersatzes: ein Rueckpuffer als Textur des Geraets; Present liest ihn
// zurueck und meldet ihn dem Ersatz-Desktop (praesentation_melden) als BGRA-Zeilen;
// Bildketten anderer Formate zeigt der Ersatz nicht.
#include <map>
#include <mutex>

#include "plattform/ersatz/gpu/kern.h"
#include "plattform/ersatz/praesentation.h"
#include "plattform/ersatz/stoerung.h"

namespace plattform::ersatz::gpu {

namespace {

// Wie unter Windows hat jedes Fenster hoechstens eine Bildkette.
std::mutex fenstersperre;
std::map<Fenstergriff, int> belegte_fenster;

class BildketteE final : public Bildkette {
public:
    BildketteE(Ref<GeraetE> g, Fenstergriff f, const Bildkettenbeschreibung& b) : geraet(std::move(g)), fenster(f), b(b) {}
    ~BildketteE() override {
        std::lock_guard<std::mutex> s(fenstersperre);
        belegte_fenster.erase(fenster);
        if (rueck_puffer) vkDestroyBuffer(geraet->kern->geraet, rueck_puffer, nullptr);
        if (rueck_speicher) vkFreeMemory(geraet->kern->geraet, rueck_speicher, nullptr);
    }

    Ergebnis puffer_machen() {
        Texturbeschreibung t;
        t.breite = b.breite;
        t.hoehe = b.hoehe;
        t.format = b.format;
        t.bindung = bindung_renderziel | bindung_shaderquelle;
        Ref<Textur> neu_;
        Ergebnis e = geraet->textur_machen(t, nullptr, neu_);
        if (e < 0) return e;
        puffer = Ref<TexturE>(dynamic_cast<TexturE*>(neu_.get()));
        return s_ok;
    }

    Ergebnis puffer_anpassen(std::uint32_t anzahl, std::uint32_t breite, std::uint32_t hoehe, std::uint32_t format,
                             std::uint32_t flags) override {
        if (Ergebnis e = stoerung("ResizeBuffers")) return e;
        Kern& kern = *geraet->kern;
        std::lock_guard<std::recursive_mutex> s(kern.sperre);
        if (kern.entfernt) return dxgi_error_device_removed;
        if (anzahl == 1 || anzahl > 16 || flags != 0) return dxgi_error_invalid_call;
        // Wie DXGI: keine Ansicht des Rueckpuffers darf mehr leben.
        kern.leerlauf();
        if (puffer && puffer->ansichten > 0) return dxgi_error_invalid_call;
        Bildkettenbeschreibung neu_b = b;
        if (anzahl) neu_b.pufferzahl = anzahl;
        if (breite) neu_b.breite = breite;
        if (hoehe) neu_b.hoehe = hoehe;
        if (format) neu_b.format = format;
        if (neu_b.format != format_b8g8r8a8_unorm && neu_b.format != format_r8g8b8a8_unorm &&
            neu_b.format != format_r16g16b16a16_float)
            return dxgi_error_invalid_call;
        Bildkettenbeschreibung alt = b;
        b = neu_b;
        Ergebnis e = puffer_machen();
        if (e < 0) b = alt;
        return e;
    }

    Ergebnis puffer_holen(std::uint32_t index, Ref<Textur>& aus) override {
        aus = nullptr;
        if (Ergebnis e = stoerung("GetBuffer")) return e;
        std::lock_guard<std::recursive_mutex> s(geraet->kern->sperre);
        if (index >= b.pufferzahl || !puffer) return dxgi_error_invalid_call;
        aus = puffer;
        return s_ok;
    }

    Ergebnis zeigen(std::uint32_t sync_abstand, std::uint32_t flags) override {
        if (Ergebnis e = stoerung("Present")) return e;
        std::uint32_t w = 0, h = 0;
        Ergebnis e = zurueckholen(sync_abstand, flags, w, h);
        // Gemeldet wird ohne die Sperre des Geraets: der Desktop hat seine eigene, und die
        // Aufnahme nimmt sie in umgekehrter Reihenfolge.
        if (e == s_ok && w && h && b.format == format_b8g8r8a8_unorm)
            praesentation_melden(fenster, w, h, rueck_zeiger, std::size_t(w) * 4);
        return e;
    }

    // Liest den Rueckpuffer in den Rueckholpuffer; w und h bleiben 0, wenn nichts zu zeigen ist.
    Ergebnis zurueckholen(std::uint32_t sync_abstand, std::uint32_t flags, std::uint32_t& breite,
                          std::uint32_t& hoehe) {
        Kern& kern = *geraet->kern;
        std::lock_guard<std::recursive_mutex> s(kern.sperre);
        if (kern.entfernt) return kern.entfernt;
        if (sync_abstand > 4) return dxgi_error_invalid_call;
        if (flags & 1) return s_ok;  // DXGI_PRESENT_TEST: nur pruefen
        if (!puffer) return dxgi_error_invalid_call;
        const std::uint32_t w = b.breite, h = b.hoehe, bpp = puffer->format.bytes;
        const VkDeviceSize groesse = VkDeviceSize(w) * h * bpp;
        if (groesse > rueck_groesse) {
            kern.leerlauf();
            if (rueck_puffer) vkDestroyBuffer(kern.geraet, rueck_puffer, nullptr);
            if (rueck_speicher) vkFreeMemory(kern.geraet, rueck_speicher, nullptr);
            rueck_puffer = VK_NULL_HANDLE;
            rueck_speicher = VK_NULL_HANDLE;
            rueck_groesse = 0;
            void* zeiger = nullptr;
            if (!kern.puffer_anlegen(groesse, VK_BUFFER_USAGE_TRANSFER_DST_BIT, true, rueck_puffer, rueck_speicher,
                                     &zeiger))
                return e_outofmemory;
            rueck_zeiger = static_cast<std::uint8_t*>(zeiger);
            rueck_groesse = groesse;
        }
        kern.durchlauf_beenden();
        kern.schranke();
        VkBufferImageCopy k{};
        k.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        k.imageExtent = {w, h, 1};
        vkCmdCopyImageToBuffer(kern.befehle(), puffer->bild, VK_IMAGE_LAYOUT_GENERAL, rueck_puffer, 1, &k);
        kern.festhalten(puffer.get());
        kern.warten(kern.abschicken());
        if (kern.entfernt) return kern.entfernt;
        breite = w;
        hoehe = h;
        return s_ok;
    }

    Ref<GeraetE> geraet;
    Fenstergriff fenster;
    Bildkettenbeschreibung b;
    Ref<TexturE> puffer;
    VkBuffer rueck_puffer = VK_NULL_HANDLE;
    VkDeviceMemory rueck_speicher = VK_NULL_HANDLE;
    std::uint8_t* rueck_zeiger = nullptr;
    VkDeviceSize rueck_groesse = 0;
};

}  // namespace

Ergebnis bildkette_fuer_fenster(Grafikgeraet* geraet, Fenstergriff fenster, const Bildkettenbeschreibung& b,
                                Ref<Bildkette>& kette) {
    kette = nullptr;
    if (Ergebnis e = stoerung("CreateSwapChainForHwnd")) return e;
    auto* g = dynamic_cast<GeraetE*>(geraet);
    if (!g || fenster == 0) return e_invalidarg;
    if (b.format != format_b8g8r8a8_unorm && b.format != format_r8g8b8a8_unorm &&
        b.format != format_r16g16b16a16_float)
        return e_invalidarg;
    if (b.stereo || b.probenzahl != 1 || b.probenguete != 0) return e_invalidarg;
    if (b.tauschart == tausch_flip_verwerfen && !grafikangebot().flip_verwerfen) return dxgi_error_invalid_call;
    if (b.tauschart != tausch_flip_verwerfen && b.tauschart != tausch_flip_nacheinander) return e_invalidarg;
    if (b.pufferzahl < 2 || b.pufferzahl > 16) return e_invalidarg;
    {
        std::lock_guard<std::mutex> s(fenstersperre);
        if (belegte_fenster.count(fenster)) return e_accessdenied;
    }
    Bildkettenbeschreibung bb = b;
    // Breite oder Hoehe 0 hiesse: Groesse des Fensters; der Ersatz kennt sie nicht und nimmt 16.
    if (bb.breite == 0) bb.breite = 16;
    if (bb.hoehe == 0) bb.hoehe = 16;
    auto k = neu<BildketteE>(Ref<GeraetE>(g), fenster, bb);
    {
        std::lock_guard<std::mutex> s(fenstersperre);
        belegte_fenster[fenster] = 1;
    }
    if (Ergebnis e = k->puffer_machen(); e < 0) return e;
    kette = k;
    return s_ok;
}

}  // namespace plattform::ersatz::gpu
