#!/usr/bin/env python3
"""Die Pruefung auf Aufrufe rein virtueller Methoden an zwei kleinen Proben des Windows-Baus.

  rein_virtuell_test.py PRUEFER OBJDUMP CXX FEHLER.CPP RICHTIG.CPP FLAGGEN...

fehler.cpp ruft eine abstrakte Schnittstelle im anonymen Namensraum (GCC macht daraus einen
Aufruf von __cxa_pure_virtual), richtig.cpp dieselbe mit externer Bindung und hat dazu eine
vtable mit einem rein virtuellen Platz. Der Test uebersetzt beide mit den Flaggen des Baus in einen
eigenen Ordner; so enthaelt der Bau selbst nie ein Objekt mit diesem Fehler. Geprueft wird der
Pruefer allein und als Vorsatz des Bindebefehls.
"""
import os
import subprocess
import sys
import tempfile

pruefer, objdump, cxx, quelle_fehler, quelle_richtig = sys.argv[1:6]
flaggen = sys.argv[6:]
arbeitsordner = tempfile.TemporaryDirectory()


def uebersetzen(quelle):
    objekt = os.path.join(arbeitsordner.name, os.path.basename(quelle) + ".obj")
    subprocess.run([cxx, *flaggen, "-c", quelle, "-o", objekt], check=True)
    return objekt


fehler, richtig = uebersetzen(quelle_fehler), uebersetzen(quelle_richtig)
probleme = []


def lauf(*argumente):
    return subprocess.run([sys.executable, pruefer, objdump, *argumente], capture_output=True, text=True)


def verweise(objekt):
    """Abschnitte, deren Verweislisten __cxa_pure_virtual nennen."""
    text = subprocess.run([objdump, "-r", objekt], capture_output=True, text=True, check=True).stdout
    abschnitte, abschnitt = set(), None
    for zeile in text.splitlines():
        if zeile.startswith("RELOCATION RECORDS FOR ["):
            abschnitt = zeile[len("RELOCATION RECORDS FOR ["):].rstrip("]:")
        elif "__cxa_pure_virtual" in zeile:
            abschnitte.add(abschnitt)
    return abschnitte


# Die Proben zeigen, was sie zeigen sollen: sonst bewiese der Rest nichts.
if not any(a.startswith(".text") for a in verweise(fehler)):
    probleme.append("fehler.cpp ruft __cxa_pure_virtual nicht aus Code (Compiler anders?)")
if not verweise(richtig) or any(a.startswith(".text") for a in verweise(richtig)):
    probleme.append("richtig.cpp sollte __cxa_pure_virtual nur aus seiner vtable nennen: "
                    + ", ".join(sorted(verweise(richtig))))

# Der Pruefer allein.
for objekte_, code, meldung in [
    ([fehler], 1, "in " + fehler + ", Abschnitt .text"),
    ([richtig], 0, ""),
    ([richtig, fehler], 1, "in " + fehler + ", Abschnitt .text"),
    ([os.path.join(os.path.dirname(fehler), "gibt-es-nicht.obj")], 2, "gibt-es-nicht.obj"),
]:
    e = lauf(*objekte_)
    name = " ".join(os.path.basename(o) for o in objekte_)
    if e.returncode != code:
        probleme.append(f"{name}: Exit-Code {e.returncode} statt {code}: {e.stderr.strip()}")
    if meldung and meldung not in e.stderr:
        probleme.append(f"{name}: Meldung ohne '{meldung}': {e.stderr.strip()}")
    if code == 0 and e.stderr:
        probleme.append(f"{name}: unerwartete Meldung: {e.stderr.strip()}")

# Als Vorsatz des Bindebefehls: bei einem Fund kein Binden und keine alte Ausgabe; sonst
# laeuft der Befehl und sein Exit-Code kommt zurueck.
with tempfile.TemporaryDirectory() as ordner:
    ausgabe = os.path.join(ordner, "programm.exe")
    binder = "import sys; open(sys.argv[sys.argv.index('-o') + 1], 'w').write('neu'); sys.exit(7)"
    for objekt, code, inhalt in [(fehler, 1, None), (richtig, 7, "neu")]:
        with open(ausgabe, "w") as f:
            f.write("alt")
        e = lauf("--binden", sys.executable, "-c", binder, objekt, "-o", ausgabe)
        name = "--binden " + os.path.basename(objekt)
        if e.returncode != code:
            probleme.append(f"{name}: Exit-Code {e.returncode} statt {code}: {e.stderr.strip()}")
        jetzt = open(ausgabe).read() if os.path.exists(ausgabe) else None
        if jetzt != inhalt:
            probleme.append(f"{name}: Ausgabe {jetzt!r} statt {inhalt!r}")

for p in probleme:
    print(p)
sys.exit(1 if probleme else 0)
