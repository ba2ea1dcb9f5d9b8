#!/usr/bin/env python3
"""Zeilenabdeckung aus den Zaehlern eines --coverage-Baus (gcov im JSON-Format).

Jede Quelle zaehlt einmal, auch wenn mehrere Ziele sie uebersetzen (das Programm und das
Probeprogramm, Kopfdateien in vielen Einheiten): eine Zeile ist gelaufen, wenn sie in einem
davon lief. Objekte ohne Zaehlerdatei (nie gelaufen) zaehlen mit allen Zeilen als nicht
gelaufen. Ausgabe: je Ordner Zeilen gesamt/gelaufen und Prozent, je Datei dasselbe, fuer den
letzten Ordner die nie gelaufenen Zeilen mit ihrem Text.
"""
import argparse
import gzip
import json
import os
import subprocess
import sys
import tempfile


def gcov_json(gcov, gcno_dateien, arbeitsordner):
    """Ruft gcov fuer jedes Objekt einzeln auf (zwei Objekte derselben Quelle ergaeben
    denselben Namen der Ausgabe) und liefert die geladenen JSON-Berichte."""
    berichte = []
    for gcno in gcno_dateien:
        lauf = subprocess.run([gcov, "--json-format", gcno], cwd=arbeitsordner, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        if lauf.returncode != 0:
            sys.exit("gcov scheiterte an " + gcno + ": " + lauf.stderr.strip())
        for name in os.listdir(arbeitsordner):
            pfad = os.path.join(arbeitsordner, name)
            with gzip.open(pfad, "rt") as f:
                berichte.append(json.load(f))
            os.remove(pfad)
    return berichte


def zeilen_je_datei(berichte, quellen):
    """{relativer Pfad: {Zeile: gelaufen?}} ueber alle Berichte vereinigt."""
    ergebnis = {}
    for bericht in berichte:
        basis = bericht.get("current_working_directory", "")
        for datei in bericht["files"]:
            pfad = os.path.normpath(os.path.join(basis, datei["file"]))
            if not pfad.startswith(quellen + os.sep):
                continue
            zeilen = ergebnis.setdefault(os.path.relpath(pfad, quellen), {})
            for z in datei["lines"]:
                nummer = z["line_number"]
                zeilen[nummer] = zeilen.get(nummer, False) or z["count"] > 0
    return ergebnis


def auswerten(zeilen, ordner):
    dateien = sorted(p for p in zeilen if p.startswith(ordner))
    gesamt = sum(len(zeilen[p]) for p in dateien)
    gelaufen = sum(sum(zeilen[p].values()) for p in dateien)
    return dateien, gesamt, gelaufen


def prozent(gelaufen, gesamt):
    return 100.0 * gelaufen / gesamt if gesamt else 0.0


def main():
    a = argparse.ArgumentParser(description=__doc__)
    a.add_argument("--gcov", default="gcov")
    a.add_argument("--bau", required=True)
    a.add_argument("--quellen", required=True)
    a.add_argument("ordner", nargs="+", help="Ordner relativ zu den Quellen, mit / am Ende")
    args = a.parse_args()
    quellen = os.path.realpath(args.quellen)
    gcno = sorted(os.path.realpath(os.path.join(w, n)) for w, _, ns in os.walk(args.bau) for n in ns
                  if n.endswith(".gcno"))
    if not gcno:
        sys.exit("Keine .gcno-Dateien in " + args.bau + ": kein --coverage-Bau?")
    with tempfile.TemporaryDirectory() as tmp:
        zeilen = zeilen_je_datei(gcov_json(args.gcov, gcno, tmp), quellen)
    for ordner in args.ordner:
        dateien, gesamt, gelaufen = auswerten(zeilen, ordner)
        print(f"{ordner}: {gelaufen} von {gesamt} Zeilen gelaufen ({prozent(gelaufen, gesamt):.1f} %)")
    letzter = args.ordner[-1]
    dateien, _, _ = auswerten(zeilen, letzter)
    print(f"\nJe Datei in {letzter}:")
    for p in dateien:
        z = zeilen[p]
        print(f"  {p}: {sum(z.values())} von {len(z)} ({prozent(sum(z.values()), len(z)):.1f} %)")
    print(f"\nNie gelaufene Zeilen in {letzter}:")
    for p in dateien:
        offen = sorted(n for n, lief in zeilen[p].items() if not lief)
        if not offen:
            continue
        with open(os.path.join(quellen, p), encoding="utf-8", errors="replace") as f:
            text = f.read().split("\n")
        for n in offen:
            print(f"  {p}:{n}: {text[n - 1].strip() if n <= len(text) else ''}")


if __name__ == "__main__":
    main()
