// UTF-8 und UTF-16 ineinander, wie es Windows' Codeseite 65001 tut.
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

Breittext utf16_wandeln(const std::string& text) {
    Breittext aus;
    aus.reserve(text.size());
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        char32_t z = b[i];
        int folge = 0;
        if (z >= 0xF0 && z <= 0xF4) {
            z &= 0x07;
            folge = 3;
        } else if (z >= 0xE0) {
            z &= 0x0F;
            folge = 2;
        } else if (z >= 0xC2 && z < 0xE0) {
            z &= 0x1F;
            folge = 1;
        } else if (z >= 0x80) {
            aus += u'\uFFFD';
            ++i;
            continue;
        }
        size_t j = i + 1;
        for (int k = 0; k < folge; ++k, ++j) {
            if (j >= n || (b[j] & 0xC0) != 0x80) break;
            z = (z << 6) | (b[j] & 0x3F);
        }
        if (j != i + 1 + static_cast<size_t>(folge) || z > 0x10FFFF || (z >= 0xD800 && z <= 0xDFFF)) {
            aus += u'\uFFFD';
            i = (j > i + 1) ? j : i + 1;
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

}  // namespace plattform
