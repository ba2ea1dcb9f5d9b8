#!/usr/bin/env python3
"""Prueft, dass Kranich-Bild.exe beide Wege der Aufnahme traegt: Windows.Graphics.Capture (es holt
seine Klassen ueber RoGetActivationFactory, Symbole aus plattform::winrt) und das Lesen ueber GDI
fuer Wine (Symbole aus plattform::gdi, BitBlt), und die Wahl zwischen ihnen (plattform::aufnahmewahl).

Aufruf: aufnahme_beide_wege.py PROGRAMM OBJDUMP NM
"""
import subprocess
import sys

programm, objdump, nm = sys.argv[1:4]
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


imp = importe(programm)
alle = set().union(*imp.values()) if imp else set()
for funktion, weg in (("RoGetActivationFactory", "Windows.Graphics.Capture"), ("BitBlt", "GDI")):
    if funktion not in alle:
        fehler.append(f"Kranich-Bild.exe importiert {funktion} nicht (ohne die Aufnahme ueber {weg}?)")

symbole = subprocess.run([nm, "-C", programm], check=True, capture_output=True, text=True).stdout.splitlines()
if not symbole:
    fehler.append("Programm ohne Symboltabelle: die Symbolpruefung braucht sie")
for teil in ("plattform::winrt::", "plattform::gdi::", "plattform::dienst::", "plattform::aufnahmewahl()"):
    if not any(teil in s for s in symbole):
        fehler.append(f"Kranich-Bild.exe ohne Symbole aus {teil}")

if fehler:
    print("\n".join(fehler))
    sys.exit(1)
print("Kranich-Bild.exe mit beiden Wegen der Aufnahme und der Wahl zwischen ihnen")
