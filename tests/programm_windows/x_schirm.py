#!/usr/bin/env python3
"""Was ein Spieler sieht, ohne Wines GDI: das Spiel (eine Kopie des Programms als
Omsi.exe --ersatzfenster) in einem Prozess, Kranich-Bild mit dem Pruefbild in einem anderen, und
der X-Schirm, wie xwd ihn zurueckliest. Laeuft unter werkzeuge/mit-dxvk (oder einem anderen
Desktop mit Compositor) auf dessen Anzeige.

Bestanden, wenn auf dem Schirm alle vier Flecken des Probebilds umgekehrt zu sehen sind und keiner
in seiner eigenen Farbe (die Ueberlagerung deckt das Spiel ganz), und wenn das Programm mit dem
Spiel mit 0 endet.

Aufruf: x_schirm.py WERKZEUGE PROGRAMM ORDNER
"""
import os
import shutil
import struct
import subprocess
import sys
import time

# Farben der Flecken des Probebilds (selbsttest/probebild.h): die drei oben links, der unten rechts.
FLECKEN = [(200, 40, 40), (40, 180, 60), (30, 60, 200), (250, 200, 0)]
SPIEL_SEKUNDEN = 25


def windows_pfad(pfad):
    return "Z:" + pfad.replace("/", "\\")


def schirm_lesen(werkzeuge, ordner):
    """Der ganze X-Schirm der Anzeige als (breite, hoehe, Zeile fuer Zeile (r, g, b))."""
    datei = os.path.join(ordner, "schirm.xwd")
    subprocess.run(["bash", "-c", '. "$0/wine-baum" && cd / && im_baum xwd -root -display "$wine_anzeige" -out "$1"',
                    werkzeuge, datei], check=True)
    d = open(datei, "rb").read()
    kopf = struct.unpack(">25I", d[:100])
    kopfgroesse, breite, hoehe = kopf[0], kopf[4], kopf[5]
    reihenfolge, bits, zeile, farben = kopf[7], kopf[11], kopf[12], kopf[19]
    assert bits in (24, 32) and zeile >= breite * 4, kopf
    bild = d[kopfgroesse + farben * 12:]

    def punkt(x, y):
        p = bild[y * zeile + x * 4:y * zeile + x * 4 + 4]
        return (p[2], p[1], p[0]) if reihenfolge == 0 else (p[1], p[2], p[3])
    return breite, hoehe, punkt


def zaehlen(breite, hoehe, punkt):
    """Jeden zweiten Punkt in jeder zweiten Zeile: wie viele zeigen welchen Fleck, wie oder umgekehrt."""
    eigene, umgekehrte = [0] * 4, [0] * 4
    for y in range(0, hoehe, 2):
        for x in range(0, breite, 2):
            p = punkt(x, y)
            for i, f in enumerate(FLECKEN):
                if max(abs(a - b) for a, b in zip(p, f)) < 9:
                    eigene[i] += 1
                if max(abs(a - (255 - b)) for a, b in zip(p, f)) < 9:
                    umgekehrte[i] += 1
    return eigene, umgekehrte


def ganz_umgekehrt(umgekehrte):
    """Ganz zu sehen sind im Ersatzfenster (640 x 360) gezaehlt 300 Punkte je Fleck oben links und 75
    des Flecks unten rechts; die Raender duerfen geglaettet sein."""
    return all(u >= 280 for u in umgekehrte[:3]) and umgekehrte[3] >= 70


def main():
    werkzeuge, programm, ordner = sys.argv[1:4]
    shutil.rmtree(ordner, ignore_errors=True)
    os.makedirs(ordner)
    omsi, ini = os.path.join(ordner, "Omsi.exe"), os.path.join(ordner, "launcher.ini")
    shutil.copy(programm, omsi)
    with open(ini, "wb") as f:
        f.write(b"[Launcher]\r\nbild_an=1\r\nbild_pruefbild=1\r\n")
    lauf = os.path.join(werkzeuge, "wine-lauf")
    spiel = subprocess.Popen([lauf, omsi, "--ersatzfenster", str(SPIEL_SEKUNDEN)],
                             stdout=open(os.path.join(ordner, "spiel.txt"), "w"), stderr=subprocess.STDOUT)
    time.sleep(3)
    ausgabe = os.path.join(ordner, "ausgabe.txt")
    bild = subprocess.Popen([lauf, programm, "--omsi", "auto", "--einstellungen", windows_pfad(ini)],
                            stdout=open(ausgabe, "w"), stderr=subprocess.STDOUT)
    fehler = []
    # Start und erstes Bild brauchen unter Last unterschiedlich lange; das ist kein Zeitmass.
    ende = time.monotonic() + SPIEL_SEKUNDEN - 8
    eigene = umgekehrte = None
    while time.monotonic() < ende and bild.poll() is None:
        time.sleep(2)
        eigene, umgekehrte = zaehlen(*schirm_lesen(werkzeuge, ordner))
        if ganz_umgekehrt(umgekehrte) and not any(eigene):
            break
    print(f"X-Schirm: Flecken in eigener Farbe {eigene}, umgekehrt {umgekehrte}")
    if not umgekehrte or not ganz_umgekehrt(umgekehrte) or any(eigene):
        fehler.append("auf dem X-Schirm liegt das Pruefbild nicht ganz ueber dem Spiel")
    try:
        code = bild.wait(timeout=SPIEL_SEKUNDEN + 60)
    except subprocess.TimeoutExpired:
        bild.kill()
        code = None
    spiel.wait(timeout=60)
    if code != 0:
        fehler.append(f"das Programm endete nicht mit dem Spiel mit 0, sondern mit {code}")
    if fehler:
        print(open(ausgabe, errors="replace").read())
    for f in fehler:
        print("FEHLER:", f)
    return 1 if fehler else 0


if __name__ == "__main__":
    sys.exit(main())
