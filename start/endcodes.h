// Die Exit-Codes des Programms: was der Launcher am Ende erfaehrt. LIESMICH.txt (dokumente/)
// erklaert jeden einzelnen mit dem, was der Launcher dann tun sollte; ein Test haelt beides gleich.
#pragma once

// OMSI oder der Launcher endete, die Bildverbesserung ist aus, eine andere laeuft schon,
// --umgebung ist fertig; auch der Notausgang beim letzten Aufraeumen.
constexpr int code_normal = 0;
constexpr int code_unbekannte_angabe = 1;
// Windows kann keine Fenster aufnehmen (vor Windows 10 1903).
constexpr int code_keine_aufnahme = 2;
// Die drei Fehlschlaege beim Start eines Laufs.
constexpr int code_grafikgeraet = 3;
constexpr int code_aufnahmestart = 4;
constexpr int code_kette_oder_ueberlagerung = 6;
// OMSI laeuft nicht oder sein Prozess laesst sich nicht oeffnen.
constexpr int code_kein_omsi = 5;
// Die Aufnahme endete einmal mehr, als Neustarts erlaubt sind.
constexpr int code_zu_viele_neustarts = 7;
// Das Aufraeumen vor einem Neustart hing laenger als die Wache wartet.
constexpr int code_notausgang = 8;
// Ein Ende ohne eigenen Code: COM laesst sich nicht starten oder das Ersatzfenster entsteht nicht.
constexpr int code_sonst_gescheitert = 9;
// Die Einstellungsdatei ist da, laesst sich beim Start aber auch nach einer Sekunde nicht lesen
// (gesperrt, keine Rechte, zu gross). Nicht 0: der Launcher hielte das fuer "bild_an ist aus",
// obwohl die Datei vielleicht "an" sagt.
constexpr int code_einstellungen_unlesbar = 10;
