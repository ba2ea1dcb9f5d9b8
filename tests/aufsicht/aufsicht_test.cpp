// Die Ueberwachung gegen echte Prozesse, den Ersatz-Desktop und die Einstellungsdatei auf der
// Platte; die Laeufe sind Probelaeufe mit gezielten Fehlern, die Zeit laeuft mit der Szene.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "plattform/fenster.h"
#include "protokoll/protokoll.h"
#include "tests/aufsicht/szene.h"
#include "tests/grundlagen/kindlauf.h"

namespace {

using Zeilen = std::vector<std::string>;

int zaehlen(const Zeilen& z, const std::string& zeile) {
    return static_cast<int>(std::count(z.begin(), z.end(), zeile));
}

// Ein einmaliges Ereignis, sobald die Zeit der Szene 'ab' erreicht.
std::function<void(int, int, double)> einmal_ab(double ab, std::function<void()> tun, int im_lauf = 1) {
    auto getan = std::make_shared<bool>(false);
    return [=](int lauf, int, double zeit) {
        if (lauf == im_lauf && zeit >= ab && !*getan) {
            *getan = true;
            tun();
        }
    };
}

const std::string fensterzeile = "OMSI-Fenster: Klasse KranichProbeSpiel, 800x600";

}  // namespace

TEST(Aufsicht, FensterBeimErstenSuchenStartetOhnePruefung) {
    // Die Datei schaltet schon vor dem ersten Suchen ab; geprueft wird erst im Lauf, und die neue
    // Datei gilt beim zweiten Blick eine Zehntelsekunde spaeter.
    const std::string o = frischer_ordner("aufsicht-sofort");
    const auto e = im_kind([&] {
        Szene s(o);
        spielfenster_anlegen(s.spiel.kennung());
        einstellungen_schreiben(s.datei, "bild_an=0\n");
        return s.fuehren();
    });
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.zeilen(), (Zeilen{fensterzeile, "probe: start 1, Schaerfen 0.35", "probe: bericht bei 0.1 s",
                                  "probe: beenden", "Ende: abgeschaltet."}));
}

TEST(Aufsicht, BerichteNach10SDannAlle60SUndAmEnde) {
    const std::string o = frischer_ordner("aufsicht-berichte");
    const auto e = im_kind([&] {
        Szene s(o);
        spielfenster_anlegen(s.spiel.kennung());
        s.buch.im_schritt = einmal_ab(100.0, [&] { s.spiel.beenden(); });
        return s.fuehren();
    });
    EXPECT_EQ(e.code, 0);
    const Zeilen z = e.zeilen();
    ASSERT_EQ(z.size(), 7u) << e.ausgabe;
    EXPECT_EQ(Zeilen(z.begin(), z.begin() + 4), (Zeilen{fensterzeile, "probe: start 1, Schaerfen 0.35",
                                                        "probe: bericht bei 10.0 s", "probe: bericht bei 70.0 s"}));
    // Das Ende des Spiels faellt in die naechste Pruefung, hoechstens eine halbe Sekunde spaeter.
    EXPECT_TRUE(std::regex_match(z[4], std::regex(R"(probe: bericht bei 100\.[0-5] s)"))) << z[4];
    EXPECT_EQ(Zeilen(z.begin() + 5, z.end()), (Zeilen{"probe: beenden", "Ende: OMSI beendet."}));
}

TEST(Aufsicht, EndenVonAussenBeimWartenUndImLauf) {
    enum class Was { spiel, launcher, abschalten };
    struct Fall {
        Was was;
        bool im_lauf;
        std::string ende;
    };
    const Fall faelle[] = {
        {Was::spiel, false, "Ende: OMSI beendet."},      {Was::launcher, false, "Ende: Launcher beendet."},
        {Was::abschalten, false, "Ende: abgeschaltet."}, {Was::spiel, true, "Ende: OMSI beendet."},
        {Was::launcher, true, "Ende: Launcher beendet."}, {Was::abschalten, true, "Ende: abgeschaltet."},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.ende + (f.im_lauf ? " im Lauf" : " beim Warten"));
        const std::string o = frischer_ordner("aufsicht-aussen");
        const auto e = im_kind([&] {
            Szene s(o, true);
            auto tun = [&s, was = f.was] {
                if (was == Was::spiel) s.spiel.beenden();
                if (was == Was::launcher) s.launcher->beenden();
                if (was == Was::abschalten) einstellungen_schreiben(s.datei, "bild_an=0\n");
            };
            if (f.im_lauf) {
                spielfenster_anlegen(s.spiel.kennung());
                s.buch.im_schritt = einmal_ab(20.0, tun);
            } else {
                int schlaefe = 0;
                s.takt.beim_schlafen = [&](std::uint32_t) {
                    if (++schlaefe == 2) tun();
                };
            }
            return s.fuehren();
        });
        EXPECT_EQ(e.code, 0);
        const Zeilen z = e.zeilen();
        if (f.im_lauf) {
            ASSERT_EQ(z.size(), 6u) << e.ausgabe;
            EXPECT_EQ(z[2], "probe: bericht bei 10.0 s");
            EXPECT_TRUE(std::regex_match(z[3], std::regex(R"(probe: bericht bei 20\.[0-5] s)"))) << z[3];
            EXPECT_EQ(z[4], "probe: beenden");
        } else {
            // Zwei halbe Sekunden gewartet, beim dritten Suchen ist es vorbei; kein Lauf. Die
            // geaenderte Datei gilt erst beim zweiten Blick, eine Zehntelsekunde spaeter.
            Zeilen erwartet{"probe: schlafen 500 ms", "probe: schlafen 500 ms"};
            if (f.was == Was::abschalten) erwartet.push_back("probe: schlafen 100 ms");
            erwartet.push_back(f.ende);
            EXPECT_EQ(z, erwartet);
        }
        EXPECT_EQ(z.back(), f.ende);
    }
}

TEST(Aufsicht, SpaetesFensterWirdGefunden) {
    const std::string o = frischer_ordner("aufsicht-spaet");
    const auto e = im_kind([&] {
        Szene s(o);
        int schlaefe = 0;
        s.takt.beim_schlafen = [&](std::uint32_t) {
            if (++schlaefe == 3) spielfenster_anlegen(s.spiel.kennung());
        };
        s.buch.im_schritt = einmal_ab(3.0, [&] { s.spiel.beenden(); });
        return s.fuehren();
    });
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.zeilen(), (Zeilen{"probe: schlafen 500 ms", "probe: schlafen 500 ms", "probe: schlafen 500 ms",
                                  fensterzeile, "probe: start 1, Schaerfen 0.35", "probe: bericht bei 3.1 s",
                                  "probe: beenden", "Ende: OMSI beendet."}));
}

TEST(Aufsicht, EinstellungenImLauf) {
    // Geaenderte Schaerfe: Einstellungszeile, der Lauf bekommt den Datensatz und zeichnet neu.
    // Mit --erzwingen schaltet bild_an=0 nicht ab, die uebrigen Werte gelten trotzdem.
    for (const bool erzwingen : {false, true}) {
        SCOPED_TRACE(erzwingen ? "erzwungen" : "normal");
        const std::string o = frischer_ordner("aufsicht-einstellungen");
        const auto e = im_kind([&] {
            Szene s(o, false, erzwingen);
            spielfenster_anlegen(s.spiel.kennung());
            const std::string neu = erzwingen ? "bild_an=0\nbild_schaerfe=60\n" : "bild_an=1\nbild_schaerfe=60\n";
            auto aendern = einmal_ab(20.0, [&] { einstellungen_schreiben(s.datei, neu); });
            auto ende = einmal_ab(30.0, [&] { s.spiel.beenden(); });
            s.buch.im_schritt = [&](int lauf, int schritt, double zeit) {
                aendern(lauf, schritt, zeit);
                ende(lauf, schritt, zeit);
            };
            return s.fuehren();
        });
        EXPECT_EQ(e.code, 0);
        const Zeilen z = e.zeilen();
        ASSERT_EQ(z.size(), 8u) << e.ausgabe;
        EXPECT_EQ(z[3], "Einstellungen: Farbe und Belichtung an, Ueberstrahlen an, Kantenglaettung an, Schaerfen 60 %");
        EXPECT_EQ(z[4], "probe: neue Einstellungen, Schaerfen 0.60, neu zeichnen");
        EXPECT_EQ(z.back(), "Ende: OMSI beendet.");
    }
}

TEST(Aufsicht, GeschlossenesFensterStartetNeuUndWartetAufDasNaechste) {
    const std::string o = frischer_ordner("aufsicht-neustart");
    const auto e = im_kind([&] {
        Szene s(o);
        plattform::Fenstergriff f = spielfenster_anlegen(s.spiel.kennung());
        auto schliessen = einmal_ab(15.0, [&] { plattform::fenster_zerstoeren(f); });
        auto ende = einmal_ab(2.0, [&] { s.spiel.beenden(); }, 2);
        s.buch.im_schritt = [&](int lauf, int schritt, double zeit) {
            schliessen(lauf, schritt, zeit);
            ende(lauf, schritt, zeit);
        };
        int schlaefe = 0;
        s.takt.beim_schlafen = [&](std::uint32_t) {
            if (++schlaefe == 3) spielfenster_anlegen(s.spiel.kennung());
        };
        return s.fuehren();
    });
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.zeilen(),
              (Zeilen{fensterzeile, "probe: start 1, Schaerfen 0.35", "probe: bericht bei 10.0 s",
                      "probe: bericht bei 15.0 s", "probe: beenden", "Aufnahme vorbei: OMSI-Fenster geschlossen",
                      "probe: schlafen 1000 ms", "probe: schlafen 500 ms", "probe: schlafen 500 ms", fensterzeile,
                      "probe: start 2, Schaerfen 0.35", "probe: bericht bei 17.0 s", "probe: beenden",
                      "Ende: OMSI beendet."}));
}

TEST(Aufsicht, SechstesEndeVonSelbstGibt7) {
    // Jeder Lauf geht gut ueber zwei Minuten; der Zaehler erholt sich trotzdem nicht.
    const std::string o = frischer_ordner("aufsicht-sieben");
    const auto e = im_kind([&] {
        Szene s(o);
        spielfenster_anlegen(s.spiel.kennung());
        s.buch.ende_nach_schritten = 20000;
        return s.fuehren();
    });
    EXPECT_EQ(e.code, 7);
    const Zeilen z = e.zeilen();
    EXPECT_EQ(zaehlen(z, "Aufnahme vorbei: Grafikgeraet verloren"), 6);
    EXPECT_EQ(zaehlen(z, "probe: schlafen 1000 ms"), 5);
    EXPECT_EQ(zaehlen(z, "probe: start 6, Schaerfen 0.35"), 1);
    EXPECT_EQ(zaehlen(z, "probe: beenden"), 6);
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(z[z.size() - 2], "Aufnahme vorbei: Grafikgeraet verloren");
    EXPECT_EQ(z.back(), "Zu viele Neustarts - die Bildverbesserung bleibt fuer diese OMSI-Sitzung aus.");
}

// Ein Lauf, der mit Code endet (unter Wine: der Compositor kam in seiner Frist nicht zurueck), startet
// nicht neu und verbraucht keinen der Neustarts, die fuer Fehler gedacht sind: nach fuenf Enden von
// selbst endet das sechste mit seinem Code, nicht mit 7.
TEST(Aufsicht, LaufMitEndcodeStartetNichtNeu) {
    const std::string o = frischer_ordner("aufsicht-endcode");
    const auto e = im_kind([&] {
        Szene s(o);
        spielfenster_anlegen(s.spiel.kennung());
        s.buch.ende_nach_schritten = 50;
        s.buch.im_schritt = [&s](int lauf, int, double) {
            if (lauf < 6) return;
            s.buch.ende_code = 4;
            s.buch.ende_text = "kein Compositor haelt die Fensterbilder mehr, seit 30 s";
        };
        return s.fuehren();
    });
    EXPECT_EQ(e.code, 4);
    const Zeilen z = e.zeilen();
    EXPECT_EQ(zaehlen(z, "Aufnahme vorbei: Grafikgeraet verloren"), 5);
    EXPECT_EQ(zaehlen(z, "probe: start 6, Schaerfen 0.35"), 1);
    EXPECT_EQ(zaehlen(z, "probe: beenden"), 6);
    ASSERT_FALSE(z.empty());
    EXPECT_EQ(z.back(), "Ende: kein Compositor haelt die Fensterbilder mehr, seit 30 s.");
}

TEST(Aufsicht, FehlgeschlagenerStartWirdNichtWiederholt) {
    struct Fall {
        std::uint32_t code;
        int exit;
    };
    // Ein Start, der ohne Code scheitert, kommt beim Launcher nicht als normales Ende an.
    for (const Fall f : {Fall{3, 3}, Fall{4, 4}, Fall{6, 6}, Fall{0, 6}}) {
        const std::string o = frischer_ordner("aufsicht-start");
        const auto e = im_kind([&] {
            Szene s(o);
            spielfenster_anlegen(s.spiel.kennung());
            s.buch.start_scheitert = true;
            s.buch.start_code = f.code;
            s.buch.start_fehler = "Grafikgeraet nicht anlegbar: 0x887A0004";
            return s.fuehren();
        });
        EXPECT_EQ(e.code, f.exit);
        EXPECT_EQ(e.zeilen(), (Zeilen{fensterzeile, "probe: start 1, Schaerfen 0.35",
                                      "Start fehlgeschlagen: Grafikgeraet nicht anlegbar: 0x887A0004",
                                      "probe: beenden"}));
    }

    // Haengt das Aufraeumen des halb gebauten Laufs, endet der Prozess trotzdem mit dem Code des Starts.
    const std::string o = frischer_ordner("aufsicht-start-haengt");
    const auto e = im_kind([&] {
        Szene s(o);
        spielfenster_anlegen(s.spiel.kennung());
        s.buch.start_scheitert = true;
        s.buch.start_code = 4;
        s.buch.start_fehler = "Fenster nicht aufnehmbar: 0x80004005";
        s.buch.beenden_haengt_in_lauf = 1;
        s.buch.beenden_haengt_ms = 5000;
        return s.fuehren();
    });
    EXPECT_EQ(e.code, 4);
    EXPECT_EQ(e.zeilen(), (Zeilen{fensterzeile, "probe: start 1, Schaerfen 0.35",
                                  "Start fehlgeschlagen: Fenster nicht aufnehmbar: 0x80004005", "probe: beenden",
                                  "Aufraeumen haengt - Notausgang."}));
}

TEST(Aufsicht, NotausgangBeimHaengendenAufraeumen) {
    // Nach dem Ende des Spiels: 0. Nach einem Ende der Aufnahme, vor einem Neustart: 8; die Wache
    // des ersten, zuegig beendeten Laufs wacht dabei spaet auf und bleibt still.
    const std::string o = frischer_ordner("aufsicht-notausgang");
    const auto nach_spielende = im_kind([&] {
        Szene s(o);
        spielfenster_anlegen(s.spiel.kennung());
        s.buch.im_schritt = einmal_ab(1.0, [&] { s.spiel.beenden(); });
        s.buch.beenden_haengt_in_lauf = 1;
        s.buch.beenden_haengt_ms = 5000;
        return s.fuehren();
    });
    EXPECT_EQ(nach_spielende.code, 0);
    Zeilen z = nach_spielende.zeilen();
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(Zeilen(z.end() - 2, z.end()), (Zeilen{"probe: beenden", "Aufraeumen haengt - Notausgang."}));
    EXPECT_EQ(zaehlen(z, "Ende: OMSI beendet."), 0);

    const auto nach_aufnahmeende = im_kind([&] {
        Szene s(o);
        spielfenster_anlegen(s.spiel.kennung());
        s.buch.ende_nach_schritten = 100;
        s.buch.beenden_haengt_in_lauf = 2;
        s.buch.beenden_haengt_ms = 5000;
        return s.fuehren();
    });
    EXPECT_EQ(nach_aufnahmeende.code, 8);
    z = nach_aufnahmeende.zeilen();
    EXPECT_EQ(zaehlen(z, "probe: start 2, Schaerfen 0.35"), 1);
    EXPECT_EQ(zaehlen(z, "Aufnahme vorbei: Grafikgeraet verloren"), 1);
    EXPECT_EQ(zaehlen(z, "Aufraeumen haengt - Notausgang."), 1);
    EXPECT_EQ(z.back(), "Aufraeumen haengt - Notausgang.");

    // Ein Lauf, der mit einem Code endet (kein Compositor mehr): auch haengend kommt dieser Code an,
    // nicht 0 wie ein normales Ende.
    const auto nach_endcode = im_kind([&] {
        Szene s(o);
        spielfenster_anlegen(s.spiel.kennung());
        s.buch.ende_nach_schritten = 50;
        s.buch.ende_code = 4;
        s.buch.ende_text = "kein Compositor haelt die Fensterbilder mehr, seit 30 s";
        s.buch.beenden_haengt_in_lauf = 1;
        s.buch.beenden_haengt_ms = 5000;
        return s.fuehren();
    });
    EXPECT_EQ(nach_endcode.code, 4);
    EXPECT_EQ(nach_endcode.zeilen().back(), "Aufraeumen haengt - Notausgang.");
}

TEST(Aufsicht, AufraeumenUnterDreiSekundenUeberlebtDieWache) {
    // Ein langsames, aber fertig werdendes Aufraeumen ist kein Haengen: das Programm endet normal.
    const std::string o = frischer_ordner("aufsicht-langsam");
    const auto e = im_kind([&] {
        Szene s(o);
        spielfenster_anlegen(s.spiel.kennung());
        s.buch.im_schritt = einmal_ab(1.0, [&] { s.spiel.beenden(); });
        s.buch.beenden_haengt_in_lauf = 1;
        s.buch.beenden_haengt_ms = 2500;
        return s.fuehren();
    });
    EXPECT_EQ(e.code, 0);
    const Zeilen z = e.zeilen();
    ASSERT_GE(z.size(), 2u) << e.ausgabe;
    EXPECT_EQ(Zeilen(z.end() - 2, z.end()), (Zeilen{"probe: beenden", "Ende: OMSI beendet."})) << e.ausgabe;
}

// Ein Launcher, der die Datei an Ort und Stelle neu schreibt: erst leeren und den Abschnitt
// schreiben, 40 ms spaeter den Rest, alle 0,7 s und jedesmal mit anderer Schaerfe. Keine
// Pruefung darf den halben Stand nehmen (er hat kein bild_an=1 und schaltete ab), und jeder
// fertige Stand gilt binnen einer halben Sekunde (auf die 8-ms-Schritte genau, in denen die
// Ueberwachung auf die Uhr sieht).
TEST(Aufsicht, LauncherSchreibtInZuegen) {
    const std::string o = frischer_ordner("aufsicht-zuege");
    struct Zug {
        double zeit;
        float schaerfe;
    };
    const auto e = im_kind([&] {
        Szene s(o);
        spielfenster_anlegen(s.spiel.kennung());
        namespace fs = std::filesystem;
        // Die Zeiten der Zuege setzt der Test selbst: die Szene laeuft schneller als die Uhr
        // des Dateisystems, und zwei Zuege bekaemen sonst leicht dieselbe Schreibzeit.
        const auto basis = fs::last_write_time(s.datei);
        int zuege = 0;
        auto schreiben = [&](const std::string& text, std::ios::openmode art) {
            std::ofstream(s.datei, std::ios::binary | art) << text;
            fs::last_write_time(s.datei, basis + std::chrono::milliseconds(10 * ++zuege));
        };
        std::vector<Zug> fertig;  // wann welcher Stand fertig geschrieben war
        double naechster = 10.0;
        bool halb = false;
        s.buch.im_schritt = [&](int, int, double zeit) {
            if (!halb && zeit >= naechster && zeit < 40.0) {
                schreiben("[Launcher]\nsprache=de\n", std::ios::trunc);
                halb = true;
            } else if (halb && zeit >= naechster + 0.04) {
                const int prozent = fertig.size() % 2 ? 40 : 60;
                schreiben("bild_an=1\nbild_schaerfe=" + std::to_string(prozent) + "\n", std::ios::app);
                fertig.push_back({zeit, prozent / 100.0f});
                halb = false;
                naechster += 0.7;
            }
            if (zeit >= 45.0) s.spiel.beenden();
        };
        std::size_t angekommen = 0;
        int fehler = 0;
        s.buch.bei_einstellungen = [&](const Einstellungen& neu, double zeit) {
            if (angekommen >= fertig.size() || neu.schaerfe != fertig[angekommen].schaerfe ||
                zeit - fertig[angekommen].zeit > 0.5 + 2 * 0.008) {
                Protokoll::zeile("FEHLER: Stand %zu kam bei %.3f s", angekommen, zeit);
                ++fehler;
            }
            ++angekommen;
        };
        const int code = s.fuehren();
        if (angekommen != fertig.size()) Protokoll::zeile("FEHLER: %zu von %zu Staenden", angekommen, fertig.size());
        return fehler || angekommen != fertig.size() ? 90 : code;
    });
    EXPECT_EQ(e.code, 0) << e.ausgabe;
    const Zeilen z = e.zeilen();
    ASSERT_FALSE(z.empty());
    EXPECT_EQ(z.back(), "Ende: OMSI beendet.") << e.ausgabe;
}
