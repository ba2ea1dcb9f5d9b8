#!/usr/bin/python3
# Hilfen fuer werkzeuge/mit-wayland (laeuft mit dem Python des Rechners: es braucht python3-gi).
#
#   sockel :N BEFEHL...   legt die X-Sockel der Anzeige :N an (Datei und abstrakt, wie X-Server
#                         sie haben) und startet BEFEHL mit --xwayland-fd je Sockel und
#                         --xwayland-display :N: so bekommt KWins XWayland die Anzeige, die der
#                         Aufrufer waehlt, statt der ersten freien.
#   bild kwin|gnome DATEI das Bild der ganzen Ausgabe des Compositors, wie er es zeigt; DATEI auf
#                         .xwd wird eine xwd-Datei (so lesen die Tests es wie xwd -root), sonst PNG.
#   uebersicht_schliessen GNOME Shell startet in seiner Uebersicht; die schliesst es hier.
import os
import socket
import struct
import sys
import zlib


def sockel(anzeige, befehl):
    n = int(anzeige.lstrip(':'))
    os.makedirs('/tmp/.X11-unix', exist_ok=True)
    os.chmod('/tmp/.X11-unix', 0o1777)
    pfad = f'/tmp/.X11-unix/X{n}'
    if os.path.exists(pfad):
        os.unlink(pfad)
    abstrakt = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    abstrakt.bind('\0' + pfad)
    abstrakt.listen(64)
    datei = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    datei.bind(pfad)
    datei.listen(64)
    angaben = list(befehl)
    for s in (abstrakt, datei):
        os.set_inheritable(s.fileno(), True)
        angaben += ['--xwayland-fd', str(s.fileno())]
    angaben += ['--xwayland-display', f':{n}']
    os.execvp(angaben[0], angaben)


def schreiben(pfad, daten):
    with open(pfad + '.tmp', 'wb') as f:
        f.write(daten)
    os.replace(pfad + '.tmp', pfad)


def xwd(breite, hoehe, bgra):
    # XWD Version 7, ZPixmap, 32 Bit je Punkt in der Folge B G R x (LSBFirst), TrueColor.
    kopf = struct.pack('>25I', 100, 7, 2, 24, breite, hoehe, 0, 0, 32, 0, 32, 32, breite * 4, 4, 0xFF0000, 0xFF00,
                       0xFF, 8, 0, 0, breite, hoehe, 0, 0, 0)
    return kopf + bytes(bgra)


def png(breite, hoehe, bgra):
    def block(art, daten):
        return struct.pack('>I', len(daten)) + art + daten + struct.pack('>I', zlib.crc32(art + daten) & 0xFFFFFFFF)
    roh = bytearray()
    for y in range(hoehe):
        z = bgra[y * breite * 4:(y + 1) * breite * 4]
        rgb = bytearray(breite * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = z[2::4], z[1::4], z[0::4]
        roh += b'\0' + rgb
    return (b'\x89PNG\r\n\x1a\n' + block(b'IHDR', struct.pack('>IIBBBBB', breite, hoehe, 8, 2, 0, 0, 0)) +
            block(b'IDAT', zlib.compress(bytes(roh), 1)) + block(b'IEND', b''))


def png_lesen(datei):
    # Ueber GdkPixbuf (kommt mit GNOME Shell); Ergebnis B G R x.
    import gi
    gi.require_version('GdkPixbuf', '2.0')
    from gi.repository import GdkPixbuf
    p = GdkPixbuf.Pixbuf.new_from_file(datei)
    breite, hoehe, n, schritt = p.get_width(), p.get_height(), p.get_n_channels(), p.get_rowstride()
    punkte = p.get_pixels()
    aus = bytearray(breite * hoehe * 4)
    for y in range(hoehe):
        z = punkte[y * schritt:y * schritt + breite * n]
        o = y * breite * 4
        aus[o + 2:o + breite * 4:4] = z[0::n]
        aus[o + 1:o + breite * 4:4] = z[1::n]
        aus[o + 0:o + breite * 4:4] = z[2::n]
    return breite, hoehe, aus


def bild_kwin():
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    lesen, schreib = os.pipe()
    fds = Gio.UnixFDList.new()
    i = fds.append(schreib)
    os.close(schreib)
    antwort, _ = bus.call_with_unix_fd_list_sync(
        'org.kde.KWin', '/org/kde/KWin/ScreenShot2', 'org.kde.KWin.ScreenShot2', 'CaptureWorkspace',
        GLib.Variant('(a{sv}h)', ({}, i)), GLib.VariantType('(a{sv})'), 0, 20000, fds, None)
    # Die Liste haelt eine eigene Kopie des Schreibendes: ohne Schliessen kaeme nie das Ende.
    for f in fds.steal_fds():
        os.close(f)
    angaben = antwort.unpack()[0]
    daten = bytearray()
    while True:
        b = os.read(lesen, 1 << 20)
        if not b:
            break
        daten += b
    os.close(lesen)
    breite, hoehe, schritt = angaben['width'], angaben['height'], angaben['stride']
    # QImage::Format_RGB32 (4), ARGB32 (5) und ARGB32_Premultiplied (6): im Speicher B G R A.
    if angaben.get('format') not in (4, 5, 6):
        raise ValueError(f"KWin liefert das Format {angaben.get('format')}")
    bgra = bytearray()
    for y in range(hoehe):
        bgra += daten[y * schritt:y * schritt + breite * 4]
    return breite, hoehe, bgra


def bild_gnome(ziel):
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    # GNOME Shell antwortet nur einem Aufrufer, der diesen Namen haelt.
    bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'RequestName',
                  GLib.Variant('(su)', ('org.gnome.Screenshot', 4)), None, 0, 5000, None)
    datei = ziel + '.gnome.png'
    antwort = bus.call_sync('org.gnome.Shell', '/org/gnome/Shell/Screenshot', 'org.gnome.Shell.Screenshot',
                            'Screenshot', GLib.Variant('(bbs)', (False, False, datei)), None, 0, 20000, None)
    erfolg, geschrieben = antwort.unpack()
    if not erfolg:
        raise RuntimeError('GNOME Shell: Screenshot gescheitert')
    try:
        return png_lesen(geschrieben)
    finally:
        os.unlink(geschrieben)


def uebersicht_schliessen():
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync('org.gnome.Shell', '/org/gnome/Shell', 'org.freedesktop.DBus.Properties', 'Set',
                  GLib.Variant('(ssv)', ('org.gnome.Shell', 'OverviewActive', GLib.Variant('b', False))),
                  None, 0, 5000, None)
    antwort = bus.call_sync('org.gnome.Shell', '/org/gnome/Shell', 'org.freedesktop.DBus.Properties', 'Get',
                            GLib.Variant('(ss)', ('org.gnome.Shell', 'OverviewActive')), None, 0, 5000, None)
    return not antwort.unpack()[0]


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == 'sockel':
        sockel(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) == 4 and sys.argv[1] == 'bild':
        ziel = sys.argv[3]
        breite, hoehe, bgra = bild_kwin() if sys.argv[2] == 'kwin' else bild_gnome(ziel)
        schreiben(ziel, xwd(breite, hoehe, bgra) if ziel.endswith('.xwd') else png(breite, hoehe, bgra))
    elif len(sys.argv) == 2 and sys.argv[1] == 'uebersicht_schliessen':
        sys.exit(0 if uebersicht_schliessen() else 1)
    else:
        print('Aufruf: wayland_hilfen.py sockel :N BEFEHL... | bild kwin|gnome DATEI | uebersicht_schliessen',
              file=sys.stderr)
        sys.exit(2)


if __name__ == '__main__':
    main()
