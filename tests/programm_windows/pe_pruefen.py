#!/usr/bin/env python3
"""Prueft Kranich-Bild.exe: PE32+-Konsolenprogramm mit Manifest und Versionsangaben.

Aufruf: pe_pruefen.py EXE VERSION (die Version aus project(), etwa 1.1.167)."""
import re
import struct
import sys

daten = open(sys.argv[1], "rb").read()
haupt, neben, flick = (int(teil) for teil in sys.argv[2].split("."))
version = f"{haupt}.{neben}.{flick}.0"
fehler = []

pe = struct.unpack_from("<I", daten, 0x3C)[0]
if daten[pe:pe + 4] != b"PE\0\0":
    sys.exit("keine PE-Datei")
optional = pe + 24
if struct.unpack_from("<H", daten, optional)[0] != 0x20B:
    fehler.append("nicht PE32+")
if struct.unpack_from("<H", daten, optional + 68)[0] != 3:
    fehler.append("kein Konsolenprogramm (Subsystem 3)")

for text in [b"<dpiAwareness", b"PerMonitorV2", b">true/pm<", b'level="asInvoker"', b'uiAccess="false"',
             b"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"]:
    if text not in daten:
        fehler.append("Manifest ohne " + text.decode())

for schluessel, wert in [("FileDescription", "Kranich Bildverbesserung fuer OMSI 2"),
                         ("OriginalFilename", "Kranich-Bild.exe")]:
    if (schluessel + "\0").encode("utf-16-le") not in daten or wert.encode("utf-16-le") not in daten:
        fehler.append("Versionsangabe ohne " + schluessel)

if ('version="' + version + '"').encode() not in daten:
    fehler.append("Manifest nicht mit Version " + version)
# Ein Eintrag: Schluessel, Null, bis zu einem Zeichen Auffuellung auf 32 Bit, dann der Wert.
for schluessel in ["FileVersion", "ProductVersion"]:
    muster = (re.escape((schluessel + "\0").encode("utf-16-le")) + b"(?:\0\0)?"
              + re.escape((version + "\0").encode("utf-16-le")))
    if not re.search(muster, daten):
        fehler.append(schluessel + " nicht " + version)

# VS_FIXEDFILEINFO: Signatur, Strukturversion, dann Datei- und Produktversion als Zahlen
fest = daten.find(struct.pack("<I", 0xFEEF04BD))
if fest < 0:
    fehler.append("keine feste Versionsangabe")
else:
    datei_ms, datei_ls, prod_ms, prod_ls = struct.unpack_from("<IIII", daten, fest + 8)
    zahlen = ((haupt << 16) | neben, flick << 16)
    if (datei_ms, datei_ls) != zahlen or (prod_ms, prod_ls) != zahlen:
        fehler.append("Version nicht " + version)

if fehler:
    print("\n".join(fehler))
    sys.exit(1)
print("PE32+, Konsole, Manifest und Version " + version + " in Ordnung")
