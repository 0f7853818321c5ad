#!/usr/bin/python3
"""Another client of the display against the lock, for x11_screens_test.sh.
Racing the lock for the keyboard, it presses Ctrl+Alt+KP_Divide through XTEST (with xkb's
grab:break_actions, the server's XF86Ungrab, which ends every grab) and at
once tries to grab the keyboard itself, for a second.

  x11_break_client.py race    "got" when it had the keyboard (held half a
                              second, then let go), "never" when the lock
                              had it back first
  x11_break_client.py kill    closes the lock's connection (KillClient on
                              its window), as xkill does
  x11_break_client.py tamper HOW [overlay]
                              the lock's window on the root (or on the
                              composite overlay window) moved and made small,
                              unmapped, reparented into a small window of this
                              client or destroyed, as HOW is move, unmap,
                              reparent or destroy; stays a second after
"""
import sys
import time

from Xlib import X, XK, display
from Xlib.ext import composite  # noqa: F401 (the overlay window's requests)
from Xlib.ext import xtest

d = display.Display()
root = d.screen().root


def code(name):
    return d.keysym_to_keycode(XK.string_to_keysym(name))


def race():
    keys = [code("Control_L"), code("Alt_L"), code("KP_Divide")]
    for k in keys:
        xtest.fake_input(d, X.KeyPress, k)
    for k in reversed(keys):
        xtest.fake_input(d, X.KeyRelease, k)
    d.flush()
    end = time.monotonic() + 1
    while time.monotonic() < end:
        if root.grab_keyboard(True, X.GrabModeAsync, X.GrabModeAsync, X.CurrentTime) == 0:
            d.sync()
            time.sleep(0.5)
            d.ungrab_keyboard(X.CurrentTime)
            d.sync()
            print("got")
            return
    print("never")


def lock_window(parent):
    for w in parent.query_tree().children:
        try:
            if w.get_wm_class() == ("salpo", "Salpo"):
                return w
        except Exception:
            pass
    return None


def kill():
    w = lock_window(root)
    if w is None:
        print("no lock window")
        return
    w.kill_client()
    d.sync()
    print("killed")


def tamper(how, where="root"):
    parent = root
    if where == "overlay":
        d.composite_query_version()
        parent = root.composite_get_overlay_window().overlay_window
    w = lock_window(parent)
    if w is None:
        print("no lock window")
        return
    if how == "move":
        w.configure(x=100, y=100, width=200, height=200)
    elif how == "unmap":
        w.unmap()
    elif how == "reparent":
        box = root.create_window(0, 0, 10, 10, 0, X.CopyFromParent, override_redirect=True)
        box.map()
        w.reparent(box, 0, 0)
    elif how == "destroy":
        w.destroy()
    d.sync()
    print("done", flush=True)
    time.sleep(1)


{"race": race, "kill": kill, "tamper": tamper}[sys.argv[1]](*sys.argv[2:])
