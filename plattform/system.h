// Dienste des Betriebssystems, die Start, Protokoll und Einstellungen brauchen:
// Konsole, Uhr, Umgebung, Dateien, Einzelinstanz, Prozesse, Fehlertexte, Windows-Version
// und die Proben der Fensteraufnahme. Jeder Aufruf entspricht einem Windows-Aufruf.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <algorithm>
#include <string>

#include "plattform/grundlagen.h"

namespace plattform {

// --- Text ------------------------------------------------------------------------
// WideCharToMultiByte mit CP_UTF8, ohne Flags; ungueltige Ersatzpaare werden U+FFFD.
std::string utf8_wandeln(const Breittext& text);
// MultiByteToWideChar mit CP_UTF8.
Breittext utf16_wandeln(const std::string& text);
// 'text' in UTF-8 in einen Puffer von 'groesse' Bytes: abgeschnitten vor einem Zeichen, das nicht
// mehr ganz hineinpasst, immer mit Null abgeschlossen; Antwort: die Zahl der geschriebenen Bytes.
inline int utf8_in_puffer(const Breittext& text, char* puffer, int groesse) {
    if (groesse <= 0) return 0;
    const std::string u = utf8_wandeln(text);
    std::size_t n = std::min(u.size(), static_cast<std::size_t>(groesse - 1));
    if (n < u.size())
        while (n > 0 && (static_cast<unsigned char>(u[n]) & 0xC0) == 0x80) --n;  // u[n] beginnt kein Zeichen
    u.copy(puffer, n);
    puffer[n] = 0;
    return static_cast<int>(n);
}

// --- Konsole -----------------------------------------------------------------
void konsole_utf8_setzen();      // SetConsoleOutputCP(65001)
bool ausgabe_ist_konsole();      // GetConsoleMode auf der Standardausgabe gelingt

// --- Uhr ---------------------------------------------------------------------
std::int64_t zaehler_frequenz();  // QueryPerformanceFrequency
std::int64_t zaehler_stand();     // QueryPerformanceCounter

struct Ortszeit {
    int stunde, minute, sekunde, millisekunde;
};
Ortszeit ortszeit_lesen();        // GetLocalTime

void schlafen(std::uint32_t millisekunden);  // Sleep

// --- Umgebung ----------------------------------------------------------------
// GetEnvironmentVariableW: false, wenn die Variable fehlt.
bool umgebung_lesen(const char16_t* name, Breittext& wert);
// GetEnvironmentVariableA in einen Puffer von 'groesse' Bytes; gibt wie Windows die
// Laenge zurueck (0 = fehlt oder leer, groesser als der Puffer = passt nicht).
std::uint32_t umgebung_lesen_a(const char* name, char* puffer, std::uint32_t groesse);

// Trennzeichen der Pfade dieser Plattform.
char16_t pfadtrenner();

// --- Dateien -----------------------------------------------------------------
// Log-Datei zum Anhaengen, binaer, andere Prozesse duerfen lesen und schreiben; jede Schreibung
// landet am Dateiende, auch wenn ein anderer Prozess gleichzeitig anhaengt. nullptr, wenn sie
// nicht zu oeffnen ist.
std::FILE* datei_anhaengen(const Breittext& pfad);

// Zum Lesen geoeffnete Datei mit voller Freigabe (Lesen, Schreiben, Loeschen).
class Lesedatei : public Objekt {
public:
    virtual bool groesse(std::uint64_t& bytes) = 0;                  // GetFileSizeEx
    virtual bool lesen(void* ziel, std::uint32_t anzahl, std::uint32_t& gelesen) = 0;  // ReadFile
};
// CreateFileW mit OPEN_EXISTING; liefert bei Erfolg die Datei, sonst einen Fehlercode.
Ergebnis datei_oeffnen(const Breittext& pfad, Ref<Lesedatei>& datei);

// Was sich an einer Datei ohne Oeffnen ablesen laesst (GetFileAttributesExW): die letzte
// Schreibzeit als 64-bit-FILETIME (100 ns seit 1601) und die Groesse; beides 0, wenn nicht lesbar.
struct Dateistand {
    std::uint64_t zeit = 0;
    std::uint64_t groesse = 0;
    friend bool operator==(const Dateistand&, const Dateistand&) = default;
};
Dateistand datei_stand(const Breittext& pfad);

// Was eine Datei ausmacht, gleich wie ihr Pfad geschrieben ist (Gross-/Kleinschreibung,
// Kurznamen, Verknuepfungen, ".." ...): Datentraeger und Dateinummer.
struct Dateikennung {
    std::uint64_t datentraeger = 0;  // Seriennummer des Datentraegers (Linux: st_dev)
    std::uint64_t nummer = 0;        // Dateiindex (Linux: st_ino)
    friend bool operator==(const Dateikennung&, const Dateikennung&) = default;
};
// CreateFileW ohne Zugriffsrechte mit voller Freigabe, dann GetFileInformationByHandle;
// false, wenn die Datei nicht da oder nicht zu oeffnen ist.
bool datei_kennung(const Breittext& pfad, Dateikennung& kennung);

// Meldet Aenderungen an einer Datei, ohne sie zu oeffnen: ReadDirectoryChangesW auf ihrem Ordner
// (Namen, Schreibzeit, Groesse, Attribute, Anlegen), gezaehlt nur, was ihren Namen traegt. Ein
// Launcher, der seine Datei ohne Freigabe schreibt, scheitert an jedem Lesen, das gerade offen
// ist; so wird sie nur gelesen, wenn sich etwas getan hat.
class Dateimelder : public Objekt {
public:
    // true, wenn seit dem letzten Abholen etwas an der Datei geschah oder der Melder es nicht
    // sicher weiss (Ueberlauf, gescheitertes Weiterlauschen). Wartet nie (GetOverlappedResult).
    virtual bool abholen() = 0;
    // false, sobald der Melder nichts mehr meldet (Ordner fort, Lauschen gescheitert).
    virtual bool lauscht() = 0;
};
// CreateFileW auf den Ordner (FILE_LIST_DIRECTORY, volle Freigabe, FILE_FLAG_OVERLAPPED), dann das
// erste ReadDirectoryChangesW; ein Fehlercode, wenn der Ordner fehlt oder nichts meldet.
Ergebnis dateimelder_anlegen(const Breittext& pfad, Ref<Dateimelder>& melder);

// Neu angelegte Datei zum Schreiben, ohne Freigabe fuer andere, bis sie losgelassen ist.
class Schreibdatei : public Objekt {
public:
    virtual bool schreiben(const void* daten, std::uint32_t anzahl, std::uint32_t& geschrieben) = 0;  // WriteFile
};
// CreateFileW mit GENERIC_WRITE, ohne Freigabe, CREATE_ALWAYS: eine vorhandene Datei wird leer.
Ergebnis datei_anlegen(const Breittext& pfad, Ref<Schreibdatei>& datei);
Ergebnis datei_loeschen(const Breittext& pfad);  // DeleteFileW

// GetTempPathW mit einem Puffer von 260 Zeichen: der Ordner fuer Zwischendateien, mit dem
// Trennzeichen am Ende; leer, wenn er fehlt oder nicht in den Puffer passt.
Breittext zwischenordner();

// --- Einzelinstanz -----------------------------------------------------------
// CreateMutexW mit angeforderter Besitzuebernahme. 'schon_da' entspricht
// GetLastError() == ERROR_ALREADY_EXISTS. Der Griff bleibt bis zum Prozessende.
Ergebnis einzelinstanz_anlegen(const char16_t* name, bool& schon_da);

// --- COM ---------------------------------------------------------------------
Ergebnis com_starten();  // CoInitializeEx(nullptr, COINIT_MULTITHREADED)

// --- Prozesse ----------------------------------------------------------------
struct Prozesseintrag {
    std::uint32_t kennung = 0;  // Prozess-ID
    Breittext name;             // Name der ausfuehrbaren Datei
};

// Momentaufnahme der laufenden Prozesse (CreateToolhelp32Snapshot).
class Prozessliste : public Objekt {
public:
    virtual bool erster(Prozesseintrag& eintrag) = 0;    // Process32FirstW
    virtual bool naechster(Prozesseintrag& eintrag) = 0; // Process32NextW
};
Ergebnis prozessliste_anlegen(Ref<Prozessliste>& liste);

constexpr std::uint32_t zugriff_synchronisieren = 0x00100000u;   // SYNCHRONIZE
constexpr std::uint32_t zugriff_abfrage_begrenzt = 0x00001000u;  // PROCESS_QUERY_LIMITED_INFORMATION

constexpr std::uint32_t warten_signalisiert = 0;      // WAIT_OBJECT_0
constexpr std::uint32_t warten_zeitablauf = 258;      // WAIT_TIMEOUT
constexpr std::uint32_t warten_fehlgeschlagen = 0xFFFFFFFFu;  // WAIT_FAILED

// Griff auf einen Prozess, den eine wiederverwendete Prozess-ID nicht taeuschen kann.
class Prozess : public Objekt {
public:
    virtual std::uint32_t warten(std::uint32_t millisekunden) = 0;  // WaitForSingleObject
};
Ergebnis prozess_oeffnen(std::uint32_t zugriff, std::uint32_t kennung, Ref<Prozess>& prozess);

// Beendet den ganzen Prozess sofort, ohne Aufraeumen: keine Destruktoren, keine atexit-Aufrufe,
// kein Abmelden der DLLs (TerminateProcess des eigenen Prozesses).
[[noreturn]] void prozess_sofort_beenden(std::uint32_t code);

// --- Fehlertexte ---------------------------------------------------------------
// FormatMessageW aus dem System, Sprache 0; leer, wenn das System keinen Text hat.
Breittext systemmeldung(std::uint32_t code);

// --- Bildschirmskalierung ------------------------------------------------------------
// Wie der Faden Fensterlagen sieht. Nur "pro Bildschirm" bekommt echte Bildpunkte; sonst rechnet
// Windows bei einer Anzeigeskalierung ueber 100 % Klientrechtecke und ClientToScreen um, die
// Rahmen der Aufnahme aber nicht, und die Ueberlagerung laege neben dem Spiel.
enum class Dpibewusstsein : std::uint8_t { unbekannt, keins, system, pro_bildschirm };
struct Dpilage {
    Dpibewusstsein vorher = Dpibewusstsein::unbekannt;  // wie der Faden beim Start war
    Dpibewusstsein jetzt = Dpibewusstsein::unbekannt;   // nach dem Versuch, es zu aendern
    bool prozess = false;  // gesetzt fuer den ganzen Prozess (sonst, wenn ueberhaupt, nur fuer den Faden)
};
// GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()). Ist der Faden nicht pro
// Bildschirm (eine Kompatibilitaetseinstellung der exe oder eine vom Launcher geerbte),
// SetProcessDpiAwarenessContext mit Version 2, dann 1; verweigert Windows das (die Vorgabe des
// Prozesses steht schon fest), SetThreadDpiAwarenessContext ebenso. Die Funktionen gibt es erst ab
// Windows 10 1607 und werden darum zur Laufzeit gesucht; fehlen sie: unbekannt, nichts geschieht.
// Vor jedem Aufruf, der Fensterlagen liest oder setzt.
Dpilage dpi_bewusstsein_sichern();

// --- Windows-Version und Aufnahmefaehigkeiten ------------------------------------
struct Versionsangabe {
    std::uint32_t haupt = 0, neben = 0, build = 0;
};
// RtlGetVersion aus ntdll; false, wenn ntdll, die Funktion oder der Aufruf fehlt.
bool rtl_version(Versionsangabe& version);

// GraphicsCaptureSession.IsSupported; ein Fehler (etwa fehlende Klasse) als Code.
Ergebnis aufnahme_unterstuetzt(bool& ja);
// ApiInformation.IsPropertyPresent(typ, eigenschaft).
Ergebnis eigenschaft_vorhanden(const char16_t* typ, const char16_t* eigenschaft, bool& ja);
// Welche Aufnahme laeuft und warum, wo das nicht selbstverstaendlich ist (unter Wine: "ueber GDI
// unter Wine 10.0 (Windows.Graphics.Capture fehlt)"); leer, wo es nur die des Systems gibt.
std::string aufnahmeweg_beschreibung();
// Eine Zeile ueber die Sitzung, wo das Programm seine Ueberlagerung nicht pruefen kann (unter Wine
// in gamescope); leer sonst.
std::string sitzung_beschreibung();
// Wie viele Bilder die Aufnahme seit dem Start auf ihrem eigenen Faden verwarf, weil dort etwas
// scheiterte (das Lesen des Fensters, eine Textur); nur die Aufnahme ueber GDI hat so einen Faden,
// sonst 0.
std::uint32_t aufnahme_verworfene_bilder();

// Was die Ueberlagerung unter Wine anders macht als unter Windows; auf Windows ist beides aus.
struct Ueberlagerungsweg {
    // Sie gehoert dem Spielfenster (Wine gibt das als WM_TRANSIENT_FOR weiter): so halten
    // Fenstermanager sie ueber dem Spiel, auch wenn sie es im randlosen Vollbild in ihre oberste
    // Schicht heben, wo kein "immer oben" hinreicht.
    bool besitzer_spiel = false;
    // Der Ablauf liest den Schirm an Punkten der Ueberlagerung nach und sagt, wenn dort das Spiel
    // statt ihrer zu sehen ist; nur unter Wine entscheidet ein Fenstermanager ueber die Reihenfolge.
    bool schirmprobe = false;
};
Ueberlagerungsweg ueberlagerungsweg();

}  // namespace plattform
