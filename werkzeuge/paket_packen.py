#!/usr/bin/env python3
"""Packt Kranich-Bild.exe, LIESMICH.txt und SHA256SUMS in ein Zip, Byte fuer Byte gleich bei
gleicher Eingabe: feste Reihenfolge, Zeit und Rechte aus dem Commit, nicht aus der Uhr.

Aufruf: paket_packen.py EXE LIESMICH ZEITPUNKT ZIELORDNER ZIPNAME
ZEITPUNKT sind Sekunden seit 1970 (SOURCE_DATE_EPOCH, die Zeit des Commits). Im ZIELORDNER
liegen danach die drei Dateien einzeln und das Zip.
"""
import hashlib
import os
import sys
import time
import zipfile

# Fuer Spieler unter Windows: Zeilenende CRLF, nur ASCII (Umlaute als ae, oe, ue, ss).
def liesmich_fuer_windows(text_bytes):
    try:
        text = text_bytes.decode("ascii")
    except UnicodeDecodeError as fehler:
        sys.exit(f"LIESMICH: kein reines ASCII an Byte {fehler.start}")
    zeilen = text.replace("\r\n", "\n").split("\n")
    if zeilen and zeilen[-1] == "":
        zeilen.pop()
    return ("\r\n".join(zeilen) + "\r\n").encode("ascii")


def eintrag(name, zeitpunkt):
    # Zip kennt nur Ortszeit ohne Zone und erst ab 1980; UTC ist fuer alle Bauenden dieselbe.
    zeit = time.gmtime(max(zeitpunkt, 315532800))[:6]
    info = zipfile.ZipInfo(name, date_time=zeit)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 3
    info.external_attr = 0o100644 << 16
    return info


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    exe_pfad, liesmich_pfad, zeitpunkt, ziel, zipname = sys.argv[1:]
    zeitpunkt = int(zeitpunkt)
    dateien = {
        "Kranich-Bild.exe": open(exe_pfad, "rb").read(),
        "LIESMICH.txt": liesmich_fuer_windows(open(liesmich_pfad, "rb").read()),
    }
    # Zeilen wie die von sha256sum, damit "sha256sum -c SHA256SUMS" im entpackten Ordner haelt.
    dateien["SHA256SUMS"] = "".join(
        f"{hashlib.sha256(inhalt).hexdigest()}  {name}\n" for name, inhalt in dateien.items()).encode("ascii")

    os.makedirs(ziel, exist_ok=True)
    for name, inhalt in dateien.items():
        with open(os.path.join(ziel, name), "wb") as f:
            f.write(inhalt)
    with zipfile.ZipFile(os.path.join(ziel, zipname), "w") as z:
        for name, inhalt in dateien.items():
            z.writestr(eintrag(name, zeitpunkt), inhalt, compresslevel=9)


if __name__ == "__main__":
    main()
