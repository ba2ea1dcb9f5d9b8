// LIESMICH.txt ist, was Spieler und Launcher-Bauer vom Programm wissen: jeder Schluessel der
// Einstellungsdatei mit Bereich und Vorgabe, jeder Exit-Code. Geprueft gegen den Code selbst: die
// Schluessel, die der Zerleger kennt, die Codes aus start/endcodes.h, und Bereich und Vorgabe
// jeder Zeile dadurch, wie der Zerleger die genannten Werte liest.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "einstellungen/einstellungen.h"

namespace {

std::string lesen(const std::string& relativ) {
    std::ifstream f(std::string(KRANICH_QUELLE) + "/" + relativ, std::ios::binary);
    EXPECT_TRUE(f) << relativ;
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> zeilen(const std::string& text) {
    std::vector<std::string> z;
    std::istringstream s(text);
    for (std::string zeile; std::getline(s, zeile);) z.push_back(zeile);
    return z;
}

// Die Zeilen eines Abschnitts "N. Titel" bis zum naechsten Abschnitt.
std::vector<std::string> abschnitt(const std::string& text, const std::string& titel) {
    std::vector<std::string> z;
    bool drin = false;
    const std::regex kopf(R"(^[0-9]+\. .*)");
    for (const std::string& zeile : zeilen(text)) {
        if (std::regex_match(zeile, kopf)) drin = zeile.find(titel) != std::string::npos;
        else if (drin) z.push_back(zeile);
    }
    return z;
}

// Die Felder mit Schluessel, als Zahlen: so vergleicht der Test zwei Datensaetze ohne das
// Fuellbyte. Ein neuer Schluessel, dessen Feld hier fehlt, faellt in "wirkt" unten auf.
std::vector<double> werte(const Einstellungen& e) {
    return {double(e.an),       double(e.farbe),    double(e.leuchten),   double(e.smaa),
            e.schaerfe,         double(e.pruefbild), double(e.verfahren), e.kontrast,
            e.saettigung,       e.leuchtstaerke};
}

std::vector<double> gelesen(const std::string& schluessel, const std::string& wert) {
    return werte(einstellungen_zerlegen(schluessel + "=" + wert + "\n"));
}

struct Schluesselzeile {
    std::string unten, art, oben, vorgabe;
};

// "  bild_kontrast       0.5 bis 2.0  Vorgabe 1.02 ..." und "  bild_an  0 oder 1  Vorgabe 0 ..."
std::map<std::string, Schluesselzeile> schluesselzeilen() {
    std::map<std::string, Schluesselzeile> m;
    const std::regex muster(R"(^\s+(bild_[a-z_]+)\s+(\S+) (bis|oder) (\S+)\s+Vorgabe (\S+).*)");
    std::smatch t;
    for (const std::string& zeile : abschnitt(lesen("dokumente/LIESMICH.txt"), "Einstellungen"))
        if (std::regex_match(zeile, t, muster)) {
            EXPECT_EQ(m.count(t[1]), 0u) << "zweimal beschrieben: " << t[1];
            m[t[1]] = {t[2], t[3], t[4], t[5]};
        }
    return m;
}

std::set<std::string> schluessel_im_code() {
    std::set<std::string> s;
    const std::string code = lesen("einstellungen/einstellungen.cpp");
    const std::regex muster(R"re("(bild_[a-z_]+)")re");
    for (auto i = std::sregex_iterator(code.begin(), code.end(), muster); i != std::sregex_iterator(); ++i)
        s.insert((*i)[1]);
    return s;
}

TEST(Liesmich, BeschreibtGenauDieSchluesselDesZerlegers) {
    const auto beschrieben = schluesselzeilen();
    const auto im_code = schluessel_im_code();
    ASSERT_FALSE(im_code.empty());
    for (const std::string& s : im_code) EXPECT_EQ(beschrieben.count(s), 1u) << "fehlt in LIESMICH.txt: " << s;
    for (const auto& [s, z] : beschrieben) EXPECT_EQ(im_code.count(s), 1u) << "kennt das Programm nicht: " << s;
}

// Bereich und Vorgabe so, wie der Zerleger sie liest: die Vorgabe gibt den Datensatz einer leeren
// Datei, Werte weit ausserhalb landen auf den genannten Grenzen, und die Grenzen unterscheiden
// sich (der Schluessel wirkt). Schalter: einer der beiden Werte ist die Vorgabe, der andere nicht.
TEST(Liesmich, BereichUndVorgabeJedesSchluesselsStimmen) {
    const std::vector<double> vorgaben = werte(einstellungen_zerlegen(""));
    for (const auto& [s, z] : schluesselzeilen()) {
        SCOPED_TRACE(s);
        EXPECT_EQ(gelesen(s, z.vorgabe), vorgaben) << "Vorgabe " << z.vorgabe;
        EXPECT_NE(gelesen(s, z.unten), gelesen(s, z.oben)) << "wirkt nicht";
        if (z.art == "bis") {
            EXPECT_EQ(gelesen(s, "-1e9"), gelesen(s, z.unten)) << "Untergrenze " << z.unten;
            EXPECT_EQ(gelesen(s, "1e9"), gelesen(s, z.oben)) << "Obergrenze " << z.oben;
            // Knapp innerhalb ist noch nicht die Grenze: sonst waere der Bereich zu weit beschrieben.
            // Knapp heisst eine Einheit, wenn die Grenzen ganze Zahlen sind (bild_verfahren schneidet
            // auf ganze Zahlen ab), sonst ein Tausendstel des Bereichs.
            const bool ganz = z.unten.find('.') == std::string::npos && z.oben.find('.') == std::string::npos;
            const double unten = std::stod(z.unten), oben = std::stod(z.oben);
            const double schritt = ganz ? 1.0 : (oben - unten) / 1000;
            EXPECT_NE(gelesen(s, std::to_string(unten + schritt)), gelesen(s, z.unten));
            EXPECT_NE(gelesen(s, std::to_string(oben - schritt)), gelesen(s, z.oben));
            // "ein Wert, der keine Zahl ist, gibt die Vorgabe"
            EXPECT_EQ(gelesen(s, "abc"), vorgaben) << "keine Zahl";
        } else {
            EXPECT_EQ(z.unten + z.oben, "01") << "ein Schalter ist 0 oder 1";
            // Nur der andere Wert als die Vorgabe schaltet um, "ja" oder "true" aendern nichts.
            for (const char* anderes : {"ja", "true", "2", ""}) EXPECT_EQ(gelesen(s, anderes), vorgaben) << anderes;
        }
    }
}

TEST(Liesmich, BeschreibtGenauDieExitCodesDesProgramms) {
    std::set<int> im_code;
    const std::string code = lesen("start/endcodes.h");
    const std::regex konstante(R"(constexpr int code_[a-z_]+ = ([0-9]+);)");
    for (auto i = std::sregex_iterator(code.begin(), code.end(), konstante); i != std::sregex_iterator(); ++i)
        im_code.insert(std::stoi((*i)[1]));
    ASSERT_FALSE(im_code.empty());

    std::set<int> beschrieben;
    const std::regex zeile_muster(R"(^  ([0-9]+)  +\S.*)");
    std::smatch t;
    for (const std::string& zeile : abschnitt(lesen("dokumente/LIESMICH.txt"), "Exit-Codes"))
        if (std::regex_match(zeile, t, zeile_muster)) beschrieben.insert(std::stoi(t[1]));
    EXPECT_EQ(beschrieben, im_code);
}

// Fuer Spieler unter Windows: reines ASCII (Umlaute als ae, oe, ue, ss), in jedem Editor lesbar
// ohne Umbruch. Das Zeilenende CRLF setzt werkzeuge/paket beim Packen.
TEST(Liesmich, IstSchlichterText) {
    const std::vector<std::string> z = zeilen(lesen("dokumente/LIESMICH.txt"));
    ASSERT_FALSE(z.empty());
    for (size_t i = 0; i < z.size(); ++i) {
        EXPECT_LE(z[i].size(), 79u) << "Zeile " << i + 1;
        for (const char c : z[i])
            EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "Zeile " << i + 1 << ": Byte " << int(static_cast<unsigned char>(c));
    }
}

}  // namespace
