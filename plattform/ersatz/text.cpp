// UTF-8 und UTF-16 ineinander, wie es Windows' Codeseite 65001 tut.
#include "plattform/ersatz/text.h"
#include "plattform/system.h"

namespace plattform {

std::string utf8_wandeln(const Breittext& text) {
    std::string aus;
    aus.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t z = text[i];
        if (z >= 0xD800 && z <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            z = 0x10000 + ((z - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (z >= 0xD800 && z <= 0xDFFF) {
            z = 0xFFFD;  // einzelne Haelfte eines Ersatzpaars
        }
        if (z < 0x80) {
            aus += static_cast<char>(z);
        } else if (z < 0x800) {
            aus += static_cast<char>(0xC0 | (z >> 6));
            aus += static_cast<char>(0x80 | (z & 0x3F));
        } else if (z < 0x10000) {
            aus += static_cast<char>(0xE0 | (z >> 12));
            aus += static_cast<char>(0x80 | ((z >> 6) & 0x3F));
            aus += static_cast<char>(0x80 | (z & 0x3F));
        } else {
            aus += static_cast<char>(0xF0 | (z >> 18));
            aus += static_cast<char>(0x80 | ((z >> 12) & 0x3F));
            aus += static_cast<char>(0x80 | ((z >> 6) & 0x3F));
            aus += static_cast<char>(0x80 | (z & 0x3F));
        }
    }
    return aus;
}

namespace {

// Das zweite Byte engt den Bereich ein (Unicode 3.9, Tabelle 3-7): so gibt es keine ueberlangen
// Formen (etwa E0 80 80 als getarnte Null), keine Ersatzhaelften und nichts ueber U+10FFFF.
// Ungueltiges wird entweder wie bei MultiByteToWideChar ein U+FFFD je angefangenem, dann
// abgebrochenem Teil, oder ('umkehrbar') jedes ungueltige Byte einzeln seine Ersatzhaelfte.
Breittext dekodieren(const std::string& text, bool umkehrbar) {
    Breittext aus;
    aus.reserve(text.size());
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char kopf = b[i];
        if (kopf < 0x80) {
            aus += static_cast<char16_t>(kopf);
            ++i;
            continue;
        }
        char32_t z = 0;
        int folge = 0;
        unsigned char unten = 0x80, oben = 0xBF;  // erlaubt fuer das zweite Byte
        if (kopf >= 0xC2 && kopf <= 0xDF) {
            z = kopf & 0x1F;
            folge = 1;
        } else if (kopf >= 0xE0 && kopf <= 0xEF) {
            z = kopf & 0x0F;
            folge = 2;
            if (kopf == 0xE0) unten = 0xA0;
            if (kopf == 0xED) oben = 0x9F;
        } else if (kopf >= 0xF0 && kopf <= 0xF4) {
            z = kopf & 0x07;
            folge = 3;
            if (kopf == 0xF0) unten = 0x90;
            if (kopf == 0xF4) oben = 0x8F;
        } else {
            aus += umkehrbar ? static_cast<char16_t>(0xDC00 + kopf) : u'\uFFFD';
            ++i;
            continue;
        }
        size_t j = i + 1;
        for (int k = 0; k < folge && j < n; ++k, ++j) {
            const unsigned char c = b[j];
            if (k == 0 ? (c < unten || c > oben) : (c & 0xC0) != 0x80) break;
            z = (z << 6) | (c & 0x3F);
        }
        if (j != i + 1 + static_cast<size_t>(folge)) {
            if (umkehrbar) {
                aus += static_cast<char16_t>(0xDC00 + kopf);
                ++i;  // die Folgebytes bekommen ihren eigenen Versuch
            } else {
                aus += u'\uFFFD';
                i = j;
            }
            continue;
        }
        i = j;
        if (z >= 0x10000) {
            z -= 0x10000;
            aus += static_cast<char16_t>(0xD800 + (z >> 10));
            aus += static_cast<char16_t>(0xDC00 + (z & 0x3FF));
        } else {
            aus += static_cast<char16_t>(z);
        }
    }
    return aus;
}

}  // namespace

Breittext utf16_wandeln(const std::string& text) { return dekodieren(text, false); }

namespace ersatz {

Breittext umkehrbar_utf16(const std::string& bytes) { return dekodieren(bytes, true); }

std::string umkehrbar_bytes(const Breittext& text) {
    std::string aus;
    Breittext stueck;  // gewoehnlicher Text zwischen zwei Ersatzbytes
    auto stueck_anhaengen = [&] {
        aus += utf8_wandeln(stueck);
        stueck.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t z = text[i];
        // Eine einzelne untere Haelfte DC80..DCFF steht fuer ein Byte; eine vollstaendige
        // Ersatzfolge davor hat utf8_wandeln schon mit ihrer oberen Haelfte verbraucht.
        const bool paarteil = i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
        if (z >= 0xDC80 && z <= 0xDCFF && !paarteil) {
            stueck_anhaengen();
            aus += static_cast<char>(z - 0xDC00);
        } else {
            stueck += z;
        }
    }
    stueck_anhaengen();
    return aus;
}

}  // namespace ersatz

}  // namespace plattform
