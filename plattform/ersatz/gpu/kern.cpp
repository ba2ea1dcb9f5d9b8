// Kern eines Ersatzgeraets: Vulkan-Geraet, Befehlsstapel mit Zaeunen, Ringspeicher,
// Durchlaeufe und Pipelines.
#include "plattform/ersatz/gpu/kern.h"

#include <cstring>

namespace plattform::ersatz::gpu {

namespace {
// Smallest size of a newly allocated ring block (1 MiB). A request larger than this gets a block
// of exactly its own size (see scheibe).
constexpr VkDeviceSize blockgroesse = 1u << 20;
}

// One process-wide atomic counter, shared by every Kern and every caller, so numbers stay unique
// across threads. It starts at 1, so 0 never appears as a real number; the pipeline key uses 0 to
// mean the default depth state.
std::uint64_t neue_nummer() {
    static std::atomic<std::uint64_t> zaehler{1};
    return zaehler.fetch_add(1);
}

// The constructor is private, so this is the only way to get a Kern. On failure the half-built
// object is released right here. The destructor then frees whatever einrichten had created,
// because it checks each handle first.
std::shared_ptr<Kern> Kern::anlegen(VkPhysicalDevice karte, Ergebnis& ergebnis) {
    std::shared_ptr<Kern> kern(new Kern);
    if (!kern->einrichten(karte, ergebnis)) return nullptr;
    return kern;
}

// The result code depends on how far setup gets. Any early return before the device exists reports
// unsupported, a failure after vkCreateDevice reports e_fail, and only full success sets s_ok.
bool Kern::einrichten(VkPhysicalDevice k, Ergebnis& ergebnis) {
    ergebnis = dxgi_error_unsupported;
    karte = k;
    vkGetPhysicalDeviceProperties(karte, &eigenschaften);
    vkGetPhysicalDeviceMemoryProperties(karte, &speicherarten);
    if (eigenschaften.apiVersion < VK_API_VERSION_1_1) return false;

    std::uint32_t anzahl = 0;
    // Standard two-call enumeration: first ask for the count, then fill a vector of that size.
    vkEnumerateDeviceExtensionProperties(karte, nullptr, &anzahl, nullptr);
    std::vector<VkExtensionProperties> erweiterungen(anzahl);
    vkEnumerateDeviceExtensionProperties(karte, nullptr, &anzahl, erweiterungen.data());
    bool schieben = false;
    for (const auto& e : erweiterungen)
        if (std::strcmp(e.extensionName, VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME) == 0) schieben = true;
    // The extension is mandatory because the descriptor set layout below is created with the
    // push-descriptor flag.
    if (!schieben) return false;

    vkGetPhysicalDeviceQueueFamilyProperties(karte, &anzahl, nullptr);
    std::vector<VkQueueFamilyProperties> familien(anzahl);
    vkGetPhysicalDeviceQueueFamilyProperties(karte, &anzahl, familien.data());
    // UINT32_MAX marks "no family found". The first family that supports graphics and has
    // timestampValidBits > 0 (can write timestamps) is chosen.
    familie = UINT32_MAX;
    for (std::uint32_t i = 0; i < anzahl; ++i)
        if ((familien[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) && familien[i].timestampValidBits > 0) {
            familie = i;
            break;
        }
    if (familie == UINT32_MAX) return false;

    float vorrang = 1.0f;
    VkDeviceQueueCreateInfo schlangeninfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    schlangeninfo.queueFamilyIndex = familie;
    schlangeninfo.queueCount = 1;
    schlangeninfo.pQueuePriorities = &vorrang;
    const char* erweiterung = VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME;
    VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &schlangeninfo;
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = &erweiterung;
    if (vkCreateDevice(karte, &info, nullptr, &geraet) != VK_SUCCESS) {
        ergebnis = e_fail;
        return false;
    }
    // From here on, every early return reports e_fail instead of unsupported.
    ergebnis = e_fail;
    vkGetDeviceQueue(geraet, familie, 0, &schlange);
    // Extension commands are not exported by the loader, so the push-descriptor entry point must
    // be fetched from the device.
    descriptoren_schieben =
        reinterpret_cast<PFN_vkCmdPushDescriptorSetKHR>(vkGetDeviceProcAddr(geraet, "vkCmdPushDescriptorSetKHR"));
    if (!descriptoren_schieben) return false;

    VkCommandPoolCreateInfo poolinfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    // The reset bit is needed because stapel_beginnen resets individual command buffers with
    // vkResetCommandBuffer when it reuses a stack.
    poolinfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolinfo.queueFamilyIndex = familie;
    if (vkCreateCommandPool(geraet, &poolinfo, nullptr, &pool_) != VK_SUCCESS) return false;

    // Plaetze wie die Register der HLSL-Programme: b0/b1 -> 0/1, t0..t3 -> 10..13, s0/s1 -> 20/21.
    VkDescriptorSetLayoutBinding bindungen[8]{};
    for (int i = 0; i < 8; ++i) {
        auto& b = bindungen[i];
        b.descriptorCount = 1;
        // Only the fragment stage sees these bindings; vertex programs get no buffers, images or
        // samplers.
        b.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
        if (i < 2) {
            b.binding = i;
            b.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        } else if (i < 6) {
            b.binding = 10 + (i - 2);
            b.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
        } else {
            b.binding = 20 + (i - 6);
            b.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLER;
        }
    }
    VkDescriptorSetLayoutCreateInfo satzinfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    // With the push flag no descriptor pool or descriptor sets are needed. Draws write their
    // bindings straight into the command buffer through descriptoren_schieben.
    satzinfo.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_PUSH_DESCRIPTOR_BIT_KHR;
    satzinfo.bindingCount = 8;
    satzinfo.pBindings = bindungen;
    if (vkCreateDescriptorSetLayout(geraet, &satzinfo, nullptr, &satzlayout) != VK_SUCCESS) return false;
    VkPipelineLayoutCreateInfo layoutinfo{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    layoutinfo.setLayoutCount = 1;
    layoutinfo.pSetLayouts = &satzlayout;
    // The layout has the single push set and no push constants.
    if (vkCreatePipelineLayout(geraet, &layoutinfo, nullptr, &pipelinelayout) != VK_SUCCESS) return false;

    // Platzhalter: ein schwarzes, durchsichtiges Bild, ein Nullpuffer, ein Punktabtaster.
    if (!bild_anlegen(1, 1, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                      leer_bild, leer_bildspeicher))
        return false;
    VkImageViewCreateInfo ansichtinfo{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    ansichtinfo.image = leer_bild;
    ansichtinfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
    ansichtinfo.format = VK_FORMAT_R8G8B8A8_UNORM;
    ansichtinfo.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    if (vkCreateImageView(geraet, &ansichtinfo, nullptr, &leer_ansicht) != VK_SUCCESS) return false;
    // With cpu=true the memory is host-coherent and mapped. The zeros written once below are
    // therefore visible to the GPU without a flush.
    void* nullen = nullptr;
    if (!puffer_anlegen(leer_puffergroesse, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, true, leer_puffer, leer_pufferspeicher,
                        &nullen))
        return false;
    std::memset(nullen, 0, leer_puffergroesse);
    VkSamplerCreateInfo abtasterinfo{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    abtasterinfo.magFilter = abtasterinfo.minFilter = VK_FILTER_NEAREST;
    abtasterinfo.addressModeU = abtasterinfo.addressModeV = abtasterinfo.addressModeW =
        VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    if (vkCreateSampler(geraet, &abtasterinfo, nullptr, &leer_abtaster) != VK_SUCCESS) return false;

    // befehle() opens a stack. The layout change and the clear are recorded into it but not
    // submitted here; they go out with the next abschicken. The image moves from UNDEFINED to
    // GENERAL, the only layout used afterwards. srcAccessMask stays 0 because no earlier access
    // needs ordering.
    VkCommandBuffer b = befehle();
    VkImageMemoryBarrier wechsel{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    wechsel.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    wechsel.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    wechsel.newLayout = VK_IMAGE_LAYOUT_GENERAL;
    wechsel.srcQueueFamilyIndex = wechsel.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    wechsel.image = leer_bild;
    wechsel.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(b, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &wechsel);
    VkClearColorValue schwarz{};
    // A zero-initialised VkClearColorValue sets all four channels to 0, so sampling the
    // placeholder returns (0,0,0,0).
    vkCmdClearColorImage(b, leer_bild, VK_IMAGE_LAYOUT_GENERAL, &schwarz, 1, &wechsel.subresourceRange);
    // Makes the clear visible to any later command that samples the placeholder.
    schranke();
    ergebnis = s_ok;
    return true;
}

// Without a device nothing else was created. After vkDeviceWaitIdle no fence is pending, so the
// open stack (ended but never submitted) and every in-flight stack can be torn down like free
// ones. Each block is collected into freie_bloecke_ first and destroyed exactly once.
Kern::~Kern() {
    if (!geraet) return;
    vkDeviceWaitIdle(geraet);
    if (offen_) {
        vkEndCommandBuffer(offen_->puffer);
        unterwegs_.push_back(offen_);
        offen_ = nullptr;
    }
    for (Stapel* s : unterwegs_) frei_.push_back(s);
    for (Stapel* s : frei_) {
        s->festgehalten.clear();
        for (Block* b : s->bloecke) freie_bloecke_.push_back(b);
        // Command buffers are not freed one by one; destroying pool_ below frees them all.
        if (s->zaun) vkDestroyFence(geraet, s->zaun, nullptr);
        delete s;
    }
    // The active block is not in any stack's list, so it must be added here or it would leak.
    if (aktiver_block_) freie_bloecke_.push_back(aktiver_block_);
    for (Block* b : freie_bloecke_) {
        vkDestroyBuffer(geraet, b->puffer, nullptr);
        vkFreeMemory(geraet, b->speicher, nullptr);
        delete b;
    }
    // Failed creations are cached as VK_NULL_HANDLE; destroying a null pipeline is allowed in
    // Vulkan.
    for (auto& [schluessel, p] : pipelines_) vkDestroyPipeline(geraet, p, nullptr);
    for (auto& [format, d] : durchlaeufe_) vkDestroyRenderPass(geraet, d, nullptr);
    if (leer_abtaster) vkDestroySampler(geraet, leer_abtaster, nullptr);
    if (leer_ansicht) vkDestroyImageView(geraet, leer_ansicht, nullptr);
    if (leer_bild) vkDestroyImage(geraet, leer_bild, nullptr);
    if (leer_bildspeicher) vkFreeMemory(geraet, leer_bildspeicher, nullptr);
    if (leer_puffer) vkDestroyBuffer(geraet, leer_puffer, nullptr);
    if (leer_pufferspeicher) vkFreeMemory(geraet, leer_pufferspeicher, nullptr);
    if (pipelinelayout) vkDestroyPipelineLayout(geraet, pipelinelayout, nullptr);
    if (satzlayout) vkDestroyDescriptorSetLayout(geraet, satzlayout, nullptr);
    if (pool_) vkDestroyCommandPool(geraet, pool_, nullptr);
    vkDestroyDevice(geraet, nullptr);
}

// Returns the first allowed type that has all of noetig and all of gern. Otherwise it returns the
// first allowed type with noetig, or UINT32_MAX if none qualifies. Example: erlaubt=0b0110 where
// type 1 has only noetig and type 2 has both, so the result is 2; if type 2 also lacked gern, the
// result would be 1.
std::uint32_t Kern::speicherart(std::uint32_t erlaubt, VkMemoryPropertyFlags noetig,
                                VkMemoryPropertyFlags gern) const {
    std::uint32_t beste = UINT32_MAX;
    for (std::uint32_t i = 0; i < speicherarten.memoryTypeCount; ++i) {
        if (!(erlaubt & (1u << i))) continue;
        VkMemoryPropertyFlags f = speicherarten.memoryTypes[i].propertyFlags;
        if ((f & noetig) != noetig) continue;
        if ((f & gern) == gern) return i;
        if (beste == UINT32_MAX) beste = i;
    }
    return beste;
}

// cpu=true requires host-visible and coherent memory, so CPU writes need no flush; otherwise
// device-local memory is required. Passing noetig as gern too makes the preference add nothing. On
// failure the handles are reset to VK_NULL_HANDLE. The mapping is made only when cpu is set and
// zeiger is non-null, and it covers the whole allocation.
bool Kern::puffer_anlegen(VkDeviceSize groesse, VkBufferUsageFlags nutzung, bool cpu, VkBuffer& puffer,
                          VkDeviceMemory& speicher, void** zeiger) {
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    info.size = groesse;
    info.usage = nutzung;
    if (vkCreateBuffer(geraet, &info, nullptr, &puffer) != VK_SUCCESS) return false;
    VkMemoryRequirements bedarf;
    vkGetBufferMemoryRequirements(geraet, puffer, &bedarf);
    VkMemoryPropertyFlags noetig = cpu ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT
                                       : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    std::uint32_t art = speicherart(bedarf.memoryTypeBits, noetig, noetig);
    VkMemoryAllocateInfo zuteilung{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    zuteilung.allocationSize = bedarf.size;
    zuteilung.memoryTypeIndex = art;
    if (art == UINT32_MAX || vkAllocateMemory(geraet, &zuteilung, nullptr, &speicher) != VK_SUCCESS) {
        vkDestroyBuffer(geraet, puffer, nullptr);
        puffer = VK_NULL_HANDLE;
        return false;
    }
    vkBindBufferMemory(geraet, puffer, speicher, 0);
    if (cpu && zeiger && vkMapMemory(geraet, speicher, 0, VK_WHOLE_SIZE, 0, zeiger) != VK_SUCCESS) {
        vkDestroyBuffer(geraet, puffer, nullptr);
        vkFreeMemory(geraet, speicher, nullptr);
        puffer = VK_NULL_HANDLE;
        speicher = VK_NULL_HANDLE;
        return false;
    }
    return true;
}

// Always a 2D image with one mip level, one layer, one sample and optimal tiling. It starts in
// UNDEFINED, so the caller must record a transition (as einrichten does). No memory property is
// required, but device-local is preferred.
bool Kern::bild_anlegen(std::uint32_t breite, std::uint32_t hoehe, VkFormat format, VkImageUsageFlags nutzung,
                        VkImage& bild, VkDeviceMemory& speicher) {
    VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = {breite, hoehe, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = nutzung;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (vkCreateImage(geraet, &info, nullptr, &bild) != VK_SUCCESS) return false;
    VkMemoryRequirements bedarf;
    vkGetImageMemoryRequirements(geraet, bild, &bedarf);
    std::uint32_t art = speicherart(bedarf.memoryTypeBits, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    VkMemoryAllocateInfo zuteilung{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    zuteilung.allocationSize = bedarf.size;
    zuteilung.memoryTypeIndex = art;
    if (art == UINT32_MAX || vkAllocateMemory(geraet, &zuteilung, nullptr, &speicher) != VK_SUCCESS) {
        vkDestroyImage(geraet, bild, nullptr);
        bild = VK_NULL_HANDLE;
        return false;
    }
    vkBindImageMemory(geraet, bild, speicher, 0);
    return true;
}

// aufraeumen runs first so stacks that finished meanwhile land in frei_ and can be reused. A
// reused fence is still signaled from its last submit and must be reset; a new fence is created
// unsignaled. Numbers rise by one per stack from 1, so fertig_bis_ = 0 means nothing has finished
// yet.
void Kern::stapel_beginnen() {
    aufraeumen();
    Stapel* s = nullptr;
    if (!frei_.empty()) {
        s = frei_.back();
        frei_.pop_back();
        vkResetCommandBuffer(s->puffer, 0);
        vkResetFences(geraet, 1, &s->zaun);
    } else {
        s = new Stapel;
        VkCommandBufferAllocateInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        info.commandPool = pool_;
        info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        info.commandBufferCount = 1;
        vkAllocateCommandBuffers(geraet, &info, &s->puffer);
        VkFenceCreateInfo zauninfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
        vkCreateFence(geraet, &zauninfo, nullptr, &s->zaun);
    }
    s->nummer = naechste_nummer_++;
    VkCommandBufferBeginInfo beginn{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    beginn.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(s->puffer, &beginn);
    offen_ = s;
    // A fresh command buffer has no render pass or pipeline bound, so the cached binding state
    // must be cleared.
    offenes_ziel = nullptr;
    gebundene_pipeline = VK_NULL_HANDLE;
}

VkCommandBuffer Kern::befehle() {
    if (!offen_) stapel_beginnen();
    return offen_->puffer;
}

// Callers keep this number to ask fertig or warten about the work they just recorded.
std::uint64_t Kern::offene_nummer() {
    befehle();
    return offen_->nummer;
}

// The reference is released only when aufraeumen collects this stack, so the object outlives the
// GPU's use of it. A null objekt is ignored, but a stack is still opened.
void Kern::festhalten(Objekt* objekt) {
    befehle();
    if (objekt) offen_->festgehalten.push_back(Ref<Objekt>(objekt));
}

// Bump allocation from the active block, aligned to at least 16 and to
// minUniformBufferOffsetAlignment. Example with alignment 256: belegt 100 rounds to versatz 256,
// and a 64-byte request leaves belegt at 320. If allocation fails, an empty Scheibe (null puffer
// and zeiger) comes back and no block is active.
Scheibe Kern::scheibe(VkDeviceSize groesse) {
    befehle();
    VkDeviceSize ausrichtung = eigenschaften.limits.minUniformBufferOffsetAlignment;
    if (ausrichtung < 16) ausrichtung = 16;
    auto passt = [&](Block* b) { return b && (b->belegt + ausrichtung - 1) / ausrichtung * ausrichtung + groesse <= b->groesse; };
    if (!passt(aktiver_block_)) {
        // offen_ is non-null because befehle() ran above. The full block rides with the open stack
        // and only returns to the free list once that stack's fence has signaled.
        if (aktiver_block_) offen_->bloecke.push_back(aktiver_block_);
        aktiver_block_ = nullptr;
        // The first free block that is big enough is taken. Its old contents are no longer read by
        // the GPU, so belegt can restart at 0.
        for (std::size_t i = 0; i < freie_bloecke_.size(); ++i)
            if (freie_bloecke_[i]->groesse >= groesse) {
                aktiver_block_ = freie_bloecke_[i];
                freie_bloecke_.erase(freie_bloecke_.begin() + static_cast<std::ptrdiff_t>(i));
                aktiver_block_->belegt = 0;
                break;
            }
        if (!aktiver_block_) {
            auto* b = new Block;
            b->groesse = groesse > blockgroesse ? groesse : blockgroesse;
            void* zeiger = nullptr;
            if (!puffer_anlegen(b->groesse,
                                VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true,
                                b->puffer, b->speicher, &zeiger)) {
                delete b;
                return {};
            }
            b->zeiger = static_cast<std::uint8_t*>(zeiger);
            aktiver_block_ = b;
        }
    }
    Block* b = aktiver_block_;
    VkDeviceSize versatz = (b->belegt + ausrichtung - 1) / ausrichtung * ausrichtung;
    b->belegt = versatz + groesse;
    // zeiger points into coherent mapped memory; data written there before abschicken is seen by
    // the GPU.
    return {b->puffer, versatz, b->zeiger + versatz};
}

// A coarse barrier: every earlier write in any stage is ordered before every later read or write.
void Kern::schranke() {
    VkMemoryBarrier s{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
    s.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    s.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    vkCmdPipelineBarrier(befehle(), VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1, &s,
                         0, nullptr, 0, nullptr);
}

// offenes_ziel doubles as the "render pass open" flag. The pipeline binding is forgotten so the
// next draw binds its pipeline again.
void Kern::durchlauf_beenden() {
    if (offen_ && offenes_ziel) {
        vkCmdEndRenderPass(offen_->puffer);
        offenes_ziel = nullptr;
        offene_tiefe = nullptr;
        gebundene_pipeline = VK_NULL_HANDLE;
    }
}

// With no open stack there is nothing to do, and the last submitted number is returned. The
// host-read barrier makes GPU writes visible to CPU reads that happen after the fence signals.
std::uint64_t Kern::abschicken() {
    if (!offen_) return abgeschickt_bis_;
    durchlauf_beenden();
    VkMemoryBarrier s{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
    s.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    s.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    vkCmdPipelineBarrier(offen_->puffer, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1, &s, 0,
                         nullptr, 0, nullptr);
    vkEndCommandBuffer(offen_->puffer);
    // The active block goes with this stack so no later scheibe overwrites data the GPU has not
    // consumed yet.
    if (aktiver_block_) {
        offen_->bloecke.push_back(aktiver_block_);
        aktiver_block_ = nullptr;
    }
    VkSubmitInfo info{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    info.commandBufferCount = 1;
    info.pCommandBuffers = &offen_->puffer;
    VkResult r = vkQueueSubmit(schlange, 1, &info, offen_->zaun);
    // Counts every submit attempt, failed ones included.
    ++zustand.abschickungen;
    if (r != VK_SUCCESS) {
        // Only the first removal reason is kept.
        if (entfernt == s_ok) entfernt = r == VK_ERROR_DEVICE_LOST ? dxgi_error_device_hung : dxgi_error_device_removed;
        // Ohne Abschicken gibt es keinen Zaun: der Stapel gilt als erledigt.
        VkFenceCreateInfo zauninfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
        zauninfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
        vkDestroyFence(geraet, offen_->zaun, nullptr);
        vkCreateFence(geraet, &zauninfo, nullptr, &offen_->zaun);
    }
    // Set even after a failed submit, so warten and fertig treat the stack like any other; its
    // replaced fence is already signaled.
    abgeschickt_bis_ = offen_->nummer;
    unterwegs_.push_back(offen_);
    offen_ = nullptr;
    offenes_ziel = nullptr;
    offene_tiefe = nullptr;
    return abgeschickt_bis_;
}

// Stacks are checked in submission order, and the loop stops at the first unfinished one.
// fertig_bis_ therefore only grows, and every stack up to it is done. A fence error other than
// VK_NOT_READY counts the device as hung, and the stack is still collected.
void Kern::aufraeumen() {
    while (!unterwegs_.empty()) {
        Stapel* s = unterwegs_.front();
        VkResult r = vkGetFenceStatus(geraet, s->zaun);
        if (r == VK_NOT_READY) break;
        if (r != VK_SUCCESS && entfernt == s_ok) entfernt = dxgi_error_device_hung;
        unterwegs_.pop_front();
        fertig_bis_ = s->nummer;
        for (Block* b : s->bloecke) freie_bloecke_.push_back(b);
        s->bloecke.clear();
        // Dropping references can run destructors that call back into this Kern (for example
        // programm_vergessen). The stack is first put into a consistent state in frei_.
        auto weg = std::move(s->festgehalten);
        s->festgehalten.clear();
        frei_.push_back(s);
        weg.clear();  // kann Objekte zerstoeren; der Stapel ist schon eingeordnet
    }
}

// Fast path without any fence query when the number is already known to be done.
bool Kern::fertig(std::uint64_t nummer) {
    if (nummer <= fertig_bis_) return true;
    aufraeumen();
    return nummer <= fertig_bis_;
}

// Waiting on the open stack, or on a later number, would never end, so it is submitted first. The
// loop also ends when nothing is in flight, for example for a number that was never handed out.
void Kern::warten(std::uint64_t nummer) {
    if (offen_ && nummer >= offen_->nummer) abschicken();
    while (fertig_bis_ < nummer && !unterwegs_.empty()) {
        VkResult r = vkWaitForFences(geraet, 1, &unterwegs_.front()->zaun, VK_TRUE, UINT64_MAX);
        if (r != VK_SUCCESS) {
            // The removal reason is set at most once; after the device is idled, aufraeumen
            // collects the front stack.
            if (entfernt == s_ok) entfernt = dxgi_error_device_hung;
            // Nichts mehr zu erwarten: alles als erledigt einsammeln.
            vkDeviceWaitIdle(geraet);
        }
        aufraeumen();
    }
}

// abgeschickt_bis_ is the newest submitted number, so this waits for all work and releases
// everything that was held.
void Kern::leerlauf() {
    abschicken();
    warten(abgeschickt_bis_);
}

// Cached per (color format, depth format) pair, with UNDEFINED as its own depth key. Load/store
// and GENERAL as both initial and final layout keep contents across passes without layout
// transitions. A failed creation is not cached, so the next call tries again.
VkRenderPass Kern::durchlauf(VkFormat format, VkFormat tiefe) {
    const auto schluessel = std::make_pair(format, tiefe);
    auto it = durchlaeufe_.find(schluessel);
    if (it != durchlaeufe_.end()) return it->second;
    VkAttachmentDescription anhaenge[2]{};
    for (auto& anhang : anhaenge) {
        anhang.samples = VK_SAMPLE_COUNT_1_BIT;
        anhang.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        anhang.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        anhang.initialLayout = VK_IMAGE_LAYOUT_GENERAL;
        anhang.finalLayout = VK_IMAGE_LAYOUT_GENERAL;
    }
    anhaenge[0].format = format;
    // The color attachment has no stencil aspect, so its stencil operations do not matter.
    anhaenge[0].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    anhaenge[0].stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    anhaenge[1].format = tiefe;
    anhaenge[1].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    anhaenge[1].stencilStoreOp = VK_ATTACHMENT_STORE_OP_STORE;
    const bool mit_tiefe = tiefe != VK_FORMAT_UNDEFINED;
    VkAttachmentReference bezug{0, VK_IMAGE_LAYOUT_GENERAL};
    VkAttachmentReference tiefenbezug{1, VK_IMAGE_LAYOUT_GENERAL};
    VkSubpassDescription teil{};
    teil.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    teil.colorAttachmentCount = 1;
    teil.pColorAttachments = &bezug;
    teil.pDepthStencilAttachment = mit_tiefe ? &tiefenbezug : nullptr;
    VkRenderPassCreateInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    // Without depth only the first attachment description is used.
    info.attachmentCount = mit_tiefe ? 2 : 1;
    info.pAttachments = anhaenge;
    info.subpassCount = 1;
    info.pSubpasses = &teil;
    VkRenderPass d = VK_NULL_HANDLE;
    if (vkCreateRenderPass(geraet, &info, nullptr, &d) != VK_SUCCESS) return VK_NULL_HANDLE;
    durchlaeufe_[schluessel] = d;
    return d;
}

// Erases every pipeline whose key names nummer as vertex program, pixel program or depth state.
// Programs and depth states draw from the same counter, so one number cannot stand for both.
// Failed null entries are erased too.
void Kern::programm_vergessen(std::uint64_t nummer) {
    for (auto it = pipelines_.begin(); it != pipelines_.end();) {
        if (std::get<0>(it->first) == nummer || std::get<1>(it->first) == nummer || std::get<4>(it->first) == nummer) {
            // Keeps a draw from skipping the bind because it compares against a handle that is
            // about to be destroyed.
            if (it->second == gebundene_pipeline) gebundene_pipeline = VK_NULL_HANDLE;
            if (it->second) vkDestroyPipeline(geraet, it->second, nullptr);
            it = pipelines_.erase(it);
        } else {
            ++it;
        }
    }
}

// Without depth the state is dropped, so all depth states share one key with 0. A cache hit may
// return VK_NULL_HANDLE from an earlier failure. A render-pass failure returns null without
// caching anything.
VkPipeline Kern::pipeline(std::uint64_t vs, VkShaderModule vs_modul, const std::string& vs_einstieg, std::uint64_t ps,
                          VkShaderModule ps_modul, const std::string& ps_einstieg, VkFormat format,
                          VkFormat tiefenformat, const TiefenzustandE* zustand) {
    const bool mit_tiefe = tiefenformat != VK_FORMAT_UNDEFINED;
    if (!mit_tiefe) zustand = nullptr;
    auto schluessel = std::make_tuple(vs, ps, format, tiefenformat, zustand ? zustand->nummer : 0);
    auto it = pipelines_.find(schluessel);
    if (it != pipelines_.end()) return it->second;
    VkRenderPass d = durchlauf(format, tiefenformat);
    if (!d) return VK_NULL_HANDLE;

    VkPipelineShaderStageCreateInfo stufen[2]{};
    stufen[0].sType = stufen[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stufen[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stufen[0].module = vs_modul;
    stufen[0].pName = vs_einstieg.c_str();
    stufen[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stufen[1].module = ps_modul;
    stufen[1].pName = ps_einstieg.c_str();
    // No bindings or attributes: vertex programs get no vertex buffers and only see built-in
    // inputs.
    VkPipelineVertexInputStateCreateInfo eingabe{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    VkPipelineInputAssemblyStateCreateInfo montage{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    montage.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkPipelineViewportStateCreateInfo sicht{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    // One viewport and one scissor; their values are set per draw through dynamic state.
    sicht.viewportCount = 1;
    sicht.scissorCount = 1;
    // Wie der Vorgabezustand von Direct3D 11: Rueckseiten weg, im Uhrzeigersinn vorn
    // (mit der negativen Sichtbereichshoehe sind die Bildschirmrichtungen dieselben).
    VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = VK_CULL_MODE_BACK_BIT;
    raster.frontFace = VK_FRONT_FACE_CLOCKWISE;
    raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo proben{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    proben.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    // Zero-initialised, so blending is off and all four channels are written.
    VkPipelineColorBlendAttachmentState mischung{};
    mischung.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                              VK_COLOR_COMPONENT_A_BIT;
    VkPipelineColorBlendStateCreateInfo mischen{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    mischen.attachmentCount = 1;
    mischen.pAttachments = &mischung;
    // Tiefe und Schablone wie Direct3D 11: Werte der Windows-Aufzaehlungen minus 1 sind
    // die von Vulkan; der Bezugswert kommt je Draw.
    const Tiefenzustandsbeschreibung vorgabe;
    const Tiefenzustandsbeschreibung& t = zustand ? zustand->b : vorgabe;
    const auto seite = [&t](const Schablonenschritte& s) {
        VkStencilOpState v{};
        // Example: a comparison value of 2 (less in Direct3D 11) becomes 1, VK_COMPARE_OP_LESS,
        // and a stencil operation of 1 (keep) becomes 0, VK_STENCIL_OP_KEEP.
        v.failOp = static_cast<VkStencilOp>(s.fehlschlag - 1);
        v.depthFailOp = static_cast<VkStencilOp>(s.tiefe_fehlschlag - 1);
        v.passOp = static_cast<VkStencilOp>(s.bestanden - 1);
        v.compareOp = static_cast<VkCompareOp>(s.vergleich - 1);
        // Both faces use the same read and write masks.
        v.compareMask = t.schablone_lesemaske;
        v.writeMask = t.schablone_schreibmaske;
        return v;
    };
    VkPipelineDepthStencilStateCreateInfo tiefe{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    tiefe.depthTestEnable = t.tiefe_an ? VK_TRUE : VK_FALSE;
    // Depth is written only when the test is on and the write mask equals tiefe_schreiben.
    tiefe.depthWriteEnable = t.tiefe_an && t.tiefe_schreibmaske == tiefe_schreiben ? VK_TRUE : VK_FALSE;
    tiefe.depthCompareOp = static_cast<VkCompareOp>(t.tiefe_vergleich - 1);
    tiefe.stencilTestEnable = t.schablone_an ? VK_TRUE : VK_FALSE;
    tiefe.front = seite(t.vorn);
    tiefe.back = seite(t.hinten);
    tiefe.maxDepthBounds = 1.0f;
    VkDynamicState veraenderlich[3] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                       VK_DYNAMIC_STATE_STENCIL_REFERENCE};
    VkPipelineDynamicStateCreateInfo dynamisch{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    // With a count of 2 only viewport and scissor are dynamic; the stencil reference is dynamic
    // only when a depth attachment exists.
    dynamisch.dynamicStateCount = mit_tiefe ? 3 : 2;
    dynamisch.pDynamicStates = veraenderlich;
    VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    info.stageCount = 2;
    info.pStages = stufen;
    info.pVertexInputState = &eingabe;
    info.pInputAssemblyState = &montage;
    info.pViewportState = &sicht;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &proben;
    info.pColorBlendState = &mischen;
    // The subpass has no depth attachment without depth, so no depth-stencil state is given.
    info.pDepthStencilState = mit_tiefe ? &tiefe : nullptr;
    info.pDynamicState = &dynamisch;
    info.layout = pipelinelayout;
    info.renderPass = d;
    VkPipeline p = VK_NULL_HANDLE;
    // No pipeline cache is used; each new key compiles from scratch.
    if (vkCreateGraphicsPipelines(geraet, VK_NULL_HANDLE, 1, &info, nullptr, &p) != VK_SUCCESS) p = VK_NULL_HANDLE;
    pipelines_[schluessel] = p;  // auch ein Fehlschlag wird gemerkt: kein neuer Versuch je Draw
    return p;
}

}  // namespace plattform::ersatz::gpu
