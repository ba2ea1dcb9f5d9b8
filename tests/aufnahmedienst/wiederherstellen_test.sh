#!/usr/bin/env bash
# werkzeuge/mit-aufnahmedienst gilt nur fuer seinen Befehl: darin nimmt das Programm ueber
# Windows.Graphics.Capture auf, danach wieder mit dem, was Wine selbst kann (GDI), mit Wines
# d3d11.dll, auch wenn der Befehl scheitert; sein Exit-Code kommt durch. $1: Kranich-Bild.exe
set -u
werkzeuge="$(cd "$(dirname "$0")/../../werkzeuge" && pwd)"
. "$werkzeuge/wine-baum"
wine_umgebung
programm="$1"
d3d11="$wine_baum$WINEPREFIX/drive_c/windows/system32/d3d11.dll"
fehler=0
pruefen() {  # Beschreibung, erwartet, Ist
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FEHLER: $1: erwartet '$2', ist '$3'"; fehler=1; fi
}
aufnahme() { "$@" "$werkzeuge/wine-lauf" "$programm" --umgebung 2>/dev/null | tr -d '\r' | sed -n 's/^Aufnahme ueber \([^ ]*\) .*/\1/p'; }

vorher="$(sha256sum <"$d3d11")"
pruefen "ohne Dienst" "GDI" "$(aufnahme)"
pruefen "mit Dienst" "Windows.Graphics.Capture" "$(aufnahme "$werkzeuge/mit-aufnahmedienst")"
pruefen "danach" "GDI" "$(aufnahme)"
pruefen "d3d11.dll danach" "$vorher" "$(sha256sum <"$d3d11")"
"$werkzeuge/mit-aufnahmedienst" sh -c 'exit 3'
pruefen "Exit-Code des Befehls" 3 $?
pruefen "nach einem scheiternden Befehl" "GDI" "$(aufnahme)"
pruefen "d3d11.dll nach einem scheiternden Befehl" "$vorher" "$(sha256sum <"$d3d11")"
exit $fehler
