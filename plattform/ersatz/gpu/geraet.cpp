// Das Ersatzgeraet (ID3D11Device auf Vulkan): legt Texturen, Puffer, Ansichten,
// Abtaster, Programme und Abfragen an und prueft ihre Beschreibungen wie Direct3D 11.
#include <cmath>
#include <cstring>

#include "plattform/ersatz/gpu/kern.h"
#include "plattform/ersatz/stoerung.h"

namespace plattform::ersatz::gpu {

namespace {

// Implements the emulated Direct3D 11 device on Vulkan. Each creation method follows the same
// order: it checks the injected fault for its call name first, then takes the shared Kern lock,
// refuses work once the device is marked removed, and validates the description the way Direct3D
// 11 would. Only after that does it build the Vulkan objects. Texture creation records a layout
// change plus a clear or an upload into the kern's command buffer. Views keep a Ref to their
// texture. Depth views create and cache framebuffers lazily, one per colour target they are paired
// with. The small wrapper classes at the top hold only a shared_ptr to the Kern, so every
// interface obtained from one device reads and writes the same state.
class MehrfadenschutzE final : public Mehrfadenschutz {
public:
    explicit MehrfadenschutzE(std::shared_ptr<Kern> k) : kern(std::move(k)) {}
    // Stores the flag in the kern's shared state under the kern lock and does nothing else.
    void schutz_setzen(bool an) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        kern->zustand.mehrfadenschutz = an;
    }
    std::shared_ptr<Kern> kern;
};

class DxgigeraetE final : public Dxgigeraet {
public:
    explicit DxgigeraetE(std::shared_ptr<Kern> k) : kern(std::move(k)) {}
    Ergebnis hoechste_bildlatenz_setzen(std::uint32_t bilder) override {
        // This check runs before the lock, so a value of 17 or more leaves the stored latency
        // untouched; 16 is stored as given.
        if (bilder > 16) return e_invalidarg;
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        kern->zustand.bildlatenz = bilder == 0 ? 3 : bilder;  // 0 heisst: Vorgabe 3
        return s_ok;
    }
    std::shared_ptr<Kern> kern;
};

// Any nonzero bit selects linear filtering, so a caller can pass a masked bit directly without
// shifting it down to 1.
VkFilter filter_aus(std::uint32_t bit) { return bit ? VK_FILTER_LINEAR : VK_FILTER_NEAREST; }

// Direct3D codes 1, 2 and 4 map directly. Code 3, code 5 and anything else become clamp-to-edge.
// abtaster_anlegen has already rejected values outside 1..5.
VkSamplerAddressMode adresse_aus(std::uint32_t d3d) {
    switch (d3d) {
        case 1: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
        case 2: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
        case 4: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
        default: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    }
}

// Prueft, ob der SPIR-V-Code einen Einstieg dieses Namens fuer diese Stufe hat
// (Direct3D prueft den Bytecode beim Anlegen ebenso).
bool einstieg_vorhanden(const Programmcode& code, std::uint32_t modell) {
    const auto& b = code.bytes;
    // The SPIR-V header is five words (20 bytes), and a module must consist of whole 32-bit words.
    if (b.size() < 20 || b.size() % 4 != 0) return false;
    // The bytes are copied into a word vector so they can be read as aligned uint32 values
    // whatever the alignment of the byte buffer.
    std::vector<std::uint32_t> w(b.size() / 4);
    std::memcpy(w.data(), b.data(), b.size());
    // This is the SPIR-V magic number in host byte order; a byte-swapped module fails here and
    // counts as having no entry point.
    if (w[0] != 0x07230203u) return false;
    for (std::size_t i = 5; i < w.size();) {
        // The upper 16 bits of an instruction's first word give its length in words, and the lower
        // 16 bits give its opcode.
        std::uint32_t laenge = w[i] >> 16, op = w[i] & 0xFFFFu;
        // A length of zero would never advance i. An instruction that runs past the end marks the
        // whole module as malformed rather than just skipping it.
        if (laenge == 0 || i + laenge > w.size()) return false;
        // Opcode 15 is OpEntryPoint: word 1 holds the execution model, word 2 the function id, and
        // the name string starts at word 3.
        if (op == 15 && laenge >= 4 && w[i + 1] == modell) {
            const char* name = reinterpret_cast<const char*>(&w[i + 3]);
            std::size_t platz = (laenge - 3) * 4;
            // The name must end with a NUL inside the instruction. For example, "main" plus its
            // NUL needs 2 words, so laenge is at least 5, platz is 8 and strnlen returns 4.
            if (strnlen(name, platz) < platz && code.einstieg == name) return true;
        }
        i += laenge;
    }
    return false;
}

template <class Impl>
Ergebnis programm_anlegen(const std::shared_ptr<Kern>& kern, const Programmcode& code, std::uint32_t modell,
                          Ref<Impl>& aus) {
    // An unknown entry point or a module of the wrong stage is reported as e_invalidarg before any
    // Vulkan object exists.
    if (!einstieg_vorhanden(code, modell)) return e_invalidarg;
    auto p = neu<Impl>(kern);
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.codeSize = code.bytes.size();
    // VkShaderModuleCreateInfo::pCode must be 4-byte aligned, so the code is copied again into a
    // word vector; codeSize stays in bytes.
    std::vector<std::uint32_t> woerter(code.bytes.size() / 4);
    std::memcpy(woerter.data(), code.bytes.data(), code.bytes.size());
    info.pCode = woerter.data();
    // On failure the freshly made object is dropped together with its Ref, and aus stays unset.
    if (vkCreateShaderModule(kern->geraet, &info, nullptr, &p->modul) != VK_SUCCESS) return e_outofmemory;
    p->einstieg = code.einstieg;
    aus = p;
    return s_ok;
}

}  // namespace

// A staging texture owns puffer and speicher, while an image texture owns bild, ansicht and
// speicher. Each handle is checked separately, so both kinds share this destructor, and the view
// is destroyed before its image.
TexturE::~TexturE() {
    if (!kern) return;
    VkDevice g = kern->geraet;
    if (ansicht) vkDestroyImageView(g, ansicht, nullptr);
    if (bild) vkDestroyImage(g, bild, nullptr);
    if (puffer) vkDestroyBuffer(g, puffer, nullptr);
    if (speicher) vkFreeMemory(g, speicher, nullptr);
}

ZielansichtE::~ZielansichtE() {
    if (rahmen) vkDestroyFramebuffer(textur->kern->geraet, rahmen, nullptr);
    // The texture's view count is lowered even when no framebuffer was made, for example when
    // creation failed partway.
    textur->ansichten--;
}

TiefenansichtE::~TiefenansichtE() {
    // This also destroys framebuffers whose colour target no longer exists; they live until the
    // depth view itself ends.
    for (const auto& [ziel, rahmen] : rahmen_) vkDestroyFramebuffer(textur->kern->geraet, rahmen, nullptr);
    textur->ansichten--;
}

// Returns the framebuffer that combines this depth view with the given colour target, creating it
// on first use and caching it by the target's number. Callers must treat VK_NULL_HANDLE as a
// reason to skip the draw.
VkFramebuffer TiefenansichtE::rahmen_mit(ZielansichtE& ziel) {
    auto it = rahmen_.find(ziel.nummer);
    if (it != rahmen_.end()) return it->second;
    Kern& kern = *textur->kern;
    // The attachment order, colour first and depth second, must match the render pass that
    // kern.durchlauf builds from the colour and depth formats in that same order.
    VkImageView anhaenge[2] = {ziel.textur->ansicht, textur->ansicht};
    VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    info.renderPass = kern.durchlauf(ziel.textur->format.vk, textur->format.vk);
    info.attachmentCount = 2;
    info.pAttachments = anhaenge;
    // The size comes from the depth texture; Vulkan requires every attachment to be at least this
    // large.
    info.width = textur->b.breite;
    info.height = textur->b.hoehe;
    info.layers = 1;
    VkFramebuffer rahmen = VK_NULL_HANDLE;
    if (!info.renderPass || stoerung("vkCreateFramebuffer") ||
        vkCreateFramebuffer(kern.geraet, &info, nullptr, &rahmen) != VK_SUCCESS) {
        // Nicht gemerkt: ein gemerkter Fehlschlag liesse jeden weiteren Draw mit diesem Paar still
        // ausfallen (die Kantenglaettung waere fuer immer aus). Der naechste versucht es neu.
        ersatzmeldung("Rahmen aus Ziel und Tiefe nicht anlegbar - die Zeichnung entfaellt");
        return VK_NULL_HANDLE;
    }
    // Der Rahmen eines verschwundenen Ziels wird nie wieder gesucht (Nummern kommen nicht zweimal)
    // und endet mit der Tiefenansicht.
    rahmen_[ziel.nummer] = rahmen;
    return rahmen;
}

AbtasterE::~AbtasterE() {
    if (abtaster) vkDestroySampler(kern->geraet, abtaster, nullptr);
}

AbfrageE::~AbfrageE() {
    if (pool) vkDestroyQueryPool(kern->geraet, pool, nullptr);
}

// Each device handle counts as one user of the kern, and the destructor relies on this count to
// find the last one.
GeraetE::GeraetE(std::shared_ptr<Kern> k) : kern(std::move(k)) { kern->griffe++; }

GeraetE::~GeraetE() {
    std::lock_guard<std::recursive_mutex> s(kern->sperre);
    // Ohne Geraet und Kontext kann nichts mehr aufgezeichnet werden: alles Ausstehende
    // abarbeiten und loslassen, damit Objekte und Kern enden koennen.
    if (--kern->griffe == 0) kern->leerlauf();
}

void GeraetE::unmittelbarer_kontext(Ref<Grafikkontext>& aus) {
    std::lock_guard<std::recursive_mutex> s(kern->sperre);
    // The context is created once, on the first call; every later call hands out the same object.
    if (!kontext_) kontext_ = kontext_anlegen(kern);
    aus = kontext_;
}

Ergebnis GeraetE::entfernungsgrund() {
    // An injected fault takes precedence over the real removal reason and is returned without
    // taking the lock.
    if (Ergebnis e = stoerung("GetDeviceRemovedReason")) return e;
    std::lock_guard<std::recursive_mutex> s(kern->sperre);
    return kern->entfernt;
}

Ergebnis GeraetE::mehrfadenschutz_abfragen(Ref<Mehrfadenschutz>& aus) {
    aus = nullptr;
    if (Ergebnis e = stoerung("QueryInterface(ID3D10Multithread)")) return e;
    if (!grafikangebot().mehrfadenschutz) return e_nointerface;
    // Each successful query returns a new wrapper, but all of them share this device's kern.
    aus = neu<MehrfadenschutzE>(kern);
    return s_ok;
}

Ergebnis GeraetE::dxgigeraet_abfragen(Ref<Dxgigeraet>& aus) {
    aus = nullptr;
    if (Ergebnis e = stoerung("QueryInterface(IDXGIDevice1)")) return e;
    if (!grafikangebot().dxgigeraet1) return e_nointerface;
    aus = neu<DxgigeraetE>(kern);
    return s_ok;
}

Ergebnis GeraetE::textur_anlegen(const Texturbeschreibung& b, const Anfangsdaten* anfang, Ref<Textur>& aus) {
    aus = nullptr;
    // Fault injection is checked only here; textur_machen itself has no injection point.
    if (Ergebnis e = stoerung("CreateTexture2D")) return e;
    return textur_machen(b, anfang, aus);
}

Ergebnis GeraetE::textur_machen(const Texturbeschreibung& b, const Anfangsdaten* anfang, Ref<Textur>& aus) {
    aus = nullptr;
    std::lock_guard<std::recursive_mutex> s(kern->sperre);
    // Once the device is removed, every creation call fails with the same code until the device is
    // gone.
    if (kern->entfernt) return dxgi_error_device_removed;
    Formatangabe f;
    if (!format_finden(b.format, f)) return e_invalidarg;
    // The 16384 limit applies to each side on its own, which also keeps breite * f.bytes far below
    // 32-bit overflow (16384 * 16).
    if (b.breite == 0 || b.hoehe == 0 || b.breite > 16384 || b.hoehe > 16384) return e_invalidarg;
    // Nur was das Programm braucht: eine Mip-Stufe, kein Feld, keine Mehrfachproben.
    if (b.mip_stufen != 1 || b.feldgroesse != 1 || b.probenzahl != 1 || b.probenguete != 0) return e_invalidarg;
    // Any binding bit other than shader source, render target or depth is rejected, including
    // binding bits this device does not otherwise handle.
    if (b.bindung & ~(bindung_shaderquelle | bindung_renderziel | bindung_tiefe)) return e_invalidarg;
    // Tiefe mit Schablone: nur als Tiefenansicht, ohne Anfangsdaten, nie zugleich Quelle
    // oder Farbziel (wie Direct3D 11 fuer dieses Format ohne Typ-Umweg).
    if (f.tiefe != ((b.bindung & bindung_tiefe) != 0)) return e_invalidarg;
    if (f.tiefe && (b.bindung != bindung_tiefe || b.nutzung != nutzung_standard || anfang)) return e_invalidarg;
    if (anfang && !anfang->daten) return e_invalidarg;
    // This is the tightly packed row size; for example, breite 100 in R8G8B8A8 gives 400 bytes.
    const std::uint32_t zeile = b.breite * f.bytes;
    // A caller's pitch may be larger than the row (padding) but never smaller.
    if (anfang && anfang->zeilenabstand < zeile) return e_invalidarg;
    switch (b.nutzung) {
        case nutzung_standard:
            if (b.cpu_zugriff) return e_invalidarg;
            break;
        case nutzung_unveraenderlich:
            // Immutable textures must receive their contents at creation and can never be drawn
            // into.
            if (b.cpu_zugriff || !anfang || (b.bindung & bindung_renderziel)) return e_invalidarg;
            break;
        case nutzung_bereitstellung:
            // Staging textures may not have any binding and must allow the CPU to read, write or
            // both.
            if (b.bindung || !(b.cpu_zugriff & (cpu_lesen | cpu_schreiben))) return e_invalidarg;
            break;
        default: return e_invalidarg;  // dynamische Texturen braucht das Programm nicht
    }

    auto t = neu<TexturE>(kern, b, f);
    // Staging textures get no Vulkan image, only a host-mapped buffer with rows packed at
    // zeilenabstand = zeile. Map can then hand out zeiger directly.
    if (b.nutzung == nutzung_bereitstellung) {
        t->zeilenabstand = zeile;
        void* zeiger = nullptr;
        if (!kern->puffer_anlegen(VkDeviceSize(zeile) * b.hoehe,
                                  VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT, true, t->puffer,
                                  t->speicher, &zeiger))
            return e_outofmemory;
        t->zeiger = static_cast<std::uint8_t*>(zeiger);
        // Rows are copied one at a time because the source pitch may exceed zeile; the padding is
        // dropped.
        if (anfang)
            for (std::uint32_t y = 0; y < b.hoehe; ++y)
                std::memcpy(t->zeiger + std::size_t(y) * zeile,
                            static_cast<const std::uint8_t*>(anfang->daten) + std::size_t(y) * anfang->zeilenabstand,
                            zeile);
        else
            std::memset(t->zeiger, 0, std::size_t(zeile) * b.hoehe);
        aus = t;
        return s_ok;
    }

    // Transfer use is always enabled so the image can be cleared, uploaded and copied later.
    VkImageUsageFlags nutzung = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if (f.tiefe)
        nutzung |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    else
        nutzung |= VK_IMAGE_USAGE_SAMPLED_BIT;
    if (b.bindung & bindung_renderziel) nutzung |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    // On failure t is dropped, and its destructor releases whatever handles were already set.
    if (!kern->bild_anlegen(b.breite, b.hoehe, f.vk, nutzung, t->bild, t->speicher)) return e_outofmemory;
    // A depth view covers both depth and stencil because the only depth format accepted is D24S8.
    const VkImageAspectFlags seiten =
        f.tiefe ? VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
    VkImageViewCreateInfo ansichtinfo{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    ansichtinfo.image = t->bild;
    ansichtinfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    ansichtinfo.format = f.vk;
    ansichtinfo.subresourceRange = {seiten, 0, 1, 0, 1};
    if (vkCreateImageView(kern->geraet, &ansichtinfo, nullptr, &t->ansicht) != VK_SUCCESS) return e_outofmemory;

    // Einmal nach GENERAL; Direct3D-Texturen ohne Anfangsdaten beginnen bei null.
    kern->durchlauf_beenden();
    VkCommandBuffer cb = kern->befehle();
    VkImageMemoryBarrier wechsel{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    wechsel.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    // Starting from UNDEFINED discards the old contents; that is harmless here because the image
    // is cleared or fully uploaded right after.
    wechsel.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    // The image is kept in GENERAL from here on; textur_hochladen and the clears both use that
    // layout.
    wechsel.newLayout = VK_IMAGE_LAYOUT_GENERAL;
    wechsel.srcQueueFamilyIndex = wechsel.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    wechsel.image = t->bild;
    wechsel.subresourceRange = {seiten, 0, 1, 0, 1};
    vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &wechsel);
    if (f.tiefe) {
        VkClearDepthStencilValue null{};
        vkCmdClearDepthStencilImage(cb, t->bild, VK_IMAGE_LAYOUT_GENERAL, &null, 1, &wechsel.subresourceRange);
        // festhalten is given the texture after each command recorded for it.
        kern->festhalten(t.get());
    } else if (anfang) {
        Kasten k;
        k.rechts = b.breite;
        k.unten = b.hoehe;
        // The upload covers the whole texture: the Kasten starts at 0,0 by default and ends at
        // breite, hoehe.
        textur_hochladen(*kern, *t, k, anfang->daten, anfang->zeilenabstand);
    } else {
        VkClearColorValue null{};
        vkCmdClearColorImage(cb, t->bild, VK_IMAGE_LAYOUT_GENERAL, &null, 1, &wechsel.subresourceRange);
        kern->festhalten(t.get());
    }
    kern->schranke();
    aus = t;
    return s_ok;
}

Ergebnis GeraetE::puffer_anlegen(const Pufferbeschreibung& b, const Anfangsdaten* anfang, Ref<Puffer>& aus) {
    aus = nullptr;
    if (Ergebnis e = stoerung("CreateBuffer")) return e;
    std::lock_guard<std::recursive_mutex> s(kern->sperre);
    if (kern->entfernt) return dxgi_error_device_removed;
    // Nur Konstantenpuffer, wie Direct3D sie erlaubt: Vielfache von 16 Bytes bis 64 KiB.
    if (b.bindung != bindung_konstanten || b.groesse == 0 || b.groesse % 16 != 0 || b.groesse > 65536)
        return e_invalidarg;
    // Only standard and immutable usage are accepted; immutable also requires initial data.
    if (b.nutzung != nutzung_standard && b.nutzung != nutzung_unveraenderlich) return e_invalidarg;
    if (b.nutzung == nutzung_unveraenderlich && !anfang) return e_invalidarg;
    if (anfang && !anfang->daten) return e_invalidarg;
    auto p = neu<PufferE>(b);
    // A constant buffer lives only in CPU memory (inhalt), and exactly groesse bytes are taken
    // from the caller's data.
    if (anfang) std::memcpy(p->inhalt.data(), anfang->daten, b.groesse);
    aus = p;
    return s_ok;
}

Ergebnis GeraetE::zielansicht_anlegen(Ressource* r, Ref<Zielansicht>& aus) {
    aus = nullptr;
    if (Ergebnis e = stoerung("CreateRenderTargetView")) return e;
    std::lock_guard<std::recursive_mutex> s(kern->sperre);
    if (kern->entfernt) return dxgi_error_device_removed;
    // A resource that is not a TexturE, or that belongs to another device's kern, is rejected with
    // e_invalidarg.
    auto* t = dynamic_cast<TexturE*>(r);
    if (!t || t->kern != kern || !(t->b.bindung & bindung_renderziel)) return e_invalidarg;
    auto z = neu<ZielansichtE>(Ref<TexturE>(t));
    // The render pass comes from the kern by colour format; a null result is reported as out of
    // memory.
    z->durchlauf = kern->durchlauf(t->format.vk);
    if (!z->durchlauf) return e_outofmemory;
    VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
    info.renderPass = z->durchlauf;
    info.attachmentCount = 1;
    info.pAttachments = &t->ansicht;
    info.width = t->b.breite;
    info.height = t->b.hoehe;
    info.layers = 1;
    if (vkCreateFramebuffer(kern->geraet, &info, nullptr, &z->rahmen) != VK_SUCCESS) return e_outofmemory;
    aus = z;
    return s_ok;
}

Ergebnis GeraetE::quellansicht_anlegen(Ressource* r, Ref<Quellansicht>& aus) {
    aus = nullptr;
    if (Ergebnis e = stoerung("CreateShaderResourceView")) return e;
    std::lock_guard<std::recursive_mutex> s(kern->sperre);
    if (kern->entfernt) return dxgi_error_device_removed;
    auto* t = dynamic_cast<TexturE*>(r);
    if (!t || t->kern != kern || !(t->b.bindung & bindung_shaderquelle)) return e_invalidarg;
    // A shader source view needs no Vulkan object of its own; it holds the texture, and the
    // texture's own image view is used.
    aus = neu<QuellansichtE>(Ref<TexturE>(t));
    return s_ok;
}

Ergebnis GeraetE::tiefenansicht_anlegen(Ressource* r, Ref<Tiefenansicht>& aus) {
    aus = nullptr;
    if (Ergebnis e = stoerung("CreateDepthStencilView")) return e;
    std::lock_guard<std::recursive_mutex> s(kern->sperre);
    if (kern->entfernt) return dxgi_error_device_removed;
    auto* t = dynamic_cast<TexturE*>(r);
    if (!t || t->kern != kern || !(t->b.bindung & bindung_tiefe)) return e_invalidarg;
    // The framebuffers of a depth view are built later in rahmen_mit, once a colour target is
    // known.
    aus = neu<TiefenansichtE>(Ref<TexturE>(t));
    return s_ok;
}

Ergebnis GeraetE::tiefenzustand_anlegen(const Tiefenzustandsbeschreibung& b, Ref<Tiefenzustand>& aus) {
    aus = nullptr;
    if (Ergebnis e = stoerung("CreateDepthStencilState")) return e;
    // Werte ausserhalb der Aufzaehlungen weist Direct3D 11 ebenso ab.
    const auto vergleich_gut = [](std::uint32_t v) { return v >= vergleich_nie && v <= vergleich_immer; };
    // Each of the three stencil operations must lie between schablone_behalten and 8, and the
    // comparison must be a known value.
    const auto seite_gut = [&](const Schablonenschritte& s) {
        for (std::uint32_t schritt : {s.fehlschlag, s.tiefe_fehlschlag, s.bestanden})
            if (schritt < schablone_behalten || schritt > 8) return false;
        return vergleich_gut(s.vergleich);
    };
    if (b.tiefe_schreibmaske > tiefe_schreiben || !vergleich_gut(b.tiefe_vergleich) || !seite_gut(b.vorn) ||
        !seite_gut(b.hinten))
        return e_invalidarg;
    aus = neu<TiefenzustandE>(kern, b);
    return s_ok;
}

Ergebnis GeraetE::abtaster_anlegen(const Abtasterbeschreibung& b, Ref<Abtaster>& aus) {
    aus = nullptr;
    if (Ergebnis e = stoerung("CreateSamplerState")) return e;
    std::lock_guard<std::recursive_mutex> s(kern->sperre);
    if (kern->entfernt) return dxgi_error_device_removed;
    // Vergleichs- und anisotrope Filter braucht das Programm nicht.
    if (b.filter & ~0x15u) return e_invalidarg;
    for (std::uint32_t a : {b.adresse_u, b.adresse_v, b.adresse_w})
        if (a < 1 || a > 5) return e_invalidarg;
    // NaN bounds are rejected; equal bounds are accepted and pin sampling to a single level.
    if (std::isnan(b.kleinste_stufe) || std::isnan(b.groesste_stufe) || b.groesste_stufe < b.kleinste_stufe)
        return e_invalidarg;
    VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    info.minFilter = filter_aus((b.filter >> 4) & 1);
    info.magFilter = filter_aus((b.filter >> 2) & 1);
    info.mipmapMode = (b.filter & 1) ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = adresse_aus(b.adresse_u);
    info.addressModeV = adresse_aus(b.adresse_v);
    info.addressModeW = adresse_aus(b.adresse_w);
    float grenze = kern->eigenschaften.limits.maxSamplerLodBias;
    // The bias is clamped to the device limit; with a limit of 15, a bias of 20 becomes 15 and -20
    // becomes -15.
    info.mipLodBias = b.mip_verschiebung > grenze ? grenze : (b.mip_verschiebung < -grenze ? -grenze : b.mip_verschiebung);
    info.minLod = b.kleinste_stufe;
    info.maxLod = b.groesste_stufe;
    // Vulkan kennt nur feste Randfarben: die naechstliegende.
    bool deckend = b.randfarbe[3] > 0.5f;
    bool weiss = b.randfarbe[0] > 0.5f && b.randfarbe[1] > 0.5f && b.randfarbe[2] > 0.5f;
    info.borderColor = !deckend ? VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK
                                : (weiss ? VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE : VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK);
    auto a = neu<AbtasterE>(kern);
    if (vkCreateSampler(kern->geraet, &info, nullptr, &a->abtaster) != VK_SUCCESS) return e_outofmemory;
    aus = a;
    return s_ok;
}

Ergebnis GeraetE::vertexprogramm_anlegen(const Programmcode& code, Ref<Vertexprogramm>& aus) {
    aus = nullptr;
    if (Ergebnis e = stoerung("CreateVertexShader")) return e;
    std::lock_guard<std::recursive_mutex> s(kern->sperre);
    if (kern->entfernt) return dxgi_error_device_removed;
    Ref<VertexprogrammE> p;
    Ergebnis e = programm_anlegen(kern, code, 0 /* Vertex */, p);
    aus = p;
    return e;
}

Ergebnis GeraetE::pixelprogramm_anlegen(const Programmcode& code, Ref<Pixelprogramm>& aus) {
    aus = nullptr;
    if (Ergebnis e = stoerung("CreatePixelShader")) return e;
    std::lock_guard<std::recursive_mutex> s(kern->sperre);
    if (kern->entfernt) return dxgi_error_device_removed;
    Ref<PixelprogrammE> p;
    Ergebnis e = programm_anlegen(kern, code, 4 /* Fragment */, p);
    aus = p;
    return e;
}

Ergebnis GeraetE::abfrage_anlegen(std::uint32_t art, Ref<Abfrage>& aus) {
    aus = nullptr;
    if (Ergebnis e = stoerung("CreateQuery")) return e;
    std::lock_guard<std::recursive_mutex> s(kern->sperre);
    if (kern->entfernt) return dxgi_error_device_removed;
    if (art != abfrage_zeitstempel && art != abfrage_zeitstempel_unterbrechung) return e_invalidarg;
    auto a = neu<AbfrageE>(kern, art);
    // Only a plain timestamp query gets a pool of one entry; the disjoint query keeps pool null,
    // and the destructor skips it.
    if (art == abfrage_zeitstempel) {
        VkQueryPoolCreateInfo info{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
        info.queryType = VK_QUERY_TYPE_TIMESTAMP;
        info.queryCount = 1;
        if (vkCreateQueryPool(kern->geraet, &info, nullptr, &a->pool) != VK_SUCCESS) return e_outofmemory;
    }
    aus = a;
    return s_ok;
}

// Packs the rectangle k from daten into a staging slice row by row, then records a copy into the
// colour aspect of an image that must already be in GENERAL. For example, links 10, rechts 30,
// oben 0, unten 4 in RGBA8 gives zeile 80 and a slice of 320 bytes.
void textur_hochladen(Kern& kern, TexturE& t, const Kasten& k, const void* daten, std::uint32_t zeilenabstand) {
    const std::uint32_t breite = k.rechts - k.links, hoehe = k.unten - k.oben;
    const std::uint32_t zeile = breite * t.format.bytes;
    Scheibe s = kern.scheibe(VkDeviceSize(zeile) * hoehe);
    // If no slice is available, the upload is silently skipped and nothing is recorded.
    if (!s.zeiger) return;
    for (std::uint32_t y = 0; y < hoehe; ++y)
        std::memcpy(s.zeiger + std::size_t(y) * zeile,
                    static_cast<const std::uint8_t*>(daten) + std::size_t(y) * zeilenabstand, zeile);
    // The copy command may not be recorded inside an open render pass.
    kern.durchlauf_beenden();
    kern.schranke();
    VkBufferImageCopy bereich{};
    bereich.bufferOffset = s.versatz;
    // Only the colour aspect is written, so this path fits colour textures; textur_machen clears
    // depth textures instead of uploading to them.
    bereich.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    bereich.imageOffset = {std::int32_t(k.links), std::int32_t(k.oben), 0};
    bereich.imageExtent = {breite, hoehe, 1};
    vkCmdCopyBufferToImage(kern.befehle(), s.puffer, t.bild, VK_IMAGE_LAYOUT_GENERAL, 1, &bereich);
    kern.festhalten(&t);
}

}  // namespace plattform::ersatz::gpu
