#include "start/einstieg.h"

#include <cstdint>
#include <string>

#include "kranich_version.h"

#include "einstellungen/einstellungen.h"
#include "grafik/faehigkeiten.h"
#include "plattform/system.h"
#include "protokoll/fehlertext.h"
#include "protokoll/protokoll.h"
#include "selbsttest/ersatzfenster.h"
#include "selbsttest/selbsttest.h"
#include "start/aufsicht.h"
#include "start/dpi.h"
#include "start/endcodes.h"
#include "start/omsi.h"
#include "start/startangaben.h"

namespace {

const char* const programmversion = KRANICH_VERSION;

bool dieselbe_datei(const std::u16string& a, const std::u16string& b) {
    plattform::Dateikennung ka, kb;
    return plattform::datei_kennung(a, ka) && plattform::datei_kennung(b, kb) && ka == kb;
}

// Die Protokolldatei, ausser sie ist die Einstellungsdatei des Launchers (gleich wie der Pfad
// geschrieben ist): jede Zeile haengte sich sonst an dessen Einstellungen an. Gibt es die Datei
// noch nicht, entsteht sie erst beim Oeffnen; darum wird danach noch einmal verglichen.
void protokolldatei_oeffnen(const Startangaben& a) {
    if (a.protokoll_pfad.empty()) return;
    const std::u16string einstellungen =
        a.einstellungen_pfad.empty() ? einstellungen_standardpfad() : a.einstellungen_pfad;
    const bool vorher_gleich = dieselbe_datei(a.protokoll_pfad, einstellungen);
    if (!vorher_gleich) Protokoll::datei_oeffnen(a.protokoll_pfad);
    if (vorher_gleich || dieselbe_datei(a.protokoll_pfad, einstellungen)) {
        Protokoll::datei_schliessen();
        Protokoll::zeile("Die Protokolldatei ist die Einstellungsdatei des Launchers - sie wird nicht benutzt.");
    }
}

}  // namespace

int einstieg(int anzahl, const char16_t* const* argumente) {
    plattform::konsole_utf8_setzen();

    Startangaben a;
    const Zerlegungsergebnis z = startangaben_lesen(anzahl, argumente, a);
    if (z.art == Zerlegung::ersatzfenster) return ersatzfenster_zeigen(z.sekunden);
    if (z.art == Zerlegung::unbekannt) {
        Protokoll::zeile("Unbekannte Angabe: %s", utf8(z.argument).c_str());
        Protokoll::zeile("%s", aufrufzeile);
        return code_unbekannte_angabe;
    }

    protokolldatei_oeffnen(a);

    if (const plattform::Ergebnis com = plattform::com_starten(); !plattform::gelungen(com)) {
        Protokoll::zeile("COM laesst sich nicht starten: %s", fehlertext(com).c_str());
        return code_sonst_gescheitert;
    }

    // Vor allem, was Fensterlagen liest oder setzt (auch im Selbsttest): ohne DPI-Bewusstsein pro
    // Bildschirm rechnete Windows sie bei Anzeigeskalierung um, und die Ueberlagerung laege daneben.
    const std::string dpi = dpi_zeile(plattform::dpi_bewusstsein_sichern());
    if (a.selbsttest_an) {
        if (!dpi.empty()) Protokoll::zeile("%s", dpi.c_str());
        return selbsttest();
    }

    const Windowsversion v = windowsversion_lesen();
    const Faehigkeiten f = faehigkeiten_pruefen();
    Protokoll::zeile("Kranich-Bild %s, Windows %lu.%lu (Build %lu), Aufnahme %s, Mauszeiger %s, gelber Rahmen %s",
                     programmversion, static_cast<unsigned long>(v.haupt), static_cast<unsigned long>(v.neben),
                     static_cast<unsigned long>(v.build), f.aufnahme_moeglich ? "moeglich" : "NICHT moeglich",
                     f.mauszeiger_ausblendbar ? "ausblendbar" : "nicht ausblendbar",
                     f.rahmen_abschaltbar ? "abschaltbar" : "nicht abschaltbar (vor Windows 11)");
    // Wo nicht die Aufnahme des Systems laeuft (unter Wine), sagt eine Zeile, welche und warum.
    if (const std::string weg = plattform::aufnahmeweg_beschreibung(); !weg.empty())
        Protokoll::zeile("Aufnahme %s.", weg.c_str());
    if (const std::string sitzung = plattform::sitzung_beschreibung(); !sitzung.empty())
        Protokoll::zeile("%s", sitzung.c_str());
    if (!dpi.empty()) Protokoll::zeile("%s", dpi.c_str());
    if (a.umgebung_an) return 0;

    if (a.omsi_auto) a.omsi_pid = omsi_suchen();
    if (a.omsi_pid == 0) {
        Protokoll::zeile("OMSI laeuft nicht (keine Omsi.exe gefunden).");
        return code_kein_omsi;
    }

    // Verweigert Windows den Zugriff auf den Namen, besteht er schon: ein Start mit
    // anderen Rechten (etwa als Administrator) haelt ihn. Auch das ist ein zweiter Start.
    bool schon_da = false;
    const plattform::Ergebnis instanz = plattform::einzelinstanz_anlegen(u"Local\\Kranich-Bild", schon_da);
    if (schon_da || instanz == plattform::e_accessdenied) {
        Protokoll::zeile("Laeuft bereits - dieser Start endet.");
        return 0;
    }

    if (!faehigkeiten_pruefen().aufnahme_moeglich) {
        Protokoll::zeile(
            "Windows kann hier keine Fenster aufnehmen (erst ab Windows 10 1903) - Bildverbesserung nicht moeglich.");
        return code_keine_aufnahme;
    }

    if (a.einstellungen_pfad.empty()) a.einstellungen_pfad = einstellungen_standardpfad();
    // Eine Datei, die fehlt, laesst die Vorgaben stehen (also aus). Eine, die da ist, aber sich
    // nicht lesen laesst, ist etwas anderes: sie koennte "an" sagen. Ohne --erzwingen endet der
    // Start dann mit eigenem Code; mit --erzwingen laeuft er mit den Vorgaben, und die Wache liest
    // die Datei, sobald es geht.
    Einstellungen e;
    Lesestand gelesen;
    std::string grund;
    if (einstellungen_laden(a.einstellungen_pfad, e, gelesen, grund) == Ladeergebnis::unlesbar) {
        const std::string datei = utf8(a.einstellungen_pfad);
        if (!a.erzwingen) {
            Protokoll::zeile("Einstellungsdatei nicht lesbar: %s (%s) - die Bildverbesserung startet nicht.",
                             datei.c_str(), grund.c_str());
            return code_einstellungen_unlesbar;
        }
        Protokoll::zeile("Einstellungsdatei noch nicht lesbar: %s (%s) - bis sie es ist, gelten die Vorgaben.",
                         datei.c_str(), grund.c_str());
    }
    Einstellungswache wache{a.einstellungen_pfad, gelesen, e, a.erzwingen};

    if (a.erzwingen) {
        e.an = 1;
    } else if (!e.an) {
        Protokoll::zeile("Bildverbesserung ist aus (bild_an) - nichts zu tun.");
        return 0;
    }
    einstellungen_zeile(e);

    Prozessgriffe griffe;
    if (!prozesse_oeffnen(a.omsi_pid, a.eltern_pid, griffe)) {
        Protokoll::zeile("OMSI (Prozess %lu) nicht erreichbar.", static_cast<unsigned long>(a.omsi_pid));
        return code_kein_omsi;
    }
    return aufsicht_fuehren(a.omsi_pid, griffe, wache);
}
