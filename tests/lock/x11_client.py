#!/usr/bin/python3
"""A second X client beside the lock, for x11_test.sh: what it can grab, which
window covers the screen, and whether the screen shows the lock screen
(lock_picture.py, which judges it by the characters' own shapes).

  x11_client.py grabs              "KEYBOARD POINTER": 0 grabbed (and let go), 1 held by another
  x11_client.py lock               "yes" when the root's top window is the lock's, covering it,
                                   and another covers it on the composite overlay window
  x11_client.py gone               "yes" when no salpo window is left anywhere
  x11_client.py notify             maps an override-redirect window over the screen, waits
  x11_client.py hold               grabs the keyboard, says "held" and keeps it until stdin closes
  x11_client.py wm                 "yes" once a window manager and a compositor run
  x11_client.py screen FIXTURE     "same", or where the screen differs from the lock screen
  x11_client.py lit                how many pixels of the screen are not black
"""
import os
import sys

from Xlib import X, display
from Xlib.ext import composite

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lock_picture  # noqa: E402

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


def screen(fixture):
    g = root.get_geometry()
    w, h = g.width, g.height
    # The whole root in one picture, taken at one moment.
    img = root.get_image(0, 0, w, h, X.ZPixmap, 0xFFFFFFFF).data
    print(lock_picture.check(w, h, lambda x, y: (img[(y * w + x) * 4 + 2], img[(y * w + x) * 4 + 1],
                                                 img[(y * w + x) * 4]), fixture))


def lit():
    g = root.get_geometry()
    img = root.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data
    print(sum(1 for i in range(0, len(img), 4) if img[i:i + 3] != b"\0\0\0"))


{"lit": lit, "grabs": grabs, "lock": lock, "gone": gone, "notify": notify, "hold": hold, "wm": wm}.get(sys.argv[1], lambda: None)() \
    if sys.argv[1] != "screen" else screen(sys.argv[2])
