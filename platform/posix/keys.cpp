// A key pressed on a held display, given the values the terminal would
// give for it, so that the lock reads the same keys from a display as from
// its terminal.
#include "platform/posix/keys.h"

#include <string.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/cp437.h"
#include "platform/posix/cells.h"
#include "platform/posix/posix.h"

static struct xkb_compose_state* Compose;  // dead keys and the like, as the locale composes them

// A terminal composes a dead key with the next (the dead acute and e give
// e-acute) by the locale's table: so does the lock. Started again (a
// connection made anew, an X display that turned out to be Xwayland), it
// composes anew.
void StartComposing(struct xkb_context* context) {
  StopComposing();
  const char* locale = LocaleName();
  if (locale[0] == 0) locale = "C";
  struct xkb_compose_table* table =
      xkb_compose_table_new_from_locale(context, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (table != nullptr) Compose = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
  xkb_compose_table_unref(table);
}

void StopComposing() {
  xkb_compose_state_unref(Compose);
  Compose = nullptr;
}

// The terminal's escape sequence of a key that has no character, as the
// terminal's decoder knows it; null for a key that sends nothing there.
static const char* KeySequence(xkb_keysym_t sym) {
  switch (sym) {
    case XKB_KEY_Up: case XKB_KEY_KP_Up: return "\x1b[A";
    case XKB_KEY_Down: case XKB_KEY_KP_Down: return "\x1b[B";
    case XKB_KEY_Right: case XKB_KEY_KP_Right: return "\x1b[C";
    case XKB_KEY_Left: case XKB_KEY_KP_Left: return "\x1b[D";
    case XKB_KEY_Home: case XKB_KEY_KP_Home: return "\x1b[H";
    case XKB_KEY_End: case XKB_KEY_KP_End: return "\x1b[F";
    case XKB_KEY_Prior: case XKB_KEY_KP_Prior: return "\x1b[5~";
    case XKB_KEY_Next: case XKB_KEY_KP_Next: return "\x1b[6~";
    case XKB_KEY_Insert: case XKB_KEY_KP_Insert: return "\x1b[2~";
    case XKB_KEY_Delete: case XKB_KEY_KP_Delete: return "\x1b[3~";
    case XKB_KEY_F1: return "\x1bOP";
    case XKB_KEY_F2: return "\x1bOQ";
    case XKB_KEY_F3: return "\x1bOR";
    case XKB_KEY_F4: return "\x1bOS";
    case XKB_KEY_F5: return "\x1b[15~";
    case XKB_KEY_F6: return "\x1b[17~";
    case XKB_KEY_F7: return "\x1b[18~";
    case XKB_KEY_F8: return "\x1b[19~";
    case XKB_KEY_F9: return "\x1b[20~";
    case XKB_KEY_F10: return "\x1b[21~";
    case XKB_KEY_F11: return "\x1b[23~";
    case XKB_KEY_F12: return "\x1b[24~";
    case XKB_KEY_ISO_Left_Tab: return "\x1b[Z";
    default: return nullptr;
  }
}

// A key pressed, as the terminal would give it: Enter and the keypad's
// Enter 13, Backspace 8, a character its code page 437 byte (a control
// character with Ctrl), one that code page 437 lacks 0 and 0, a key without
// a character the terminal's sequence for it, and Alt the Escape that the
// terminal sends before the key; what the terminal decodes, its decoder
// decodes here too.
void TakeKey(struct xkb_state* state, uint32_t code) {
  xkb_keysym_t sym = xkb_state_key_get_one_sym(state, code);
  uint32_t u = xkb_state_key_get_utf32(state, code);
  if (Compose != nullptr && xkb_compose_state_feed(Compose, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
    switch (xkb_compose_state_get_status(Compose)) {
      case XKB_COMPOSE_COMPOSING:
        return;
      case XKB_COMPOSE_CANCELLED:
        xkb_compose_state_reset(Compose);
        return;
      case XKB_COMPOSE_COMPOSED:
        sym = xkb_compose_state_get_one_sym(Compose);
        u = xkb_keysym_to_utf32(sym);
        xkb_compose_state_reset(Compose);
        if (u == 0) {  // composed into several characters: none of one key
          PushKey(0);
          PushKey(0);
          return;
        }
        break;
      case XKB_COMPOSE_NOTHING:
        break;
    }
  }
  const bool alt =
      xkb_state_mod_name_is_active(state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
  uint8_t sent[8];
  int n = 0;
  if (sym == XKB_KEY_Return || sym == XKB_KEY_KP_Enter) {
    PushKey(13);
    return;
  }
  if (sym == XKB_KEY_BackSpace) {
    PushKey(8);
    return;
  }
  if (const char* sequence = KeySequence(sym)) {
    n = static_cast<int>(strlen(sequence));
    memcpy(sent, sequence, static_cast<size_t>(n));
  } else {
    if (u == 0) return;  // a modifier, or a key that types nothing
    const int b = Cp437FromUnicode(u);
    if (b < 0) {
      PushKey(0);
      PushKey(0);
      return;
    }
    if (alt) sent[n++] = 27;
    sent[n++] = static_cast<uint8_t>(b);
    if (n == 1 || b >= 0x80) {
      for (int i = 0; i < n; i++) PushKey(sent[i]);
      return;
    }
  }
  uint8_t values[8];
  const int got = DecodeTerminalKeys(sent, n, values, sizeof values);
  for (int i = 0; i < got; i++) PushKey(values[i]);
}

