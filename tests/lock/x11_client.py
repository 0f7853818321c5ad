#!/usr/bin/python3
"""A second X client beside the lock, for x11_test.sh: what it can grab, which
window covers the screen, and the screen as drawn beside the lock screen
rendered here on its own from the console font and the fixture.

  x11_client.py grabs              "KEYBOARD POINTER": 0 grabbed (and let go), 1 held by another
  x11_client.py lock               "yes" when the root's top window is the lock's, covering it,
                                   and another covers it on the composite overlay window
  x11_client.py gone               "yes" when no salpo window is left anywhere
  x11_client.py notify             maps an override-redirect window over the screen, waits
  x11_client.py hold               grabs the keyboard, says "held" and keeps it until stdin closes
  x11_client.py wm                 "yes" once a window manager and a compositor run
  x11_client.py screen FIXTURE     "same", or where the screen differs from the rendering
  x11_client.py lit                how many pixels of the screen are not black
"""
import gzip
import sys

from Xlib import X, display
from Xlib.ext import composite

FONT = "/usr/share/consolefonts/Uni2-VGA16.psf.gz"
INK = (0xAA, 0xAA, 0xAA)  # the PC's light grey text on black

d = display.Display()
root = d.screen().root


def grabs():
    k = root.grab_keyboard(True, X.GrabModeAsync, X.GrabModeAsync, X.CurrentTime)
    p = root.grab_pointer(True, 0, X.GrabModeAsync, X.GrabModeAsync, X.NONE, X.NONE, X.CurrentTime)
    d.ungrab_keyboard(X.CurrentTime)
    d.ungrab_pointer(X.CurrentTime)
    d.sync()
    print(k, p)


def salpo_windows(w):
    found = []
    for c in w.query_tree().children:
        try:
            if c.get_wm_class() == ("salpo", "Salpo"):
                found.append(c)
        except Exception:
            pass
        found += salpo_windows(c)
    return found


def overlay_children():
    """The windows on the composite overlay window, which QueryTree of the
    root leaves out; the overlay is above every child of the root."""
    if not d.has_extension("Composite"):
        return []
    d.composite_query_version()
    # Held by this client until it closes, at once after this question.
    return root.composite_get_overlay_window().overlay_window.query_tree().children


def covers(w):
    g = w.get_geometry()
    s = root.get_geometry()
    return w.get_attributes().map_state == X.IsViewable and (g.x, g.y, g.width, g.height) == (0, 0, s.width, s.height)


def lock():
    kids = [w for w in root.query_tree().children if w.get_attributes().map_state == X.IsViewable]
    if not kids or kids[-1].get_wm_class() != ("salpo", "Salpo") or not covers(kids[-1]):
        print("no: the top window of the root is not the lock's, or does not cover the root")
        return
    on_overlay = [w for w in overlay_children() if w.get_wm_class() == ("salpo", "Salpo")]
    if d.has_extension("Composite") and not (on_overlay and covers(on_overlay[0])):
        print("no: no lock window covers the root on the composite overlay window")
        return
    print("yes")


def gone():
    left = salpo_windows(root) + [w for w in overlay_children() if w.get_wm_class() == ("salpo", "Salpo")]
    print("yes" if not left else "no")


def notify():
    s = root.get_geometry()
    w = root.create_window(0, 0, s.width, s.height, 0, X.CopyFromParent,
                           background_pixel=d.screen().white_pixel, override_redirect=True)
    w.map()
    d.sync()
    print("mapped", flush=True)
    sys.stdin.read()


def hold():
    if root.grab_keyboard(True, X.GrabModeAsync, X.GrabModeAsync, X.CurrentTime) != 0:
        sys.exit("the keyboard was not free")
    d.sync()
    print("held", flush=True)
    sys.stdin.read()


def wm():
    owner = lambda name: d.get_selection_owner(d.intern_atom(name)) not in (X.NONE, 0)
    check = root.get_full_property(d.intern_atom("_NET_SUPPORTING_WM_CHECK"), X.AnyPropertyType)
    print("yes" if check and owner("_NET_WM_CM_S0") else "no")


def psf_glyphs():
    """Each Unicode character's 16 rows in the console font."""
    data = gzip.open(FONT).read()
    assert data[0:2] == b"\x36\x04" and data[3] == 16 and data[2] & 2
    count = 512 if data[2] & 1 else 256
    glyphs, at = {}, 4 + count * 16
    for i in range(count):
        seq = False
        while True:
            u = data[at] | data[at + 1] << 8
            at += 2
            if u == 0xFFFF:
                break
            if u == 0xFFFE:
                seq = True
            if not seq:
                glyphs.setdefault(u, data[4 + i * 16:4 + i * 16 + 16])
    return glyphs


def render(fixture, width, height):
    """The lock screen as the display lock draws it: the fixture's rows at
    the largest whole scale, centred, the cursor an underline in glyph rows
    13 and 14 behind the prompt (column 34, row 21)."""
    rows = open(fixture, encoding="utf-8").read().split("\n")[:22]
    rows[20] = rows[20][:33].ljust(69) + rows[20][69:]  # while locked: nothing behind the prompt
    cols = max(len(r) for r in rows)
    glyphs = psf_glyphs()
    scale = max(1, min(width // (cols * 8), height // (len(rows) * 16)))
    left, top = (width - cols * 8 * scale) // 2, (height - len(rows) * 16 * scale) // 2
    lit = bytearray(width * height)
    for r, text in enumerate(rows):
        for c in range(cols):
            g = bytearray(glyphs[ord(text[c]) if c < len(text) else 32])
            g = g if len(g) == 16 else bytearray(16)
            if (r, c) == (20, 33):
                g[13] = g[14] = 0xFF
            for line in range(16):
                for bit in range(8):
                    if g[line] >> (7 - bit) & 1:
                        for dy in range(scale):
                            y = top + (r * 16 + line) * scale + dy
                            x = left + (c * 8 + bit) * scale
                            lit[y * width + x:y * width + x + scale] = b"\x01" * scale
    return lit


def screen(fixture):
    g = root.get_geometry()
    w, h = g.width, g.height
    want = render(fixture, w, h)
    bad, first = 0, None
    for y in range(h):
        img = root.get_image(0, y, w, 1, X.ZPixmap, 0xFFFFFFFF).data
        for x in range(w):
            b, gr, r = img[x * 4], img[x * 4 + 1], img[x * 4 + 2]
            exp = INK if want[y * w + x] else (0, 0, 0)
            if (r, gr, b) != exp:
                bad += 1
                first = first or (x, y, (r, gr, b), exp)
    print("same" if bad == 0 else "differs at %d pixels, first %s" % (bad, first))


def lit():
    g = root.get_geometry()
    n = 0
    for y in range(g.height):
        img = root.get_image(0, y, g.width, 1, X.ZPixmap, 0xFFFFFFFF).data
        n += sum(1 for x in range(g.width) if img[x * 4:x * 4 + 3] != b"\0\0\0")
    print(n)


{"lit": lit, "grabs": grabs, "lock": lock, "gone": gone, "notify": notify, "hold": hold, "wm": wm}.get(sys.argv[1], lambda: None)() \
    if sys.argv[1] != "screen" else screen(sys.argv[2])
