#!/usr/bin/env python3
"""Prueft, dass Kranich-Bild.exe nur die echte Aufnahme enthaelt und Kranich-Bild-Probe.exe nur
die Probeaufnahme: am Merkmal der Probeaufnahme, an den Importen (die echte Aufnahme holt ihre
Klassen ueber RoGetActivationFactory) und an den Symbolen der echten Aufnahme (plattform::winrt).

Aufruf: aufnahme_getrennt.py PROGRAMM PROBEPROGRAMM OBJDUMP NM
"""
import subprocess
import sys

programm, probe, objdump, nm = sys.argv[1:5]
merkmal = b"Kranich-Probeaufnahme"
fehler = []


def importe(datei):
    """Die importierten Funktionen je DLL (Namen der DLLs klein geschrieben)."""
    ausgabe = subprocess.run([objdump, "-p", datei], check=True, capture_output=True, text=True).stdout
    je_dll, dll = {}, None
    for zeile in ausgabe.splitlines():
        zeile = zeile.strip()
        if zeile.startswith("DLL Name:"):
            dll = zeile.split(":", 1)[1].strip().lower()
            je_dll[dll] = set()
        elif dll and zeile and zeile.split()[-1].isidentifier() and len(zeile.split()) == 3:
            je_dll[dll].add(zeile.split()[-1])
        elif not zeile:
            dll = None
    return je_dll


def symbole(datei):
    return subprocess.run([nm, "-C", datei], check=True, capture_output=True, text=True).stdout.splitlines()


if merkmal in open(programm, "rb").read():
    fehler.append("Kranich-Bild.exe enthaelt das Merkmal der Probeaufnahme")
if merkmal not in open(probe, "rb").read():
    fehler.append("Kranich-Bild-Probe.exe ohne das Merkmal der Probeaufnahme (falsch gebunden?)")

imp_programm, imp_probe = importe(programm), importe(probe)
if not any("RoGetActivationFactory" in f for f in imp_programm.values()):
    fehler.append("Kranich-Bild.exe importiert RoGetActivationFactory nicht (ohne echte Aufnahme?)")
laufzeit = sorted(d for d in imp_probe if d.startswith("api-ms-win-core-winrt") or d == "combase.dll")
if laufzeit:
    fehler.append("Kranich-Bild-Probe.exe importiert die Windows-Laufzeit: " + ", ".join(laufzeit))

sym_programm, sym_probe = symbole(programm), symbole(probe)
if not sym_programm or not sym_probe:
    fehler.append("Programme ohne Symboltabelle: die Symbolpruefung braucht sie")
if not any("plattform::winrt::" in s for s in sym_programm):
    fehler.append("Kranich-Bild.exe ohne Symbole aus plattform::winrt (ohne echte Aufnahme?)")
echte = [s for s in sym_probe if "plattform::winrt::" in s]
if echte:
    fehler.append("Kranich-Bild-Probe.exe enthaelt die echte Aufnahme: " + echte[0])
probe_im_programm = [s for s in sym_programm if "plattform::probe::" in s]
if probe_im_programm:
    fehler.append("Kranich-Bild.exe enthaelt Symbole der Probeaufnahme: " + probe_im_programm[0])

if fehler:
    print("\n".join(fehler))
    sys.exit(1)
print("Kranich-Bild.exe nur mit der echten Aufnahme, Kranich-Bild-Probe.exe nur mit der Probeaufnahme")
