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
"""
import sys
import time

from Xlib import X, XK, display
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


def kill():
    for w in root.query_tree().children:
        try:
            if w.get_wm_class() == ("salpo", "Salpo"):
                w.kill_client()
                d.sync()
                print("killed")
                return
        except Exception:
            pass
    print("no lock window")


{"race": race, "kill": kill}[sys.argv[1]]()
