// Die Zeilen, mit denen der Ablauf sagt, warum der Spieler das verbesserte Bild nicht sieht, obwohl
// das Spiel laeuft: an einer Stelle, damit sie zusammenpassen.
#pragma once

namespace bildsperre_zeilen {

// Der Compositor ist im Lauf fort (grafik/schirmprobe.h, ablauf/fensterbildwache.h); %d ist die Frist
// in Sekunden.
inline constexpr char compositor_fort[] =
    "Compositor fort: Wine liest OMSI unter der Ueberlagerung nicht mehr (kein Compositor haelt die "
    "Fensterbilder) - die Ueberlagerung ist versteckt, OMSI ist unverbessert zu sehen. Den Compositor des "
    "Desktops wieder einschalten (bei picom ohne unredir-if-possible); kommt in %d s keiner, endet die "
    "Bildverbesserung.";
inline constexpr char compositor_wieder[] = "Compositor wieder da: das verbesserte Bild ist wieder zu sehen.";
// Das Ende des Laufs nach der Frist (Code 4 wie beim Start ohne Compositor).
inline constexpr char compositor_ende[] = "kein Compositor haelt die Fensterbilder mehr, seit %d s";
// Der Bericht statt "versteckt", solange der Compositor als fort gilt.
inline constexpr char bericht_ohne_compositor[] = "versteckt, kein Compositor";

}  // namespace bildsperre_zeilen
