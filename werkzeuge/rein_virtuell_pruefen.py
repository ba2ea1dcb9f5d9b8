#!/usr/bin/env python3
"""Findet Aufrufe rein virtueller Methoden in Objektdateien und Bibliotheken des Windows-Baus.

Erklaert eine Datei eine abstrakte Schnittstelle mit interner Bindung (etwa im anonymen
Namensraum), weiss GCC, dass es kein Objekt dieser Art geben kann, und setzt fuer jeden
Aufruf ueber einen Zeiger darauf einen direkten Aufruf von __cxa_pure_virtual ein. Das
statische Binden laesst diesen Verweis offen; das Programm springt an Adresse 0 und stuerzt
genau dort ab, wo Windows die Methode wirklich anbietet (unter Wine nicht). Ein Verweis
auf __cxa_pure_virtual aus Code ist also immer dieser Fehler; in einer vtable (Daten) steht
er zu Recht.

  rein_virtuell_pruefen.py OBJDUMP DATEI...             prueft die Dateien
  rein_virtuell_pruefen.py OBJDUMP --binden BEFEHL...  prueft die Eingaben des Bindebefehls
                                                       und fuehrt ihn danach aus (als
                                                       CMAKE_CXX_LINKER_LAUNCHER)

Exit-Code 0: kein solcher Verweis; 1: gefunden (je Fund eine Zeile); 2: falscher Aufruf
oder eine Datei war nicht lesbar.
"""
import os
import re
import shlex
import subprocess
import sys

ZIEL = "__cxa_pure_virtual"
ENDUNGEN = (".obj", ".o", ".a")


def befehl_lesen(argumente):
    """Der Bindebefehl mit aufgeloesten Antwortdateien (@datei)."""
    ergebnis = []
    for a in argumente:
        if a.startswith("@") and os.path.isfile(a[1:]):
            with open(a[1:], encoding="utf-8") as f:
                ergebnis.extend(shlex.split(f.read()))
        else:
            ergebnis.append(a)
    return ergebnis


def eingaben(befehl):
    """Objektdateien und Bibliotheken, die der Bindebefehl mit Pfad nennt."""
    return [a for a in befehl[1:] if a.endswith(ENDUNGEN) and os.path.isfile(a)]


def ausgabedatei(befehl):
    """Die Datei hinter -o, oder None."""
    for i, a in enumerate(befehl[:-1]):
        if a == "-o":
            return befehl[i + 1]
    return None


def funde(objdump, datei):
    """(Mitglied, Abschnitt) je Verweis auf ZIEL aus einem ausfuehrbaren Abschnitt."""
    lauf = subprocess.run([objdump, "-h", "-r", datei], capture_output=True, text=True)
    if lauf.returncode != 0:
        raise OSError(f"{objdump} -h -r {datei}: {lauf.stderr.strip()}")
    ergebnis = []
    mitglied = datei
    code = set()         # ausfuehrbare Abschnitte des aktuellen Mitglieds
    letzter = None       # Abschnitt aus der Tabelle, dessen Merkmale als naechste Zeile kommen
    abschnitt = None     # Abschnitt der Verweisliste, die gerade laeuft
    for zeile in lauf.stdout.splitlines():
        m = re.match(r"^(\S.*?):\s+file format ", zeile)
        if m:
            mitglied, code, letzter, abschnitt = m.group(1), set(), None, None
            continue
        m = re.match(r"^\s+\d+\s+(\S+)\s+[0-9a-fA-F]+\s", zeile)
        if m:
            letzter = m.group(1)
            continue
        if letzter is not None:
            if re.search(r"\bCODE\b", zeile):
                code.add(letzter)
            letzter = None
            continue
        m = re.match(r"^RELOCATION RECORDS FOR \[(.*)\]:", zeile)
        if m:
            abschnitt = m.group(1)
            continue
        if abschnitt in code:
            teile = zeile.split()
            if len(teile) >= 3 and ZIEL in teile[-1]:
                ergebnis.append((mitglied, abschnitt))
    return ergebnis


def pruefen(objdump, dateien):
    gefunden = 0
    for datei in dateien:
        for mitglied, abschnitt in funde(objdump, datei):
            ort = datei if mitglied == datei else f"{mitglied} in {datei}"
            print(f"Aufruf einer rein virtuellen Methode ({ZIEL}) in {ort}, Abschnitt {abschnitt}: "
                  "die aufgerufene Schnittstelle braucht externe Bindung (nicht im anonymen Namensraum)",
                  file=sys.stderr)
            gefunden += 1
    return gefunden


def main(argumente):
    if len(argumente) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    objdump = argumente[0]
    try:
        if argumente[1] == "--binden":
            befehl = befehl_lesen(argumente[2:])
            if not befehl:
                print("Bindebefehl fehlt", file=sys.stderr)
                return 2
            # Erst pruefen, dann binden: ein fehlerhaftes Programm entsteht gar nicht erst, und
            # ein aelteres gleichen Namens bleibt nicht liegen, als sei es aktuell.
            if pruefen(objdump, eingaben(befehl)):
                ausgabe = ausgabedatei(befehl)
                if ausgabe and os.path.isfile(ausgabe):
                    os.remove(ausgabe)
                return 1
            return subprocess.run(argumente[2:]).returncode
        return 1 if pruefen(objdump, argumente[1:]) else 0
    except OSError as fehler:
        print(fehler, file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
