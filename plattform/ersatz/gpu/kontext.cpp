// Der unmittelbare Kontext des Ersatzgeraets: haelt den Zustand wie Direct3D 11 und
// zeichnet jeden Draw, jede Kopie und jedes Leeren in den offenen Befehlsstapel auf.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "plattform/ersatz/gpu/grafikangebot.h"
#include "plattform/ersatz/gpu/kern.h"
#include "plattform/ersatz/stoerung.h"

namespace plattform::ersatz::gpu {

namespace {

// Setters drop every index at or above this bound, so erster 14 with anzahl 4 stores only slots 14
// and 15 and ignores the last two entries.
constexpr std::uint32_t plaetze = 16;  // je Art; gebunden werden b0/b1, t0..t3, s0/s1

// An interface pointer from another implementation, or a null one, gives an empty Ref, so binding
// a foreign object acts like unbinding that slot.
template <class Impl, class Basis>
Ref<Impl> als(Basis* b) {
    return Ref<Impl>(dynamic_cast<Impl*>(b));
}

// Keeps the bound state in Refs and records commands only in zeichnen, in the clears, in the
// copies and in the end of a timestamp query. Every method that touches kern state takes
// kern->sperre first.
class KontextE final : public Grafikkontext {
public:
    // Counts this context in kern->griffe; the destructor undoes this.
    explicit KontextE(std::shared_ptr<Kern> k) : kern(std::move(k)) { kern->griffe++; }
    // Bound objects are released first, and only then is the count lowered; the context that
    // brings griffe to zero calls kern->leerlauf.
    ~KontextE() override {
        zustand_loeschen();
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        if (--kern->griffe == 0) kern->leerlauf();
    }

    // bereich keeps its old values, but bereich_gesetzt false and topology 0 make zeichnen a no-op
    // until a viewport and the triangle topology are set again.
    void zustand_loeschen() override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        vs = nullptr;
        ps = nullptr;
        for (auto& p : konstanten) p = nullptr;
        for (auto& a : abtaster) a = nullptr;
        for (auto& q : quellen) q = nullptr;
        ziel = nullptr;
        tiefe = nullptr;
        tiefenzustand = nullptr;
        bezugswert = 0;
        bereich_gesetzt = false;
        topologie = 0;
    }
    // Only topologie_dreiecke lets zeichnen record anything; any other value makes every draw
    // return early.
    void topologie_setzen(std::uint32_t t) override { topologie = t; }
    void vertexprogramm_setzen(Vertexprogramm* p) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        vs = als<VertexprogrammE>(p);
    }
    void pixelprogramm_setzen(Pixelprogramm* p) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        ps = als<PixelprogrammE>(p);
    }
    // puffer[i] goes to slot erster + i; a null puffer array unbinds the whole range instead of
    // reading from it.
    void ps_konstanten_setzen(std::uint32_t erster, std::uint32_t anzahl, Puffer* const* puffer) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        for (std::uint32_t i = 0; i < anzahl && erster + i < plaetze; ++i)
            konstanten[erster + i] = puffer ? als<PufferE>(puffer[i]) : nullptr;
    }
    void ps_abtaster_setzen(std::uint32_t erster, std::uint32_t anzahl, Abtaster* const* a) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        for (std::uint32_t i = 0; i < anzahl && erster + i < plaetze; ++i)
            abtaster[erster + i] = a ? als<AbtasterE>(a[i]) : nullptr;
    }
    void ps_quellen_setzen(std::uint32_t erster, std::uint32_t anzahl, Quellansicht* const* q) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        for (std::uint32_t i = 0; i < anzahl && erster + i < plaetze; ++i)
            quellen[erster + i] = q ? als<QuellansichtE>(q[i]) : nullptr;
    }
    // Binding a colour target this way also unbinds any depth view.
    void ziel_setzen(Zielansicht* z) override { ziel_mit_tiefe_setzen(z, nullptr); }
    // When both views are given but their textures differ in width or height, the call is ignored
    // and the previous pair stays bound. A null target with a depth view is stored, but zeichnen
    // still refuses to draw without a target.
    void ziel_mit_tiefe_setzen(Zielansicht* z, Tiefenansicht* t) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        Ref<ZielansichtE> neues_ziel = als<ZielansichtE>(z);
        Ref<TiefenansichtE> neue_tiefe = als<TiefenansichtE>(t);
        if (neues_ziel && neue_tiefe &&
            (neues_ziel->textur->b.breite != neue_tiefe->textur->b.breite ||
             neues_ziel->textur->b.hoehe != neue_tiefe->textur->b.hoehe))
            return;
        ziel = neues_ziel;
        tiefe = neue_tiefe;
    }
    // Only the low 8 bits of bezug reach the command buffer, in zeichnen.
    void tiefenzustand_setzen(Tiefenzustand* z, std::uint32_t bezug) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        tiefenzustand = als<TiefenzustandE>(z);
        bezugswert = bezug;
    }
    void sichtbereich_setzen(const Sichtbereich& b) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        bereich = b;
        bereich_gesetzt = true;
    }

    // Fetches a pipeline for the shader pair, formats and depth state, then the framebuffer. It
    // opens a render pass only when the target or depth view differs from the one kern has open,
    // binds the pipeline only if it changed, sets viewport and descriptors, and draws. Every early
    // return happens before kern->befehle is called.
    void zeichnen(std::uint32_t ecken, std::uint32_t erste) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        if (kern->entfernt || !vs || !ps || !ziel || topologie != topologie_dreiecke || !bereich_gesetzt) return;
        // The negated comparisons also reject NaN sizes, since NaN > 0 is false.
        if (!(bereich.breite > 0) || !(bereich.hoehe > 0) || ecken == 0) return;
        TexturE& zt = *ziel->textur;
        const VkFormat tiefenformat = tiefe ? tiefe->textur->format.vk : VK_FORMAT_UNDEFINED;
        VkPipeline p = kern->pipeline(vs->nummer, vs->modul, vs->einstieg, ps->nummer, ps->modul, ps->einstieg,
                                      zt.format.vk, tiefenformat, tiefenzustand.get());
        // No pipeline or framebuffer means the draw is dropped without recording.
        if (!p) return;
        const VkFramebuffer rahmen = tiefe ? tiefe->rahmen_mit(*ziel) : ziel->rahmen;
        if (!rahmen) return;
        VkCommandBuffer cb = kern->befehle();
        // Draws to the same target and depth stay in one render pass. Any change ends the open
        // pass and calls schranke before the new pass begins. The scissor is set to the whole
        // texture only when a pass opens.
        if (kern->offenes_ziel != ziel.get() || kern->offene_tiefe != tiefe.get()) {
            kern->durchlauf_beenden();
            kern->schranke();
            VkRenderPassBeginInfo beginn{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
            // With depth, kern supplies the render pass for the format pair; without depth, the
            // view's own pass is used.
            beginn.renderPass = tiefe ? kern->durchlauf(zt.format.vk, tiefenformat) : ziel->durchlauf;
            beginn.framebuffer = rahmen;
            beginn.renderArea = {{0, 0}, {zt.b.breite, zt.b.hoehe}};
            vkCmdBeginRenderPass(cb, &beginn, VK_SUBPASS_CONTENTS_INLINE);
            kern->offenes_ziel = ziel.get();
            kern->offene_tiefe = tiefe.get();
            // Each object used by recorded work is passed to kern->festhalten, here the views that
            // belong to the new pass.
            kern->festhalten(ziel.get());
            if (tiefe) kern->festhalten(tiefe.get());
            VkRect2D schere{{0, 0}, {zt.b.breite, zt.b.hoehe}};
            vkCmdSetScissor(cb, 0, 1, &schere);
        }
        // kern tracks the last bound pipeline across contexts and passes, so repeated draws with
        // the same state skip the bind.
        if (kern->gebundene_pipeline != p) {
            vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, p);
            kern->gebundene_pipeline = p;
        }
        if (tiefe) {
            // Example: bezugswert 0x1FF gives the reference 0xFF.
            vkCmdSetStencilReference(cb, VK_STENCIL_FACE_FRONT_AND_BACK, bezugswert & 0xFFu);
            if (tiefenzustand) kern->festhalten(tiefenzustand.get());
        }
        // Direct3D zaehlt y nach unten: negative Hoehe, Ursprung an der Unterkante.
        VkViewport v{bereich.x, bereich.y + bereich.hoehe, bereich.breite, -bereich.hoehe, bereich.tiefe_min,
                     bereich.tiefe_max};
        // Example: y 0 and height 600 give a Vulkan y of 600 and a height of -600, which flips the
        // image to Direct3D's orientation.
        vkCmdSetViewport(cb, 0, 1, &v);

        // Sized to what zeichnen reads: constant slots 0 and 1, sources 0 to 3 and samplers 0 and
        // 1, which gives 8 writes in all.
        VkDescriptorBufferInfo pufferinfo[2];
        VkDescriptorImageInfo bildinfo[4];
        VkDescriptorImageInfo abtasterinfo[2];
        VkWriteDescriptorSet schreiben[8];
        for (std::uint32_t i = 0; i < 2; ++i) {
            // An unbound slot, or one whose slice comes back without a pointer, reads from
            // kern->leer_puffer over Kern::leer_puffergroesse bytes.
            pufferinfo[i] = {kern->leer_puffer, 0, Kern::leer_puffergroesse};
            if (konstanten[i]) {
                // Der Inhalt zum Zeitpunkt dieses Draws; spaetere Aktualisierungen wirken erst danach.
                const auto& inhalt = konstanten[i]->inhalt;
                // The bytes are copied into a kern slice at draw time, and the descriptor points
                // at that slice, not at the PufferE.
                Scheibe sch = kern->scheibe(inhalt.size());
                if (sch.zeiger) {
                    std::memcpy(sch.zeiger, inhalt.data(), inhalt.size());
                    pufferinfo[i] = {sch.puffer, sch.versatz, inhalt.size()};
                }
            }
        }
        for (std::uint32_t i = 0; i < 4; ++i) {
            // The sampler field stays null because samplers are written as separate descriptors.
            bildinfo[i] = {VK_NULL_HANDLE, kern->leer_ansicht, VK_IMAGE_LAYOUT_GENERAL};
            // Wie Direct3D: eine Quelle, die zugleich Ziel ist, liest als leer.
            if (quellen[i] && quellen[i]->textur.get() != &zt) {
                bildinfo[i].imageView = quellen[i]->textur->ansicht;
                kern->festhalten(quellen[i].get());
            }
        }
        for (std::uint32_t i = 0; i < 2; ++i) {
            // Unbound sampler slots fall back to kern->leer_abtaster.
            abtasterinfo[i] = {kern->leer_abtaster, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
            if (abtaster[i]) {
                abtasterinfo[i].sampler = abtaster[i]->abtaster;
                kern->festhalten(abtaster[i].get());
            }
        }
        // Bindings used: 0 and 1 for constants, 10 to 13 for images and 20 and 21 for samplers.
        // Example: i 4 writes binding 12 from bildinfo[2], and i 7 writes binding 21 from
        // abtasterinfo[1].
        for (std::uint32_t i = 0; i < 8; ++i) {
            auto& w = schreiben[i];
            w = {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
            w.descriptorCount = 1;
            if (i < 2) {
                w.dstBinding = i;
                w.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
                w.pBufferInfo = &pufferinfo[i];
            } else if (i < 6) {
                w.dstBinding = 10 + (i - 2);
                w.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
                w.pImageInfo = &bildinfo[i - 2];
            } else {
                w.dstBinding = 20 + (i - 6);
                w.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLER;
                w.pImageInfo = &abtasterinfo[i - 6];
            }
        }
        // All 8 writes go to set 0 of kern->pipelinelayout, so every binding is written again on
        // every draw.
        kern->descriptoren_schieben(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, kern->pipelinelayout, 0, 8, schreiben);
        // One instance, starting at vertex erste.
        vkCmdDraw(cb, ecken, 1, erste, 0);
        kern->festhalten(vs.get());
        kern->festhalten(ps.get());
    }

    void ziel_leeren(Zielansicht* z, const float farbe[4]) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        auto* ansicht = dynamic_cast<ZielansichtE*>(z);
        if (kern->entfernt || !ansicht || !farbe) return;
        // A Vulkan image clear must not be inside a render pass, so the open pass is ended first.
        // The image is expected to be in GENERAL layout.
        kern->durchlauf_beenden();
        kern->schranke();
        VkClearColorValue wert{};
        // The four floats are copied unchanged, with no clamping.
        std::memcpy(wert.float32, farbe, sizeof wert.float32);
        VkImageSubresourceRange bereich_{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdClearColorImage(kern->befehle(), ansicht->textur->bild, VK_IMAGE_LAYOUT_GENERAL, &wert, 1, &bereich_);
        kern->festhalten(ansicht);
    }

    void tiefe_leeren(Tiefenansicht* t, std::uint32_t flags, float wert, std::uint8_t schablone) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        auto* ansicht = dynamic_cast<TiefenansichtE*>(t);
        VkImageAspectFlags seiten = 0;
        if (flags & leeren_tiefe) seiten |= VK_IMAGE_ASPECT_DEPTH_BIT;
        if (flags & leeren_schablone) seiten |= VK_IMAGE_ASPECT_STENCIL_BIT;
        // If neither leeren_tiefe nor leeren_schablone is set, the call does nothing.
        if (kern->entfernt || !ansicht || !seiten) return;
        kern->durchlauf_beenden();
        kern->schranke();
        // Direct3D klemmt die Tiefe auf 0 bis 1.
        VkClearDepthStencilValue null{std::isnan(wert) ? 0.0f : std::clamp(wert, 0.0f, 1.0f), schablone};
        VkImageSubresourceRange bereich_{seiten, 0, 1, 0, 1};
        // The clamped value goes into the clear. Example: 1.5 becomes 1, -0.2 becomes 0, and NaN
        // becomes 0.
        vkCmdClearDepthStencilImage(kern->befehle(), ansicht->textur->bild, VK_IMAGE_LAYOUT_GENERAL, &null, 1,
                                    &bereich_);
        kern->festhalten(ansicht);
    }

    void bereich_kopieren(Ressource* ziel_r, std::uint32_t ziel_unter, std::uint32_t x, std::uint32_t y,
                          std::uint32_t z, Ressource* quelle_r, std::uint32_t quell_unter, const Kasten* kasten) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        // Only subresource 0 and a destination z of 0 are handled.
        if (kern->entfernt || ziel_unter != 0 || quell_unter != 0 || z != 0) return;
        if (auto* zp = dynamic_cast<PufferE*>(ziel_r)) {
            // Konstantenpuffer leben auf der CPU: sofort kopieren wirkt in Aufrufreihenfolge.
            auto* qp = dynamic_cast<PufferE*>(quelle_r);
            // Buffers are copied only whole: equal sizes, no box and x 0; anything else does
            // nothing.
            if (qp && !kasten && x == 0 && qp->inhalt.size() == zp->inhalt.size()) zp->inhalt = qp->inhalt;
            return;
        }
        auto* zt = dynamic_cast<TexturE*>(ziel_r);
        auto* qt = dynamic_cast<TexturE*>(quelle_r);
        // Copying a texture onto itself, or between textures of another kern, does nothing.
        if (!zt || !qt || zt == qt || zt->kern != kern || qt->kern != kern) return;
        // Formats need equal bytes per pixel, and neither side may be a depth format.
        if (zt->format.bytes != qt->format.bytes || zt->format.tiefe || qt->format.tiefe) return;
        if (zt->b.nutzung == nutzung_unveraenderlich) return;
        Kasten k;
        if (kasten) {
            k = *kasten;
        } else {
            k.rechts = qt->b.breite;
            k.unten = qt->b.hoehe;
        }
        // Ungueltige Kaesten kopieren nichts; am Ziel wird abgeschnitten.
        if (k.links >= k.rechts || k.oben >= k.unten || k.rechts > qt->b.breite || k.unten > qt->b.hoehe) return;
        // Only 2D boxes covering depth 0 to 1 are accepted.
        if (k.vorn != 0 || k.hinten != 1) return;
        if (x >= zt->b.breite || y >= zt->b.hoehe) return;
        std::uint32_t breite = std::min(k.rechts - k.links, zt->b.breite - x);
        std::uint32_t hoehe = std::min(k.unten - k.oben, zt->b.hoehe - y);
        kopieren(*zt, x, y, *qt, k.links, k.oben, breite, hoehe);
    }

    // Whole-resource copy: buffers need equal sizes, and textures need equal width, height and
    // bytes per pixel.
    void ressource_kopieren(Ressource* ziel_r, Ressource* quelle_r) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        if (kern->entfernt) return;
        if (auto* zp = dynamic_cast<PufferE*>(ziel_r)) {
            auto* qp = dynamic_cast<PufferE*>(quelle_r);
            if (qp && qp->inhalt.size() == zp->inhalt.size()) zp->inhalt = qp->inhalt;
            return;
        }
        auto* zt = dynamic_cast<TexturE*>(ziel_r);
        auto* qt = dynamic_cast<TexturE*>(quelle_r);
        if (!zt || !qt || zt == qt || zt->kern != kern || qt->kern != kern) return;
        // Wie Direct3D: gleiche Groesse und verwandtes Format, sonst geschieht nichts. Tiefen
        // kopiert der Ersatz nicht (das Programm braucht es nicht).
        if (zt->b.breite != qt->b.breite || zt->b.hoehe != qt->b.hoehe || zt->format.bytes != qt->format.bytes) return;
        if (zt->format.tiefe || qt->format.tiefe) return;
        if (zt->b.nutzung == nutzung_unveraenderlich) return;
        // Copies the full source rectangle to the origin.
        kopieren(*zt, 0, 0, *qt, 0, 0, qt->b.breite, qt->b.hoehe);
    }

    // The depth pitch parameter is ignored.
    void unterressource_schreiben(Ressource* ziel_r, std::uint32_t unter, const Kasten* kasten, const void* daten,
                                  std::uint32_t zeilenabstand, std::uint32_t) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        if (kern->entfernt || unter != 0 || !daten) return;
        if (auto* p = dynamic_cast<PufferE*>(ziel_r)) {
            // Konstantenpuffer nur ganz (wie Direct3D); der naechste Draw sieht den neuen Inhalt.
            if (!kasten && p->b.nutzung == nutzung_standard) std::memcpy(p->inhalt.data(), daten, p->inhalt.size());
            return;
        }
        auto* t = dynamic_cast<TexturE*>(ziel_r);
        // Only nutzung_standard colour textures of this kern accept uploads.
        if (!t || t->kern != kern || t->b.nutzung != nutzung_standard || t->format.tiefe) return;
        Kasten k;
        if (kasten) {
            k = *kasten;
        } else {
            k.rechts = t->b.breite;
            k.unten = t->b.hoehe;
        }
        if (k.links >= k.rechts || k.oben >= k.unten || k.rechts > t->b.breite || k.unten > t->b.hoehe) return;
        // Each row of the box must fit in the pitch. Example: a 64-pixel box at 4 bytes needs a
        // zeilenabstand of at least 256.
        if (zeilenabstand < (k.rechts - k.links) * t->format.bytes) return;
        textur_hochladen(*kern, *t, k, daten, zeilenabstand);
    }

    Ergebnis abbilden(Ressource* r, std::uint32_t unter, std::uint32_t art, std::uint32_t flags,
                      Abbildung& abbildung) override {
        // Cleared before any check, so every failure leaves abbildung empty.
        abbildung = {};
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        auto* t = dynamic_cast<TexturE*>(r);
        // Only staging textures, subresource 0, art 1 to 3 and textures not already mapped are
        // accepted.
        if (!t || !t->bereitstellung() || unter != 0 || art < 1 || art > 3 || t->abgebildet) return e_invalidarg;
        // Bit 1 of art needs read access and bit 2 needs write access, so art 3 needs both.
        if ((art & 1) && !(t->b.cpu_zugriff & cpu_lesen)) return e_invalidarg;
        if ((art & 2) && !(t->b.cpu_zugriff & cpu_schreiben)) return e_invalidarg;
        // A nonzero result from stoerung("Map") is returned as is, before any waiting.
        if (Ergebnis e = stoerung("Map")) return e;
        if (kern->entfernt) return dxgi_error_device_removed;
        if (!kern->fertig(t->letzte_nutzung)) {
            // If the last use is still in unsubmitted work, it is submitted first, so the fence
            // check and the wait can complete.
            if (kern->noch_offen(t->letzte_nutzung)) kern->abschicken();
            if (flags & abbilden_nicht_warten) {
                if (!kern->fertig(t->letzte_nutzung)) return dxgi_error_was_still_drawing;
            } else {
                kern->warten(t->letzte_nutzung);
            }
        }
        // Checked again because the device can be lost while waiting.
        if (kern->entfernt) return dxgi_error_device_removed;
        t->abgebildet = true;
        abbildung.daten = t->zeiger;
        abbildung.zeilenabstand = t->zeilenabstand;
        // Example: a pitch of 256 and a height of 64 give 16384.
        abbildung.scheibenabstand = t->zeilenabstand * t->b.hoehe;
        return s_ok;
    }

    void abbildung_loesen(Ressource* r, std::uint32_t) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        // Only clears the flag; the subresource is ignored.
        if (auto* t = dynamic_cast<TexturE*>(r)) t->abgebildet = false;
    }

    void abschicken() override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        kern->abschicken();
    }

    void beginnen(Abfrage*) override {}  // Zeitstempel brauchen kein Begin; die Klammer misst nichts selbst

    // For timestamps, the open render pass is ended because the query reset must be recorded
    // outside it, and the reset must come before the write. Every query kind gets the open batch
    // number, which daten_holen checks against kern->fertig.
    void beenden(Abfrage* a) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        auto* abfrage = dynamic_cast<AbfrageE*>(a);
        if (!abfrage || kern->entfernt) return;
        if (abfrage->art == abfrage_zeitstempel) {
            kern->durchlauf_beenden();
            VkCommandBuffer cb = kern->befehle();
            vkCmdResetQueryPool(cb, abfrage->pool, 0, 1);
            vkCmdWriteTimestamp(cb, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, abfrage->pool, 0);
            kern->festhalten(abfrage);
        }
        abfrage->nummer = kern->offene_nummer();
    }

    Ergebnis daten_holen(Abfrage* a, void* daten, std::uint32_t groesse, std::uint32_t flags) override {
        std::lock_guard<std::recursive_mutex> s(kern->sperre);
        auto* abfrage = dynamic_cast<AbfrageE*>(a);
        if (!abfrage) return e_invalidarg;
        // A timestamp returns 8 bytes; the other kind returns its 16-byte struct.
        const std::uint32_t noetig = abfrage->art == abfrage_zeitstempel ? 8 : 16;
        if (daten && groesse != noetig) return e_invalidarg;
        if (kern->entfernt) return dxgi_error_device_removed;
        // Zero means the query was never ended.
        if (abfrage->nummer == 0) return dxgi_error_invalid_call;
        if (!kern->fertig(abfrage->nummer)) {
            // Ohne DONOTFLUSH schickt GetData die ausstehende Arbeit ab, wartet aber nie.
            if (!(flags & daten_nicht_abschicken)) kern->abschicken();
            if (!kern->fertig(abfrage->nummer)) return abfrage_nicht_fertig;
        }
        // A null daten only polls completion.
        if (!daten) return s_ok;
        if (abfrage->art == abfrage_zeitstempel) {
            std::uint64_t wert = 0;
            VkResult r = vkGetQueryPoolResults(kern->geraet, abfrage->pool, 0, 1, sizeof wert, &wert, sizeof wert,
                                               VK_QUERY_RESULT_64_BIT);
            if (r == VK_NOT_READY) return abfrage_nicht_fertig;
            std::memcpy(daten, &wert, sizeof wert);
        } else {
            Zeitstempelunterbrechung u;
            double periode = kern->eigenschaften.limits.timestampPeriod;  // ns je Zeitstempel
            // Ticks per second are rounded. Example: a period of 2.5 ns gives 400000000, and a
            // period of 0 gives 0.
            u.frequenz = periode > 0 ? static_cast<std::uint64_t>(1e9 / periode + 0.5) : 0;
            // Eine echte Karte meldet das, wenn sich ihr Takt mitten in der Messung aendert.
            u.unterbrochen = ersatz::grafikangebot().zeitstempel_unterbrochen ? 1 : 0;
            std::memcpy(daten, &u, sizeof u);
        }
        return s_ok;
    }

private:
    // Kopie eines Rechtecks zwischen Texturen; Bereitstellungstexturen sind Puffer.
    void kopieren(TexturE& zt, std::uint32_t zx, std::uint32_t zy, TexturE& qt, std::uint32_t qx, std::uint32_t qy,
                  std::uint32_t breite, std::uint32_t hoehe) {
        // Ends the pass and calls schranke before recording. Four cases follow: image to image,
        // image to staging buffer, staging buffer to image, and staging to staging row by row,
        // since the two pitches can differ.
        kern->durchlauf_beenden();
        kern->schranke();
        VkCommandBuffer cb = kern->befehle();
        const std::uint32_t bpp = zt.format.bytes;
        VkImageSubresourceLayers schicht{VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        if (!qt.bereitstellung() && !zt.bereitstellung()) {
            VkImageCopy k{schicht, {std::int32_t(qx), std::int32_t(qy), 0}, schicht,
                          {std::int32_t(zx), std::int32_t(zy), 0}, {breite, hoehe, 1}};
            vkCmdCopyImage(cb, qt.bild, VK_IMAGE_LAYOUT_GENERAL, zt.bild, VK_IMAGE_LAYOUT_GENERAL, 1, &k);
        } else if (!qt.bereitstellung()) {
            VkBufferImageCopy k{};
            // Example: zy 2, pitch 256, zx 3 and bpp 4 give an offset of 512 + 12 = 524 and a row
            // length of 256 / 4 = 64 texels.
            k.bufferOffset = VkDeviceSize(zy) * zt.zeilenabstand + VkDeviceSize(zx) * bpp;
            k.bufferRowLength = zt.zeilenabstand / bpp;
            k.imageSubresource = schicht;
            k.imageOffset = {std::int32_t(qx), std::int32_t(qy), 0};
            k.imageExtent = {breite, hoehe, 1};
            vkCmdCopyImageToBuffer(cb, qt.bild, VK_IMAGE_LAYOUT_GENERAL, zt.puffer, 1, &k);
        } else if (!zt.bereitstellung()) {
            VkBufferImageCopy k{};
            k.bufferOffset = VkDeviceSize(qy) * qt.zeilenabstand + VkDeviceSize(qx) * bpp;
            k.bufferRowLength = qt.zeilenabstand / bpp;
            k.imageSubresource = schicht;
            k.imageOffset = {std::int32_t(zx), std::int32_t(zy), 0};
            k.imageExtent = {breite, hoehe, 1};
            vkCmdCopyBufferToImage(cb, qt.puffer, zt.bild, VK_IMAGE_LAYOUT_GENERAL, 1, &k);
        } else {
            std::vector<VkBufferCopy> zeilen(hoehe);
            for (std::uint32_t i = 0; i < hoehe; ++i)
                zeilen[i] = {VkDeviceSize(qy + i) * qt.zeilenabstand + VkDeviceSize(qx) * bpp,
                             VkDeviceSize(zy + i) * zt.zeilenabstand + VkDeviceSize(zx) * bpp,
                             VkDeviceSize(breite) * bpp};
            vkCmdCopyBuffer(cb, qt.puffer, zt.puffer, hoehe, zeilen.data());
        }
        // Staging textures remember this batch, so abbilden waits for the copy before exposing the
        // memory.
        std::uint64_t n = kern->offene_nummer();
        if (zt.bereitstellung()) zt.letzte_nutzung = n;
        if (qt.bereitstellung()) qt.letzte_nutzung = n;
        kern->festhalten(&zt);
        kern->festhalten(&qt);
    }

    std::shared_ptr<Kern> kern;
    Ref<VertexprogrammE> vs;
    Ref<PixelprogrammE> ps;
    // Indexed by slot; zeichnen reads only slots 0 and 1.
    Ref<PufferE> konstanten[plaetze];
    Ref<AbtasterE> abtaster[plaetze];
    // zeichnen reads slots 0 to 3 and treats a source whose texture is the current target as
    // empty.
    Ref<QuellansichtE> quellen[plaetze];
    Ref<ZielansichtE> ziel;
    Ref<TiefenansichtE> tiefe;
    Ref<TiefenzustandE> tiefenzustand;
    std::uint32_t bezugswert = 0;
    Sichtbereich bereich;
    // Kept separate from bereich so that zustand_loeschen can block draws without touching the
    // viewport values.
    bool bereich_gesetzt = false;
    std::uint32_t topologie = 0;
};

}  // namespace

// Each context shares the given kern and adds to its griffe count.
Ref<Grafikkontext> kontext_anlegen(std::shared_ptr<Kern> kern) { return neu<KontextE>(std::move(kern)); }

}  // namespace plattform::ersatz::gpu
