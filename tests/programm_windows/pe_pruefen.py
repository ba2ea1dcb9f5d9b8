#!/usr/bin/env python3
"""Prueft Kranich-Bild.exe: PE32+-Konsolenprogramm mit Manifest und Versionsangaben."""
import struct
import sys

daten = open(sys.argv[1], "rb").read()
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

# VS_FIXEDFILEINFO: Signatur, Strukturversion, dann Datei- und Produktversion 1.1.167.0
fest = daten.find(struct.pack("<I", 0xFEEF04BD))
if fest < 0:
    fehler.append("keine feste Versionsangabe")
else:
    datei_ms, datei_ls, prod_ms, prod_ls = struct.unpack_from("<IIII", daten, fest + 8)
    if (datei_ms, datei_ls, prod_ms, prod_ls) != (0x00010001, 0x00A70000, 0x00010001, 0x00A70000):
        fehler.append("Version nicht 1.1.167.0")

if fehler:
    print("\n".join(fehler))
    sys.exit(1)
print("PE32+, Konsole, Manifest und Version 1.1.167.0 in Ordnung")
