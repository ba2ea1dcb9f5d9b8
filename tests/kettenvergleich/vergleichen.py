#!/usr/bin/env python3
"""Vergleicht die Effektkette des Windows-Baus (Direct3D 11, HLSL durch D3DCompile, unter
Wine) mit der des Linux-Baus (Vulkan, SPIR-V von glslang) ueber dieselben Faelle; mit --dxvk
dazu den Windows-Bau unter DXVK (dasselbe DXBC von D3DCompile, von DXVK nach SPIR-V uebersetzt, auf
lavapipe) gegen beide, in denselben Grenzen: er ist eine zweite, unabhaengige Umsetzung von
Direct3D 11 neben wined3d.

Grenzen und warum:
- Alles aus: Bild Punkt fuer Punkt gleich der Eingabe, auf beiden Plattformen. Die Kette
  rechnet dann nur Linearisieren und Zurueckwandeln; jede Abweichung waere ein Fehler.
- Pruefbild: genau 255 - Eingabe je Kanal, auf beiden Plattformen.
- Sonst: je Kanal hoechstens 2 Stufen Unterschied. Beide Rasterer rechnen in 32-Bit-Gleitkomma,
  aber in anderer Reihenfolge und mit anderen Naeherungen fuer exp2, log2 und die lineare
  Abtastung (8 Bit Nachkommastellen bei Direct3D, mehr bei lavapipe); das verschiebt Werte um
  Bruchteile einer Stufe, nach Tonabbildung und Schaerfen um hoechstens 2.
- An SMAA-Kanten (der Punkt selbst oder sein rechter oder unterer Nachbar traegt auf einer der
  beiden Plattformen eine Kante, und SMAA ist an) darf ein Punkt um die halbe Stufe zu seinem
  staerksten Nachbarn (auf einer der beiden Plattformen) plus 2 abweichen. Dort entscheiden
  Vergleiche, die auf Gleichheit fallen koennen, ueber Kante oder nicht: die Anpassung an den
  oertlichen Kontrast verwirft eine Kante, deren Sprung weniger als die Haelfte des groessten
  Nachbarsprungs ist, und die Kachelbilder haben Spruenge von genau 90 und 180 Stufen. Eine
  andere Entscheidung aendert die Mischung mit dem Nachbarn; SMAA mischt einen Punkt hoechstens
  zur Haelfte mit einem Nachbarn, also aendert sich der Punkt hoechstens um die halbe Stufe.
Gemessen (lavapipe gegen Wine 10 auf llvmpipe): abseits der Kanten hoechstens 2, an Kanten bis
etwa 30 Stufen in den Kachelbildern, 0 bis 1 sonst.
"""
import argparse
import os
import struct
import subprocess
import sys
import zlib

GRENZE = 2


def lesen(pfad):
    with open(pfad, "rb") as f:
        return f.read()


def png_lesen(pfad):
    """Liest ein nicht verschachteltes 8-Bit-PNG (RGB oder RGBA) als Liste von (r, g, b)."""
    daten = lesen(pfad)
    assert daten[:8] == b"\x89PNG\r\n\x1a\n", pfad
    pos, idat, kopf = 8, b"", None
    while pos < len(daten):
        laenge, art = struct.unpack(">I4s", daten[pos:pos + 8])
        inhalt = daten[pos + 8:pos + 8 + laenge]
        if art == b"IHDR":
            kopf = struct.unpack(">IIBBBBB", inhalt)
        elif art == b"IDAT":
            idat += inhalt
        pos += 12 + laenge
    w, h, tiefe, farbart, _, _, verschachtelt = kopf
    assert tiefe == 8 and farbart in (2, 6) and verschachtelt == 0, (pfad, kopf)
    bpp = 3 if farbart == 2 else 4
    roh = zlib.decompress(idat)
    zeile = w * bpp
    vorher = bytearray(zeile)
    punkte = []
    for y in range(h):
        filt = roh[y * (zeile + 1)]
        z = bytearray(roh[y * (zeile + 1) + 1:(y + 1) * (zeile + 1)])
        for i in range(zeile):
            a = z[i - bpp] if i >= bpp else 0
            b = vorher[i]
            c = vorher[i - bpp] if i >= bpp else 0
            if filt == 1:
                z[i] = (z[i] + a) & 255
            elif filt == 2:
                z[i] = (z[i] + b) & 255
            elif filt == 3:
                z[i] = (z[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                z[i] = (z[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        punkte += [tuple(z[x * bpp:x * bpp + 3]) for x in range(w)]
        vorher = z
    return w, h, punkte


def bmp_lesen(pfad):
    """Liest ein unkomprimiertes 24- oder 32-Bit-BMP als Liste von (r, g, b), oben zuerst."""
    d = lesen(pfad)
    versatz = struct.unpack("<I", d[10:14])[0]
    w, h = struct.unpack("<ii", d[18:26])
    bits = struct.unpack("<H", d[28:30])[0]
    bpp = bits // 8
    zeile = (w * bpp + 3) & ~3
    zeilen = range(h - 1, -1, -1) if h > 0 else range(-h)
    punkte = []
    for y in zeilen:
        a = versatz + y * zeile
        punkte += [(d[a + x * bpp + 2], d[a + x * bpp + 1], d[a + x * bpp]) for x in range(w)]
    return w, abs(h), punkte


def ausfuehren(befehl):
    r = subprocess.run(befehl, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if r.returncode != 0:
        print(r.stdout)
        sys.exit(f"{' '.join(befehl)} endete mit {r.returncode}")
    return r.stdout


def windows_pfad(pfad):
    return "Z:" + pfad.replace("/", "\\")


def abdrucke_vergleichen(erster, zweiter, namen, fehler):
    """Vergleicht die Abdrucke zweier Ordner Fall fuer Fall; 'namen' sagt, wessen sie sind."""
    bilder, varianten = [], []
    for zeile in open(os.path.join(erster, "faelle.txt")):
        teile = zeile.split()
        if teile[0] == "bild":
            bilder.append((teile[1], int(teile[2]), int(teile[3])))
        else:
            varianten.append(teile[1])
    assert lesen(os.path.join(erster, "faelle.txt")) == lesen(os.path.join(zweiter, "faelle.txt"))

    for name, w, h in bilder:
        n = w * h
        ein = lesen(os.path.join(erster, name + ".ein"))
        assert ein == lesen(os.path.join(zweiter, name + ".ein"))
        for v in varianten:
            datei = f"{name}_{v}.roh"
            l, win = lesen(os.path.join(erster, datei)), lesen(os.path.join(zweiter, datei))
            if len(l) != n * 10 or len(win) != n * 10:
                fehler.append(f"{datei}: Laenge {len(l)} bzw. {len(win)} statt {n * 10}")
                continue
            smaa_an = v not in ("aus", "farbe", "leuchten", "schaerfe", "pruefbild")
            kanten_l, kanten_w = l[n * 4:n * 6], win[n * 4:n * 6]

            def nachbarn(i):
                x, y = i % w, i // w
                return [j for j, gilt in ((i - 1, x > 0), (i + 1, x + 1 < w), (i - w, y > 0), (i + w, y + 1 < h))
                        if gilt]

            def an_kante(i):
                x, y = i % w, i // w
                for j in (i, i + 1 if x + 1 < w else i, i + w if y + 1 < h else i):
                    if kanten_l[2 * j] or kanten_l[2 * j + 1] or kanten_w[2 * j] or kanten_w[2 * j + 1]:
                        return True
                return False

            def halbe_stufe(i):
                return max(abs(b[4 * i + k] - b[4 * j + k]) for b in (l, win) for j in nachbarn(i)
                           for k in range(3)) / 2

            groesst = groesst_kante = ueber = ueber_kante = 0
            for i in range(n):
                d = max(abs(l[4 * i + k] - win[4 * i + k]) for k in range(3))
                if d == 0:
                    continue
                if smaa_an and an_kante(i):
                    groesst_kante = max(groesst_kante, d)
                    ueber_kante += d > halbe_stufe(i) + GRENZE
                else:
                    groesst = max(groesst, d)
                    ueber += d > GRENZE
            zeile = (f"{namen[0]} gegen {namen[1]}, {datei}: groesste Abweichung {groesst}" +
                     (f", an SMAA-Kanten {groesst_kante}" if smaa_an else ""))
            print(zeile)
            if ueber or ueber_kante:
                fehler.append(f"{zeile} ({ueber} Punkte ueber {GRENZE}, {ueber_kante} an Kanten ueber der halben Stufe + {GRENZE})")
            for plattform, bild in ((namen[0], l), (namen[1], win)):
                if v == "aus" and any(bild[4 * i + k] != ein[4 * i + k] for i in range(n) for k in range(3)):
                    fehler.append(f"{datei} ({plattform}): alles aus, aber nicht gleich der Eingabe")
                if v == "pruefbild" and any(bild[4 * i + k] != 255 - ein[4 * i + k] for i in range(n) for k in range(3)):
                    fehler.append(f"{datei} ({plattform}): Pruefbild nicht genau invertiert")
    return len(bilder) * len(varianten)


def vorschau_pruefen(wine, vorschau, beispiel, ordner, vorsatz, fehler):
    """Das Vorschauwerkzeug des Windows-Baus am Beispielbild, mit einer Launcher-Datei."""
    bw, bh, punkte_ein = png_lesen(beispiel)
    for name, schluessel, erwartet in (
            ("aus", "bild_farbe=0\nbild_leuchten=0\nbild_smaa=0\nbild_schaerfe=0\n", punkte_ein),
            ("pruefbild", "bild_pruefbild=1\n", [tuple(255 - c for c in p) for p in punkte_ein])):
        ini = os.path.join(ordner, f"{vorsatz}vorschau_{name}.ini")
        with open(ini, "w") as f:
            f.write("bild_an=1\n" + schluessel)
        ausgabe = os.path.join(ordner, f"{vorsatz}vorschau_{name}.bmp")
        ausfuehren(wine + [vorschau, windows_pfad(beispiel), windows_pfad(ausgabe),
                           "--einstellungen", windows_pfad(ini), "--bilder", "3"])
        w, h, punkte = bmp_lesen(ausgabe)
        anders = sum(p != q for p, q in zip(punkte, erwartet))
        print(f"Vorschau {vorsatz}{name}: {anders} Punkte anders")
        if (w, h) != (bw, bh) or anders:
            fehler.append(f"Vorschau {vorsatz}{name}: {w}x{h}, {anders} Punkte anders als erwartet")


def main():
    a = argparse.ArgumentParser()
    for n in ("linux-bau", "wine", "abdruck", "vorschau", "beispiel", "ordner"):
        a.add_argument("--" + n, required=True)
    # Mit --dxvk (werkzeuge/mit-dxvk): derselbe Abdruck unter DXVK gegen die beiden, die ein
    # Lauf ohne --dxvk im selben Ordner hinterliess (Vulkan und wined3d), in denselben Grenzen.
    a.add_argument("--dxvk")
    args = a.parse_args()
    ordner = os.path.abspath(args.ordner)
    nativ, windows, dxvk = (os.path.join(ordner, o) for o in ("linux", "windows", "dxvk"))
    fehler = []

    if args.dxvk:
        os.makedirs(dxvk, exist_ok=True)
        for o in (nativ, windows):
            if not os.path.exists(os.path.join(o, "faelle.txt")):
                sys.exit(f"{o}: kein Abdruck (der Vergleich ohne --dxvk legt ihn an)")
        unter_dxvk = [args.dxvk, args.wine]
        ausfuehren(unter_dxvk + [args.abdruck, windows_pfad(dxvk)])
        anzahl = abdrucke_vergleichen(nativ, dxvk, ("Vulkan", "DXVK"), fehler)
        abdrucke_vergleichen(windows, dxvk, ("wined3d", "DXVK"), fehler)
        vorschau_pruefen(unter_dxvk, args.vorschau, args.beispiel, ordner, "dxvk_", fehler)
        vergleiche = f"{anzahl} Abdrucke je gegen Vulkan und wined3d und 2 Vorschauen unter DXVK"
    else:
        for o in (nativ, windows):
            os.makedirs(o, exist_ok=True)
        ausfuehren([os.path.join(args.linux_bau, "kette-abdruck"), nativ])
        ausfuehren([args.wine, args.abdruck, windows_pfad(windows)])
        anzahl = abdrucke_vergleichen(nativ, windows, ("Linux", "Windows"), fehler)
        vorschau_pruefen([args.wine], args.vorschau, args.beispiel, ordner, "", fehler)
        vergleiche = f"{anzahl} Abdrucke und 2 Vorschauen"

    for f in fehler:
        print("FEHLER:", f)
    print(f"Kettenvergleich: {vergleiche} verglichen, {len(fehler)} Abweichungen")
    return 1 if fehler else 0


if __name__ == "__main__":
    sys.exit(main())
