#!/usr/bin/env python3
"""Kranich-Bild.exe haelt nichts fest, was vom Ort oder Zeitpunkt des Baus abhaengt.

Sonst gaebe derselbe Commit, anderswo oder an einem anderen Tag gebaut, eine andere Datei, und
niemand koennte das ausgelieferte Paket nachbauen und vergleichen (werkzeuge/paket tut das
zweimal; hier die schnelle Pruefung des gewoehnlichen Baus).

Aufruf: ohne_bauspuren.py EXE QUELLORDNER BAUORDNER -- COMPILER OPTIONEN... PROBE.cpp
Mit COMPILER und den Optionen des Programms uebersetzt der Test PROBE.cpp, die __FILE__
festhaelt: auch kuenftiger Code mit __FILE__ (etwa assert) darf keinen Baupfad einbringen.
"""
import datetime
import os
import struct
import subprocess
import sys
import tempfile


def pe_zeitstempel(daten):
    """Die Zeitstempel des PE-Kopfes und der Verzeichnisse, die einen haben, als (Ort, Wert)."""
    pe = struct.unpack_from("<I", daten, 0x3C)[0]
    if daten[pe:pe + 4] != b"PE\0\0":
        sys.exit("keine PE-Datei")
    stempel = [("PE-Kopf", struct.unpack_from("<I", daten, pe + 8)[0])]
    abschnitte_anzahl = struct.unpack_from("<H", daten, pe + 6)[0]
    optional = pe + 24
    optional_groesse = struct.unpack_from("<H", daten, pe + 20)[0]
    abschnitte = [struct.unpack_from("<8sIIII", daten, optional + optional_groesse + 40 * i)
                  for i in range(abschnitte_anzahl)]

    def datei_ort(rva):
        for _, groesse, adresse, roh_groesse, roh_ort in abschnitte:
            if adresse <= rva < adresse + max(groesse, roh_groesse):
                return roh_ort + rva - adresse
        return None

    verzeichnisse = optional + 112  # PE32+: Datenverzeichnisse hinter dem festen Teil
    for nummer, name, stempel_ort in [(0, "Exporte", 4), (2, "Ressourcen", 4)]:
        rva, groesse = struct.unpack_from("<II", daten, verzeichnisse + 8 * nummer)
        ort = datei_ort(rva) if groesse else None
        if ort is not None:
            stempel.append((name, struct.unpack_from("<I", daten, ort + stempel_ort)[0]))
    rva, groesse = struct.unpack_from("<II", daten, verzeichnisse + 8 * 6)
    ort = datei_ort(rva) if groesse else None
    for i in range(groesse // 28 if ort is not None else 0):
        stempel.append((f"Fehlersuche {i}", struct.unpack_from("<I", daten, ort + 28 * i + 4)[0]))
    return stempel


def spuren(daten, texte):
    """Welche der Texte (als ASCII/UTF-8 oder UTF-16) in den Bytes stehen."""
    return [t for t in texte if t.encode() in daten or t.encode("utf-16-le") in daten]


def main():
    trenner = sys.argv.index("--")
    exe, quelle, bau = sys.argv[1:trenner]
    uebersetzen = sys.argv[trenner + 1:]
    daten = open(exe, "rb").read()
    fehler = []

    for ort, wert in pe_zeitstempel(daten):
        if wert != 0:
            fehler.append(f"Zeitstempel im {ort}: {wert}")

    # Baupfade; "/" am Ende, damit kein zufaellig gleicher Anfang eines Textes zaehlt.
    pfade = {os.path.realpath(quelle) + "/", os.path.realpath(bau) + "/", quelle.rstrip("/") + "/",
             bau.rstrip("/") + "/"}
    for pfad in spuren(daten, sorted(pfade)):
        fehler.append(f"Baupfad in der exe: {pfad}")
    # __DATE__ und ISO-Datum des Tages (gestern und heute, falls der Bau ueber Mitternacht lief).
    for tag in [datetime.date.today() - datetime.timedelta(days=1), datetime.date.today()]:
        monat = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()[tag.month - 1]
        datum_c = f"{monat} {tag.day:2d} {tag.year}"
        for datum in spuren(daten, [datum_c, tag.isoformat()]):
            fehler.append(f"Baudatum in der exe: {datum}")

    with tempfile.TemporaryDirectory() as ordner:
        objekt = os.path.join(ordner, "probe.o")
        subprocess.run(uebersetzen + ["-c", "-o", objekt], check=True)
        probe = open(objekt, "rb").read()
        quelldatei = os.path.realpath(uebersetzen[-1])
        if quelldatei.encode() in probe or os.path.dirname(quelldatei).encode() in probe:
            fehler.append("__FILE__ haelt mit den Optionen des Baus den Pfad der Quelle fest")
        if os.path.basename(quelldatei).encode() not in probe:
            fehler.append("die Probe haelt __FILE__ gar nicht fest - prueft so nichts")

    if fehler:
        print("\n".join(fehler))
        sys.exit(1)
    print("Keine Baupfade und keine Bauzeit in der exe")


if __name__ == "__main__":
    main()
