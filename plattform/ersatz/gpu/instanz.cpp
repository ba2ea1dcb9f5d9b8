// Die Vulkan-Instanz des Prozesses, auf Wunsch mit den Pruefschichten: mit
// KRANICH_VULKAN_PRUEFEN=1 laeuft VK_LAYER_KHRONOS_validation, und jede ihrer
// Warnungen oder Fehler wird gezaehlt und auf stderr geschrieben (Tests scheitern daran).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "plattform/ersatz/gpu/kern.h"

namespace plattform::ersatz {

namespace {
// Creates the process-wide Vulkan instance once and lists its physical devices, optionally
// enabling the Khronos validation layer. A single counter collects both validation messages and
// the emulator's own reports of draws it could not perform. Tests read this counter through
// vulkan_pruefmeldungen, and the counter is atomic because the callback may run on any thread.
std::atomic<int> pruefmeldungen{0};

// The callback counts every message it receives and prints it. The filter in instanz() passes only
// warnings and errors of the validation and general types.
VKAPI_ATTR VkBool32 VKAPI_CALL pruefbote(VkDebugUtilsMessageSeverityFlagBitsEXT, VkDebugUtilsMessageTypeFlagsEXT,
                                         const VkDebugUtilsMessengerCallbackDataEXT* daten, void*) {
    pruefmeldungen.fetch_add(1);
    std::fprintf(stderr, "Vulkan-Pruefung: %s\n", daten && daten->pMessage ? daten->pMessage : "(ohne Text)");
    // Returning VK_FALSE tells Vulkan not to abort the call that triggered the message.
    return VK_FALSE;
}

bool schicht_vorhanden(const char* name) {
    std::uint32_t anzahl = 0;
    // The usual two-call pattern: first fetch the count, then fill a vector of that size.
    vkEnumerateInstanceLayerProperties(&anzahl, nullptr);
    std::vector<VkLayerProperties> schichten(anzahl);
    vkEnumerateInstanceLayerProperties(&anzahl, schichten.data());
    for (const auto& s : schichten)
        if (std::strcmp(s.layerName, name) == 0) return true;
    return false;
}
}  // namespace

int vulkan_pruefmeldungen() { return pruefmeldungen.load(); }

namespace gpu {

void ersatzmeldung(const char* text) {
    // Sharing the validation counter means that a draw the emulator drops counts as a failure in
    // the same way as a validation error.
    pruefmeldungen.fetch_add(1);
    std::fprintf(stderr, "Ersatz-Grafikkarte: %s\n", text);
}

Instanz* instanz() {
    // Eine Instanz fuer den ganzen Prozess; sie bleibt bis zum Ende (Geraete koennen bis
    // zuletzt leben, und eine neue Instanz je Test waere mit den Pruefschichten langsam).
    static Instanz* einzige = nullptr;
    static std::once_flag einmal;
    // If the lambda returns early, einzige stays null, and since call_once still counts as done,
    // every later call also returns null.
    std::call_once(einmal, [] {
        const char* wert = std::getenv("KRANICH_VULKAN_PRUEFEN");
        bool pruefen = wert && std::strcmp(wert, "1") == 0;
        const char* schicht = "VK_LAYER_KHRONOS_validation";
        // When the layer is missing, a warning is printed and the instance is built without
        // validation instead of failing.
        if (pruefen && !schicht_vorhanden(schicht)) {
            std::fprintf(stderr, "Vulkan-Pruefschicht fehlt, Pruefung aus\n");
            pruefen = false;
        }
        std::uint32_t version = VK_API_VERSION_1_1;
        // The default of 1.1 is kept if the query leaves version unchanged. The value is capped at
        // 1.3, so a newer loader still gets 1.3.
        vkEnumerateInstanceVersion(&version);
        if (version > VK_API_VERSION_1_3) version = VK_API_VERSION_1_3;
        if (version < VK_API_VERSION_1_1) return;  // negative Sichtbereichshoehe braucht 1.1

        VkApplicationInfo programm{VK_STRUCTURE_TYPE_APPLICATION_INFO};
        programm.pApplicationName = "Kranich-Bild Ersatz";
        programm.apiVersion = version;
        VkDebugUtilsMessengerCreateInfoEXT bote{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
        bote.messageSeverity =
            VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
        bote.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT;
        bote.pfnUserCallback = pruefbote;
        const char* erweiterung = VK_EXT_DEBUG_UTILS_EXTENSION_NAME;
        VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
        info.pApplicationInfo = &programm;
        if (pruefen) {
            info.enabledLayerCount = 1;
            info.ppEnabledLayerNames = &schicht;
            info.enabledExtensionCount = 1;
            info.ppEnabledExtensionNames = &erweiterung;
            // Chaining the messenger description into pNext also reports problems in
            // vkCreateInstance and vkDestroyInstance themselves.
            info.pNext = &bote;
        }
        VkInstance vk = VK_NULL_HANDLE;
        if (vkCreateInstance(&info, nullptr, &vk) != VK_SUCCESS) return;
        auto* neu = new Instanz;
        neu->instanz = vk;
        neu->version = version;
        if (pruefen) {
            auto anlegen = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
                vkGetInstanceProcAddr(vk, "vkCreateDebugUtilsMessengerEXT"));
            VkDebugUtilsMessengerEXT griff = VK_NULL_HANDLE;
            // If the extension function cannot be found, no messenger is created and validation
            // messages go uncounted.
            if (anlegen) anlegen(vk, &bote, nullptr, &griff);
        }
        std::uint32_t anzahl = 0;
        vkEnumeratePhysicalDevices(vk, &anzahl, nullptr);
        neu->karten.resize(anzahl);
        vkEnumeratePhysicalDevices(vk, &anzahl, neu->karten.data());
        // The second resize keeps only the devices actually written, in case the count shrank
        // between the two calls.
        neu->karten.resize(anzahl);
        einzige = neu;
    });
    return einzige;
}

// Maps a DXGI format code to its Vulkan format and bytes per texel, and marks it as depth where
// applicable. Code 2 maps to R32G32B32A32_SFLOAT with 16 bytes. Any unlisted code returns false,
// which textur_machen reports as e_invalidarg.
bool format_finden(std::uint32_t dxgi, Formatangabe& f) {
    switch (dxgi) {
        case 2: f = {VK_FORMAT_R32G32B32A32_SFLOAT, 16}; return true;
        case format_r16g16b16a16_float: f = {VK_FORMAT_R16G16B16A16_SFLOAT, 8}; return true;
        case format_r8g8b8a8_unorm: f = {VK_FORMAT_R8G8B8A8_UNORM, 4}; return true;
        case format_r32_float: f = {VK_FORMAT_R32_SFLOAT, 4}; return true;
        case format_r8g8_unorm: f = {VK_FORMAT_R8G8_UNORM, 2}; return true;
        case format_r8_unorm: f = {VK_FORMAT_R8_UNORM, 1}; return true;
        case format_b8g8r8a8_unorm: f = {VK_FORMAT_B8G8R8A8_UNORM, 4}; return true;
        case format_d24_unorm_s8_uint: f = {VK_FORMAT_D24_UNORM_S8_UINT, 4, true}; return true;
        default: return false;
    }
}

}  // namespace gpu
}  // namespace plattform::ersatz
