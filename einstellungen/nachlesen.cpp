// Die Einstellungsdatei beim Start und im Lauf lesen, ohne einen Stand des Launchers zu verlieren
// oder einen halben zu nehmen.
#include <string>

#include "einstellungen/einstellungen.h"
#include "plattform/system.h"
#include "protokoll/fehlertext.h"
#include "protokoll/protokoll.h"

namespace {

constexpr std::uint64_t groesste_datei = 1048576;
// Beim Start: so viele weitere Versuche im Abstand von 100 ms, zusammen etwa eine Sekunde. So lange
// haelt ein Launcher die Datei beim Schreiben hoechstens; wer nicht wartet, haelt sie fuer "aus".
constexpr int startversuche = 10;
constexpr std::uint32_t startabstand_ms = 100;
// Im Lauf ohne Melder: jede zwoelfte Pruefung liest auch eine Datei, die aussieht wie gelesen; bei
// einer Pruefung je 0,4 s alle knapp fuenf Sekunden. Ebenso oft wird ein fehlender Melder neu
// versucht.
constexpr int langsam_alle = 12;

// FNV-1a mit 64 Bit: zwei verschiedene Inhalte gleicher Groesse haben praktisch nie dieselbe Summe,
// und auch eine Datei von 1 MiB ist in einer Millisekunde durch.
std::uint64_t pruefsumme(const std::string& inhalt) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : inhalt) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

enum class Lesung { gelesen, fehlt, unlesbar, veraendert };

// Liest die ganze Datei, wie 'blick' sie sah. Liefert das Lesen nicht so viele Bytes, wie der Blick
// sagte, oder sieht die Datei danach anders aus, schrieb jemand dazwischen: 'veraendert', und der
// Inhalt gilt nicht (ein Launcher, der die Datei gerade geleert hat, schaltete sonst ab). Beides
// braucht es: bei groben Dateizeiten sieht eine geleerte und gleich gross neu geschriebene Datei
// danach aus wie vorher, und eine gleich grosse halbe Datei liefert alle Bytes.
Lesung inhalt_lesen(const std::u16string& pfad, const plattform::Dateistand& blick, std::string& inhalt,
                    std::string& grund) {
    plattform::Ref<plattform::Lesedatei> datei;
    if (const plattform::Ergebnis e = plattform::datei_oeffnen(pfad, datei); !plattform::gelungen(e)) {
        grund = fehlertext(e);
        // Da ist eine Datei, wenn der Blick sie sah: verschwindet sie bis zum Oeffnen, ersetzt sie
        // vielleicht gerade ein Launcher (loeschen, neu anlegen), und der naechste Blick entscheidet.
        return blick.zeit == 0 ? Lesung::fehlt : Lesung::unlesbar;
    }
    std::uint64_t groesse = 0;
    if (!datei->groesse(groesse)) {
        grund = "Groesse nicht lesbar";
        return Lesung::unlesbar;
    }
    if (groesse > groesste_datei) {
        grund = "groesser als 1 MiB";
        return Lesung::unlesbar;
    }
    inhalt.assign(static_cast<size_t>(groesse), '\0');
    std::uint32_t gelesen = 0;
    if (!datei->lesen(inhalt.data(), static_cast<std::uint32_t>(groesse), gelesen)) {
        grund = "Lesen gescheitert";
        return Lesung::unlesbar;
    }
    datei.freigeben();
    inhalt.resize(gelesen);
    grund = "die Datei aendert sich beim Lesen";
    if (gelesen != blick.groesse || plattform::datei_stand(pfad) != blick) return Lesung::veraendert;
    return Lesung::gelesen;
}

}  // namespace

Ladeergebnis einstellungen_laden(const std::u16string& pfad, Einstellungen& ziel, Lesestand& stand,
                                 std::string& grund) {
    if (pfad.empty()) return Ladeergebnis::fehlt;
    // Nach derselben Regel wie die Wache im Lauf: ein Stand gilt erst, wenn ihn ein zweiter Blick
    // 100 ms spaeter genauso sieht (Zeit, Groesse und Pruefsumme), und fehlt die Datei, dann bei
    // zwei Blicken. Ein Blick allein naehme einen Launcher mittendrin: gerade geleert, erst halb
    // geschrieben oder beim Ersetzen (loeschen, neu anlegen) kurz fort - alles hiesse "aus".
    Lesung vorher = Lesung::unlesbar;
    Lesestand vorher_stand;
    for (int versuch = 0;; ++versuch) {
        // Erst der Blick, dann das Lesen, dann der Blick danach: was dazwischen geschrieben wird,
        // gilt nicht als gelesen.
        const plattform::Dateistand blick = plattform::datei_stand(pfad);
        std::string inhalt;
        const Lesung l = inhalt_lesen(pfad, blick, inhalt, grund);
        const Lesestand jetzt{blick.zeit, blick.groesse, l == Lesung::gelesen ? pruefsumme(inhalt) : 0};
        if (versuch > 0) {
            if (l == Lesung::fehlt && vorher == Lesung::fehlt) return Ladeergebnis::fehlt;
            if (l == Lesung::gelesen && vorher == Lesung::gelesen && jetzt == vorher_stand) {
                ziel = einstellungen_zerlegen(inhalt);
                stand = jetzt;
                return Ladeergebnis::gelesen;
            }
            if (l == Lesung::gelesen || l == Lesung::fehlt) grund = "die Datei aendert sich staendig";
        }
        if (versuch == startversuche) return Ladeergebnis::unlesbar;
        vorher = l;
        vorher_stand = jetzt;
        plattform::schlafen(startabstand_ms);
    }
}

namespace {

// Holt ab, was der Melder an der Datei sah; legt ihn an, wo er fehlt oder verstummt ist (der
// Ordner entsteht vielleicht erst nach dem Start). Ein neuer Melder weiss nicht, was vor ihm
// geschah: das naechste Pruefen liest.
void melder_abholen(Einstellungswache& w) {
    if (w.melder && w.melder->lauscht()) {
        if (w.melder->abholen()) w.verdacht = true;
        if (w.melder->lauscht()) return;
    }
    // Ein verstummter Melder haelt unter Windows noch seinen Ordner offen: ein Launcher, der den
    // Ordner loescht und neu anlegt, scheiterte sonst bis zum naechsten Versuch daran.
    w.melder.freigeben();
    // Nach der ersten Pruefung versucht es erst die langsame wieder: ein fehlender Ordner kostet
    // so nicht jedesmal einen Versuch.
    if (w.pruefungen != 1 && w.pruefungen % langsam_alle != 0) return;
    if (plattform::gelungen(plattform::dateimelder_anlegen(w.pfad, w.melder))) w.verdacht = true;
}

}  // namespace

bool einstellungen_pruefen(Einstellungswache& w) {
    ++w.pruefungen;
    melder_abholen(w);
    const plattform::Dateistand blick = plattform::datei_stand(w.pfad);
    w.nachschauen = false;
    // Die Datei ist weg: nichts zu lesen, die Einstellungen bleiben.
    if (blick.zeit == 0) {
        w.gelesen = {};
        w.vorgemerkt = false;
        return false;
    }
    Lesestand stand{blick.zeit, blick.groesse, 0};
    std::string inhalt, grund;
    // Zeit und Groesse wie beim letzten Lesen heissen nicht, dass der Inhalt derselbe ist: grobe
    // Dateizeiten (FAT32 2 s, unter Wine manche Dateisysteme 1 s) und Vorlagen, die beim Kopieren
    // ihre Zeit behalten, bringen neuen Inhalt ohne neue Zeit. Dann entscheidet die Pruefsumme.
    const bool wie_gelesen = blick.zeit == w.gelesen.zeit && blick.groesse == w.gelesen.groesse;
    // Sieht die Datei aus wie gelesen und hat niemand etwas gemeldet, bleibt sie zu. Ohne Melder
    // liest die langsame Pruefung, damit auch grobe Zeiten keinen neuen Stand verstecken.
    const bool ohne_melder = !w.melder || !w.melder->lauscht();
    if (wie_gelesen && !w.verdacht && !w.vorgemerkt && !(ohne_melder && w.pruefungen % langsam_alle == 0)) return false;
    if (wie_gelesen) {
        const Lesung l = inhalt_lesen(w.pfad, blick, inhalt, grund);
        if (l != Lesung::gelesen) {
            // Gesperrt oder gerade weg: die naechste Pruefung sieht wieder nach. Veraendert: der
            // neue Stand soll bald seinen zweiten Blick bekommen.
            w.nachschauen = l == Lesung::veraendert;
            return false;
        }
        // Was der Melder bis hierher sah, hat dieses Lesen gesehen.
        w.verdacht = false;
        stand.pruefsumme = pruefsumme(inhalt);
        if (stand.pruefsumme == w.gelesen.pruefsumme) {
            w.vorgemerkt = false;
            return false;
        }
    }
    // Erst beim zweiten gleichen Blick hat der Schreiber aufgehoert; bis dahin koennte die Datei
    // gerade geleert oder erst halb geschrieben sein.
    if (!w.vorgemerkt || stand != w.vorgemerkt_stand) {
        w.vorgemerkt = true;
        w.vorgemerkt_stand = stand;
        w.nachschauen = true;
        return false;
    }
    if (!wie_gelesen) {
        const Lesung l = inhalt_lesen(w.pfad, blick, inhalt, grund);
        if (l != Lesung::gelesen) {
            // Gesperrt, unlesbar, zu gross: der Stand bleibt vorgemerkt und ungelesen, die naechste
            // Pruefung liest wieder. Zwischen Blick und Lesen veraendert (der Launcher beginnt
            // seinen naechsten Zug): ebenso, nur bald.
            w.nachschauen = l == Lesung::veraendert;
            return false;
        }
        w.verdacht = false;
        stand.pruefsumme = pruefsumme(inhalt);
    }
    w.gelesen = stand;
    w.vorgemerkt = false;
    Einstellungen neu = einstellungen_zerlegen(inhalt);
    if (w.erzwingen) neu.an = 1;
    const Einstellungen& a = w.aktuell;
    if (neu.an == a.an && neu.farbe == a.farbe && neu.leuchten == a.leuchten && neu.smaa == a.smaa &&
        neu.schaerfe == a.schaerfe && neu.pruefbild == a.pruefbild && neu.verfahren == a.verfahren &&
        neu.kontrast == a.kontrast && neu.saettigung == a.saettigung && neu.leuchtstaerke == a.leuchtstaerke)
        return false;
    if (neu.an) einstellungen_zeile(neu);
    w.aktuell = neu;
    return true;
}
