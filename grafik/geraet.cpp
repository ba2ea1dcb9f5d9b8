#include "grafik/geraet.h"

#include "plattform/fenster.h"
#include "protokoll/fehlertext.h"

using namespace plattform;

namespace {

// Von der hoechsten zur niedrigsten; eine Laufzeit ohne 11.1 lehnt die ganze Liste ab,
// dann wird ohne den ersten Eintrag neu gefragt.
constexpr std::uint32_t stufen[4] = {stufe_11_1, stufe_11_0, stufe_10_1, stufe_10_0};

// Sucht den ersten Adapter mit einem Ausgang auf dem Bildschirm.
Ref<Adapter> adapter_am_bildschirm(Fabrik& fabrik, Monitorgriff monitor) {
    for (std::uint32_t i = 0;; ++i) {
        Ref<Adapter> adapter;
        if (!gelungen(fabrik.adapter_aufzaehlen(i, adapter)) || !adapter) return nullptr;
        for (std::uint32_t j = 0;; ++j) {
            Ref<Ausgabe> ausgabe;
            if (!gelungen(adapter->ausgabe_aufzaehlen(j, ausgabe)) || !ausgabe) break;
            Ausgabebeschreibung b;
            // Ausgaenge, deren Beschreibung sich nicht lesen laesst, zaehlen nicht.
            if (gelungen(ausgabe->beschreibung(b)) && b.monitor == monitor) return adapter;
        }
    }
}

// DXVK (die Direct3D-Schicht von Proton und Lutris) rechnet beim ersten Ausgang eines Bildschirms
// (EnumOutputs, und beim ersten Present fuer den Bildschirm des Fensters) den Bildabstand aus der
// Rate des Anzeigemodus und teilt dabei durch sie. Meldet das System 0 Hz (Xvfb), endet der
// Prozess dort mit einer Division durch 0 ohne ein Wort. Die Suche nach dem Adapter zaehlt die
// Ausgaenge aller Bildschirme auf, die vor dem des Spiels kommen: darum zaehlt jeder Bildschirm.
// Ohne lesbaren Modus gilt die Rate als gut.
bool meldet_0_hz(Monitorgriff monitor) {
    std::vector<Monitorgriff> alle = monitore_aufzaehlen();
    alle.push_back(monitor);
    for (const Monitorgriff m : alle) {
        Monitorangaben angaben;
        Anzeigemodus modus;
        if (monitor_angaben(m, angaben) && anzeigemodus_lesen(angaben.geraetename, modus) && modus.bildfrequenz == 0)
            return true;
    }
    return false;
}

}  // namespace

std::string stufe_text(std::uint32_t stufe) {
    switch (stufe) {
        case stufe_10_0: return "10.0";
        case stufe_10_1: return "10.1";
        case stufe_11_0: return "11.0";
        case stufe_11_1: return "11.1";
        default: return "?";
    }
}

bool Geraet::anlegen(Monitorgriff monitor, std::string& fehler) {
    // 1. Fabrik: erst IDXGIFactory1, dann IDXGIFactory2 fuer die Bildkette.
    Ref<Fabrik> fabrik1;
    Ergebnis e = fabrik_anlegen(fabrik1);
    if (gelungen(e) && !fabrik1) e = e_fail;
    if (!gelungen(e)) {
        fehler = "DXGI nicht verfuegbar: " + fehlertext(e);
        return false;
    }
    fabrik = nullptr;
    e = fabrik1->als_fabrik2(fabrik);
    if (gelungen(e) && !fabrik) e = e_nointerface;
    if (!gelungen(e)) {
        fabrik = nullptr;
        fehler = "DXGI nicht verfuegbar: " + fehlertext(e);
        return false;
    }

    // Lieber ein Startfehler mit Grund als ein Absturz im ersten Ausgang oder im ersten Bild.
    if (fabrik1->ist_dxvk() && meldet_0_hz(monitor)) {
        fehler = "DXVK stuerzt auf einem Bildschirm ab, der 0 Hz meldet (Division durch 0 in seiner dxgi.dll) - "
                 "eine Anzeige mit Bildwiederholrate nehmen (nicht Xvfb) oder fuer dieses Programm Wines eigenes "
                 "Direct3D (ohne DXVK)";
        return false;
    }

    // 2./3. Der Adapter am Bildschirm, sonst Adapter 0.
    am_omsi_bildschirm = false;
    Ref<Adapter> adapter = adapter_am_bildschirm(*fabrik1, monitor);
    if (adapter) {
        am_omsi_bildschirm = true;
    } else if (!gelungen(fabrik1->adapter_aufzaehlen(0, adapter)) || !adapter) {
        fehler = "keine Grafikkarte gefunden";
        return false;
    }

    // 4. Name und Softwareflag; eine unlesbare Beschreibung gilt als leer.
    Adapterbeschreibung b;
    if (!gelungen(adapter->beschreibung(b))) b = Adapterbeschreibung{};
    Breittext beschreibung = b.beschreibung.substr(0, b.beschreibung.find(u'\0'));
    name = utf8(beschreibung);
    nur_software = (b.flags & adapter_software) != 0;

    // 5.-7. Das Geraet, bei E_INVALIDARG noch einmal ohne 11.1.
    kontext = nullptr;
    geraet = nullptr;
    e = geraet_anlegen(adapter.get(), anlegen_bgra, stufen, 4, geraet, stufe, kontext);
    if (e == e_invalidarg) {
        kontext = nullptr;
        geraet = nullptr;
        e = geraet_anlegen(adapter.get(), anlegen_bgra, stufen + 1, 3, geraet, stufe, kontext);
    }
    if (gelungen(e) && (!geraet || !kontext)) e = e_fail;
    if (!gelungen(e)) {
        kontext = nullptr;
        geraet = nullptr;
        stufe = 0;
        fehler = "Direct3D 11 laesst sich auf \"" + name + "\" nicht anlegen: " + fehlertext(e);
        return false;
    }

    // 8. Wahlweise Einstellungen; fehlt die Schnittstelle, bleibt es dabei.
    Ref<Mehrfadenschutz> schutz;
    if (gelungen(geraet->mehrfadenschutz_abfragen(schutz)) && schutz) schutz->schutz_setzen(true);
    Ref<Dxgigeraet> dxgi;
    if (gelungen(geraet->dxgigeraet_abfragen(dxgi)) && dxgi) dxgi->hoechste_bildlatenz_setzen(1);
    return true;
}
