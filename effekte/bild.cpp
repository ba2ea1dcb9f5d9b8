#include "effekte/bild.h"

#include <algorithm>
#include <cmath>

Schalter schalter_bestimmen(const Einstellungen& e) {
    Schalter s;
    s.pruefbild = e.pruefbild != 0;
    s.farbe = e.farbe != 0 && !s.pruefbild;
    s.leuchten = e.leuchten != 0 && !s.pruefbild;
    s.smaa = e.smaa != 0 && !s.pruefbild;
    s.schaerfen = e.schaerfe > 0.0f && !s.pruefbild;
    return s;
}

Bild bild_fuellen(const Einstellungen& e, std::int32_t breite, std::int32_t hoehe, double zeit) {
    const Schalter s = schalter_bestimmen(e);
    const float w = static_cast<float>(breite);
    const float h = static_cast<float>(hoehe);

    Bild b{};
    auto setzen = [](float (&r)[4], float x, float y, float z, float v) {
        r[0] = x;
        r[1] = y;
        r[2] = z;
        r[3] = v;
    };
    setzen(b.g_leuchten, e.leucht_schwelle, e.leucht_knie, e.leuchtstaerke, e.nacht_anhebung);
    setzen(b.g_belichtung, e.belichtung_ziel, e.belichtung_min, e.belichtung_max, s.farbe ? 1.0f : 0.0f);
    setzen(b.g_ton, s.farbe ? e.belichtung : 1.0f, e.weisspunkt, s.farbe ? e.kontrast : 1.0f,
           s.farbe ? e.saettigung : 1.0f);
    setzen(b.g_bild, s.farbe ? e.farbtemperatur : 0.0f, s.farbe ? e.toenung : 0.0f, s.farbe ? e.vignette : 0.0f,
           e.rauschen);
    setzen(b.g_anhebung, 0.0f, 0.0f, 0.0f, s.farbe ? static_cast<float>(e.verfahren) : -1.0f);
    setzen(b.g_gamma, 1.0f, 1.0f, 1.0f, static_cast<float>(std::fmod(zeit, 1000.0)));
    setzen(b.g_verstaerk, 1.0f, 1.0f, 1.0f, 0.0f);
    // Ohne Groesse (vor dem ersten Einrichten) keine Division durch null.
    setzen(b.g_metrik, breite > 0 ? 1.0f / w : 0.0f, hoehe > 0 ? 1.0f / h : 0.0f, w, h);
    setzen(b.g_schaerfe, e.schaerfe, e.flaechen_daempfung, s.schaerfen ? 1.0f : 0.0f, s.pruefbild ? 1.0f : 0.0f);
    setzen(b.g_seite, hoehe != 0 ? w / h : 1.0f, 0.0f, 0.0f, 0.0f);
    return b;
}

float anpassungsrate(const Einstellungen& e, bool zurueckgesetzt, double dt) {
    if (zurueckgesetzt) return 1.0f;
    const double tempo = std::max(static_cast<double>(e.anpassung_tempo), 0.01);
    return static_cast<float>(1.0 - std::exp(-dt * tempo));
}

float unschaerfe_schritt(const Einstellungen& e, int stufe) {
    static constexpr float faktoren[unschaerfe_stufen] = {1.0f, 2.0f, 3.0f, 5.0f};
    const float radius = e.leucht_radius > 0.0f ? e.leucht_radius : 1.0f;
    return faktoren[std::clamp(stufe, 0, unschaerfe_stufen - 1)] * radius;
}
