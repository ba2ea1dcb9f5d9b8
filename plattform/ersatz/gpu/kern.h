// Innenleben der Ersatz-Grafikkarte auf Vulkan: die Instanz, der Kern eines Geraets
// (Vulkan-Geraet, Befehlsstapel, Ringspeicher, Pipelines) und die Objektklassen.
//
// Arbeitsweise: alle Befehle eines Bildes landen in einem offenen Befehlsstapel, der erst
// bei Flush, Present, Map oder einer wartenden Abfrage abgeschickt wird. Alle Bilder
// liegen stets im Layout GENERAL; zwischen zwei Arbeitsschritten steht eine globale
// Speicherschranke. Konstantenpuffer leben auf der CPU; jeder Draw kopiert ihren
// Inhalt in den Ringspeicher, so wirkt jede Aktualisierung genau auf die folgenden Draws.
#pragma once

#include <vulkan/vulkan.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "plattform/ersatz/gpu/grafikangebot.h"
#include "plattform/gpu.h"

namespace plattform::ersatz::gpu {

// --- Instanz (eine je Prozess) -----------------------------------------------------
struct Instanz {
    VkInstance instanz = VK_NULL_HANDLE;
    std::vector<VkPhysicalDevice> karten;
    std::uint32_t version = VK_API_VERSION_1_1;
};
// nullptr, wenn Vulkan hier nicht nutzbar ist.
Instanz* instanz();
// Eine Zeichnung, die die Karte nicht ausfuehren kann: eine Zeile auf stderr, und sie zaehlt wie
// eine Meldung der Pruefschichten (vulkan_pruefmeldungen).
void ersatzmeldung(const char* text);

struct Formatangabe {
    VkFormat vk = VK_FORMAT_UNDEFINED;
    std::uint32_t bytes = 0;
    bool tiefe = false;  // Tiefe und Schablone: nur als Tiefenansicht nutzbar
};
bool format_finden(std::uint32_t dxgi, Formatangabe& f);

// --- Kern eines Geraets --------------------------------------------------------------
struct Block {  // Stueck Ringspeicher: sichtbar fuer CPU und GPU, dauerhaft abgebildet
    VkBuffer puffer = VK_NULL_HANDLE;
    VkDeviceMemory speicher = VK_NULL_HANDLE;
    std::uint8_t* zeiger = nullptr;
    VkDeviceSize groesse = 0, belegt = 0;
};

struct Scheibe {
    VkBuffer puffer = VK_NULL_HANDLE;
    VkDeviceSize versatz = 0;
    std::uint8_t* zeiger = nullptr;
};

struct Stapel {
    VkCommandBuffer puffer = VK_NULL_HANDLE;
    VkFence zaun = VK_NULL_HANDLE;
    std::uint64_t nummer = 0;
    std::vector<Ref<Objekt>> festgehalten;
    std::vector<Block*> bloecke;
};

class ZielansichtE;
class TiefenansichtE;
class TiefenzustandE;

class Kern {
public:
    static std::shared_ptr<Kern> anlegen(VkPhysicalDevice karte, Ergebnis& ergebnis);
    ~Kern();

    std::recursive_mutex sperre;
    VkPhysicalDevice karte = VK_NULL_HANDLE;
    VkDevice geraet = VK_NULL_HANDLE;
    VkQueue schlange = VK_NULL_HANDLE;
    std::uint32_t familie = 0;
    VkPhysicalDeviceProperties eigenschaften{};
    VkPhysicalDeviceMemoryProperties speicherarten{};
    PFN_vkCmdPushDescriptorSetKHR descriptoren_schieben = nullptr;
    VkDescriptorSetLayout satzlayout = VK_NULL_HANDLE;
    VkPipelineLayout pipelinelayout = VK_NULL_HANDLE;

    // Platzhalter fuer leere Plaetze (wie Direct3D: liest 0).
    VkImage leer_bild = VK_NULL_HANDLE;
    VkDeviceMemory leer_bildspeicher = VK_NULL_HANDLE;
    VkImageView leer_ansicht = VK_NULL_HANDLE;
    VkSampler leer_abtaster = VK_NULL_HANDLE;
    VkBuffer leer_puffer = VK_NULL_HANDLE;
    VkDeviceMemory leer_pufferspeicher = VK_NULL_HANDLE;
    static constexpr VkDeviceSize leer_puffergroesse = 65536;

    // Zustand, den Tests und DXGI sehen.
    Ergebnis entfernt = s_ok;
    Geraetezustand zustand;
    std::atomic<int> griffe{0};  // lebende Geraete- und Kontextobjekte

    // Speicher
    std::uint32_t speicherart(std::uint32_t erlaubt, VkMemoryPropertyFlags noetig, VkMemoryPropertyFlags gern) const;
    bool puffer_anlegen(VkDeviceSize groesse, VkBufferUsageFlags nutzung, bool cpu, VkBuffer& puffer,
                        VkDeviceMemory& speicher, void** zeiger);
    bool bild_anlegen(std::uint32_t breite, std::uint32_t hoehe, VkFormat format, VkImageUsageFlags nutzung,
                      VkImage& bild, VkDeviceMemory& speicher);

    // Aufzeichnung
    VkCommandBuffer befehle();        // offener Stapel; beginnt einen, wenn keiner offen ist
    std::uint64_t offene_nummer();    // Nummer des offenen Stapels (beginnt einen)
    bool noch_offen(std::uint64_t nummer) const { return offen_ && nummer >= offen_->nummer; }
    void festhalten(Objekt* objekt);  // lebt, bis der offene Stapel fertig ist
    Scheibe scheibe(VkDeviceSize groesse);
    void schranke();                  // globale Speicherschranke (ausserhalb eines Durchlaufs)
    void durchlauf_beenden();
    // Schickt den offenen Stapel ab; liefert die Nummer des zuletzt abgeschickten.
    std::uint64_t abschicken();
    bool fertig(std::uint64_t nummer);
    void warten(std::uint64_t nummer);
    void leerlauf();  // alles abschicken und abwarten; gibt alles Festgehaltene frei

    ZielansichtE* offenes_ziel = nullptr;  // Ziel des offenen Durchlaufs
    TiefenansichtE* offene_tiefe = nullptr;  // und seine Tiefenansicht (oder keine)
    VkPipeline gebundene_pipeline = VK_NULL_HANDLE;

    // Durchlauf mit einem Farbziel und, wenn 'tiefe' nicht UNDEFINED ist, einer Tiefe
    // mit Schablone; beide werden geladen und behalten.
    VkRenderPass durchlauf(VkFormat format, VkFormat tiefe = VK_FORMAT_UNDEFINED);
    // Ein Programm oder Tiefenzustand endet: seine Pipelines mit. Kein Stapel nutzt sie
    // mehr, denn jeder Stapel haelt Programme und Zustaende seiner Draws fest.
    void programm_vergessen(std::uint64_t nummer);
    // 'zustand' nur mit Tiefe; nullptr ist dann der Vorgabezustand von Direct3D 11.
    VkPipeline pipeline(std::uint64_t vs, VkShaderModule vs_modul, const std::string& vs_einstieg, std::uint64_t ps,
                        VkShaderModule ps_modul, const std::string& ps_einstieg, VkFormat format,
                        VkFormat tiefenformat, const TiefenzustandE* zustand);

private:
    Kern() = default;
    bool einrichten(VkPhysicalDevice karte, Ergebnis& ergebnis);
    void aufraeumen();  // fertige Stapel einsammeln
    void stapel_beginnen();

    VkCommandPool pool_ = VK_NULL_HANDLE;
    Stapel* offen_ = nullptr;
    std::deque<Stapel*> unterwegs_;
    std::vector<Stapel*> frei_;
    std::vector<Block*> freie_bloecke_;
    Block* aktiver_block_ = nullptr;
    std::uint64_t naechste_nummer_ = 1, fertig_bis_ = 0, abgeschickt_bis_ = 0;
    std::map<std::pair<VkFormat, VkFormat>, VkRenderPass> durchlaeufe_;
    // Schluessel: Vertex- und Pixelprogramm, Zielformat, Tiefenformat, Tiefenzustand (0: Vorgabe)
    std::map<std::tuple<std::uint64_t, std::uint64_t, VkFormat, VkFormat, std::uint64_t>, VkPipeline> pipelines_;
};

// Eindeutige Nummern fuer Programme (Schluessel der Pipelines).
std::uint64_t neue_nummer();

// --- Objekte -----------------------------------------------------------------------
class TexturE final : public Textur {
public:
    TexturE(std::shared_ptr<Kern> kern, const Texturbeschreibung& b, Formatangabe f)
        : kern(std::move(kern)), b(b), format(f) {}
    ~TexturE() override;
    void beschreibung(Texturbeschreibung& aus) override { aus = b; }
    bool bereitstellung() const { return b.nutzung == nutzung_bereitstellung; }

    std::shared_ptr<Kern> kern;
    Texturbeschreibung b;
    Formatangabe format;
    // Bild auf der GPU (nicht Bereitstellung)
    VkImage bild = VK_NULL_HANDLE;
    VkDeviceMemory speicher = VK_NULL_HANDLE;
    VkImageView ansicht = VK_NULL_HANDLE;
    // Bereitstellung: Puffer im CPU-sichtbaren Speicher
    VkBuffer puffer = VK_NULL_HANDLE;
    std::uint8_t* zeiger = nullptr;
    bool kohaerent = true;
    std::uint32_t zeilenabstand = 0;
    std::uint64_t letzte_nutzung = 0;
    bool abgebildet = false;
    std::atomic<int> ansichten{0};
};

class PufferE final : public Puffer {
public:
    explicit PufferE(const Pufferbeschreibung& b) : b(b), inhalt(b.groesse, 0) {}
    Pufferbeschreibung b;
    std::vector<std::uint8_t> inhalt;
};

class ZielansichtE final : public Zielansicht {
public:
    ZielansichtE(Ref<TexturE> t) : textur(std::move(t)) { textur->ansichten++; }
    ~ZielansichtE() override;
    Ref<TexturE> textur;
    VkFramebuffer rahmen = VK_NULL_HANDLE;
    VkRenderPass durchlauf = VK_NULL_HANDLE;
    const std::uint64_t nummer = neue_nummer();  // Schluessel der Rahmen mit Tiefe
};

class TiefenansichtE final : public Tiefenansicht {
public:
    TiefenansichtE(Ref<TexturE> t) : textur(std::move(t)) { textur->ansichten++; }
    ~TiefenansichtE() override;
    // Rahmen aus diesem Ziel und dieser Tiefe (einmal angelegt, lebt mit der Tiefenansicht);
    // VK_NULL_HANDLE, wenn er sich nicht anlegen laesst (gemeldet, der naechste Draw versucht es neu).
    VkFramebuffer rahmen_mit(ZielansichtE& ziel);
    Ref<TexturE> textur;

private:
    std::map<std::uint64_t, VkFramebuffer> rahmen_;
};

class TiefenzustandE final : public Tiefenzustand {
public:
    TiefenzustandE(std::shared_ptr<Kern> k, const Tiefenzustandsbeschreibung& b) : kern(std::move(k)), b(b) {}
    ~TiefenzustandE() override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        kern->programm_vergessen(nummer);
    }
    std::shared_ptr<Kern> kern;
    const Tiefenzustandsbeschreibung b;
    const std::uint64_t nummer = neue_nummer();
};

class QuellansichtE final : public Quellansicht {
public:
    QuellansichtE(Ref<TexturE> t) : textur(std::move(t)) { textur->ansichten++; }
    ~QuellansichtE() override { textur->ansichten--; }
    Ref<TexturE> textur;
};

class AbtasterE final : public Abtaster {
public:
    explicit AbtasterE(std::shared_ptr<Kern> k) : kern(std::move(k)) {}
    ~AbtasterE() override;
    std::shared_ptr<Kern> kern;
    VkSampler abtaster = VK_NULL_HANDLE;
};

template <class Basis>
class ProgrammE final : public Basis {
public:
    explicit ProgrammE(std::shared_ptr<Kern> k) : kern(std::move(k)), nummer(neue_nummer()) {}
    ~ProgrammE() override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        kern->programm_vergessen(nummer);
        if (modul) vkDestroyShaderModule(kern->geraet, modul, nullptr);
    }
    std::shared_ptr<Kern> kern;
    VkShaderModule modul = VK_NULL_HANDLE;
    std::string einstieg;
    std::uint64_t nummer;
};
using VertexprogrammE = ProgrammE<Vertexprogramm>;
using PixelprogrammE = ProgrammE<Pixelprogramm>;

class AbfrageE final : public Abfrage {
public:
    explicit AbfrageE(std::shared_ptr<Kern> k, std::uint32_t art) : kern(std::move(k)), art(art) {}
    ~AbfrageE() override;
    std::shared_ptr<Kern> kern;
    std::uint32_t art;
    VkQueryPool pool = VK_NULL_HANDLE;  // nur Zeitstempel
    std::uint64_t nummer = 0;           // Stapel des letzten End; 0 = nie beendet
};

// Das Geraet und sein Kontext teilen sich den Kern.
class GeraetE final : public Grafikgeraet {
public:
    explicit GeraetE(std::shared_ptr<Kern> k);
    ~GeraetE() override;
    void unmittelbarer_kontext(Ref<Grafikkontext>& kontext) override;
    Ergebnis entfernungsgrund() override;
    Ergebnis mehrfadenschutz_abfragen(Ref<Mehrfadenschutz>& schutz) override;
    Ergebnis dxgigeraet_abfragen(Ref<Dxgigeraet>& geraet) override;
    Ergebnis textur_anlegen(const Texturbeschreibung& b, const Anfangsdaten* anfang, Ref<Textur>& t) override;
    Ergebnis puffer_anlegen(const Pufferbeschreibung& b, const Anfangsdaten* anfang, Ref<Puffer>& p) override;
    Ergebnis zielansicht_anlegen(Ressource* r, Ref<Zielansicht>& ansicht) override;
    Ergebnis quellansicht_anlegen(Ressource* r, Ref<Quellansicht>& ansicht) override;
    Ergebnis tiefenansicht_anlegen(Ressource* r, Ref<Tiefenansicht>& ansicht) override;
    Ergebnis abtaster_anlegen(const Abtasterbeschreibung& b, Ref<Abtaster>& abtaster) override;
    Ergebnis tiefenzustand_anlegen(const Tiefenzustandsbeschreibung& b, Ref<Tiefenzustand>& zustand) override;
    Ergebnis vertexprogramm_anlegen(const Programmcode& code, Ref<Vertexprogramm>& p) override;
    Ergebnis pixelprogramm_anlegen(const Programmcode& code, Ref<Pixelprogramm>& p) override;
    Ergebnis abfrage_anlegen(std::uint32_t art, Ref<Abfrage>& abfrage) override;
    // Wie textur_anlegen, ohne Stoerung (fuer die Rueckpuffer der Bildkette).
    Ergebnis textur_machen(const Texturbeschreibung& b, const Anfangsdaten* anfang, Ref<Textur>& t);

    std::shared_ptr<Kern> kern;
    Ref<Grafikkontext> kontext_;  // der eine unmittelbare Kontext
};

Ref<Grafikkontext> kontext_anlegen(std::shared_ptr<Kern> kern);

// CreateSwapChainForHwnd des Ersatzes.
Ergebnis bildkette_fuer_fenster(Grafikgeraet* geraet, Fenstergriff fenster, const Bildkettenbeschreibung& b,
                                Ref<Bildkette>& kette);

// Texturinhalt (Zeilen dicht) in den offenen Stapel: Upload ueber den Ringspeicher.
void textur_hochladen(Kern& kern, TexturE& t, const Kasten& k, const void* daten, std::uint32_t zeilenabstand);

}  // namespace plattform::ersatz::gpu
