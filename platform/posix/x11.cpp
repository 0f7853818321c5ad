// The lock of a local X display: the keyboard and the pointer grabbed, so
// that no other client gets a key or a click, and override-redirect windows
// over the whole root (one on the composite overlay window where the server
// has one, above a compositor's own drawing), raised again whenever another
// window comes above them. The windows show the console's 80 x 25
// cells in the console font's glyphs, at the largest whole scale at which
// what was written fits the primary monitor, centred on it. Keys are read
// through the keyboard's own layout (xkbcommon) into the key values the
// terminal gives. The grabs and the window are the server's to free when
// the connection closes, so a lock that dies of a signal leaves nothing
// held.
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>

#include "platform/cp437.h"
#include "platform/posix/consolefont.h"
#include "platform/posix/display.h"
#include "platform/posix/posix.h"
#include "platform/posix/consoles.h"
#include "platform/secret.h"

constexpr int kColumns = 80, kRows = 25;
constexpr int kCellWidth = 8;
constexpr int kCursorTop = 13, kCursorBottom = 14;  // the PC's underline cursor, in glyph rows
constexpr int kGrabTries = 100, kGrabPauseMs = 10;   // about a second, for a menu to close
constexpr uint16_t kInk = 0xAAAA;                    // the PC's light grey text, each of R, G, B

static xcb_connection_t* X;
static xcb_screen_t* Screen;
// The lock's windows: one a child of the root, raised above every other,
// which a compositor that draws on the root (xcompmgr) paints on top; and
// one on the composite overlay window, above what a compositor that draws
// there (picom) paints.
static xcb_window_t Windows[2];
static int WindowCount;
static xcb_window_t Target;          // the window being drawn
static xcb_window_t Overlay;         // the composite overlay window, 0 where none
static xcb_cursor_t NoPointer;       // an invisible pointer
static xcb_gcontext_t Ink;           // the text's colour on the window
static xcb_font_t ServerFont;        // the server's own font, where the console's could not be read
static bool Held = false;
static uint8_t RandrBase;            // the first RandR event, 0 where the server has none
static uint16_t RootWidth, RootHeight;
static int16_t MonitorX, MonitorY;   // the primary monitor
static uint16_t MonitorWidth, MonitorHeight;

static uint8_t Glyphs[256][kGlyphRows];
static bool FontRead;
static int ServerWidth, ServerHeight, ServerAscent;  // the server font's cell

static uint8_t Cells[kRows][kColumns];
static int Column, Row;           // the cursor, from 0
static int UsedColumns, UsedRows; // how far the writing has reached since the screen was cleared
static bool Dirty;                // to be drawn before the next wait

static struct xkb_context* Xkb;
static struct xkb_keymap* Keymap;
static struct xkb_state* KeyState;
static struct xkb_compose_state* Compose;  // dead keys and the like, as the locale composes them
static uint8_t Keys[64];          // key values not yet taken
static int KeyHead, KeyCount;

// ":N", ":N.S", "unix:N" and "unix:N.S": a display on this machine, met
// through its local socket. "host:N" (a forwarded display included) is not.
static bool IsLocalDisplay(const char* name) {
  if (name == nullptr) return false;
  if (strncmp(name, "unix:", 5) == 0) name += 4;
  if (*name++ != ':') return false;
  if (*name < '0' || *name > '9') return false;
  while (*name >= '0' && *name <= '9') name++;
  if (*name == '.') {
    name++;
    if (*name < '0' || *name > '9') return false;
    while (*name >= '0' && *name <= '9') name++;
  }
  return *name == 0;
}

static bool Set(const char* name) {
  const char* value = getenv(name);
  return value != nullptr && value[0] != 0;
}

static void PushKey(uint8_t value) {
  if (KeyHead + KeyCount < static_cast<int>(sizeof Keys)) Keys[KeyHead + KeyCount++] = value;
}

// The keyboard's layout and its state as the server has them now.
static bool ReadKeyboard() {
  if (!xkb_x11_setup_xkb_extension(X, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                   nullptr, nullptr))
    return false;
  const int32_t device = xkb_x11_get_core_keyboard_device_id(X);
  Xkb = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
  if (device < 0 || Xkb == nullptr) return false;
  Keymap = xkb_x11_keymap_new_from_device(Xkb, X, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (Keymap == nullptr) return false;
  KeyState = xkb_x11_state_new_from_device(Keymap, X, device);
  // A terminal composes a dead key with the next (the dead acute and e give
  // e-acute) by the locale's table: so does the lock. Without a table, keys
  // stay single.
  const char* locale = LocaleName();
  if (locale[0] == 0) locale = "C";
  struct xkb_compose_table* table =
      xkb_compose_table_new_from_locale(Xkb, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (table != nullptr) Compose = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
  xkb_compose_table_unref(table);
  return KeyState != nullptr;
}

static void OpenServerFont() {
  ServerFont = xcb_generate_id(X);
  if (xcb_request_check(X, xcb_open_font_checked(X, ServerFont, 5, "fixed")) != nullptr) {
    ServerFont = 0;
    return;
  }
  xcb_query_font_reply_t* font = xcb_query_font_reply(X, xcb_query_font(X, ServerFont), nullptr);
  if (font == nullptr) return;
  ServerWidth = font->max_bounds.character_width;
  ServerHeight = font->font_ascent + font->font_descent;
  ServerAscent = font->font_ascent;
  free(font);
}

static bool GrabKeyboard() {
  xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(
      X,
      xcb_grab_keyboard(X, 0, Screen->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                        XCB_GRAB_MODE_ASYNC),
      nullptr);
  const bool had = r != nullptr && r->status == XCB_GRAB_STATUS_SUCCESS;
  free(r);
  return had;
}

static bool GrabPointer() {
  xcb_grab_pointer_reply_t* r = xcb_grab_pointer_reply(
      X,
      xcb_grab_pointer(X, 0, Screen->root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                       XCB_GRAB_MODE_ASYNC, XCB_NONE, NoPointer, XCB_CURRENT_TIME),
      nullptr);
  const bool had = r != nullptr && r->status == XCB_GRAB_STATUS_SUCCESS;
  free(r);
  return had;
}

// Another client may hold a grab for a moment (an open menu): tried again
// for about a second. Both grabs or neither.
static bool Grab() {
  bool keyboard = false, pointer = false;
  for (int i = 0; i < kGrabTries; i++) {
    if (!keyboard) keyboard = GrabKeyboard();
    if (!pointer) pointer = GrabPointer();
    if (keyboard && pointer) return true;
    poll(nullptr, 0, kGrabPauseMs);
  }
  xcb_ungrab_keyboard(X, XCB_CURRENT_TIME);
  xcb_ungrab_pointer(X, XCB_CURRENT_TIME);
  return false;
}

// A pointer of a 1 x 1 pixmap cleared to nothing.
static void MakeNoPointer() {
  const xcb_pixmap_t empty = xcb_generate_id(X);
  xcb_create_pixmap(X, 1, empty, Screen->root, 1, 1);
  const xcb_gcontext_t clear = xcb_generate_id(X);
  const uint32_t zero[] = {0};
  xcb_create_gc(X, clear, empty, XCB_GC_FOREGROUND, zero);
  const xcb_rectangle_t all = {0, 0, 1, 1};
  xcb_poly_fill_rectangle(X, empty, clear, 1, &all);
  NoPointer = xcb_generate_id(X);
  xcb_create_cursor(X, NoPointer, empty, empty, 0, 0, 0, 0, 0, 0, 0, 0);
  xcb_free_gc(X, clear);
  xcb_free_pixmap(X, empty);
}

// The primary monitor, or the first; the whole root where RandR tells none.
static void ReadMonitor() {
  MonitorX = MonitorY = 0;
  MonitorWidth = RootWidth;
  MonitorHeight = RootHeight;
  if (RandrBase == 0) return;
  xcb_randr_get_monitors_reply_t* r =
      xcb_randr_get_monitors_reply(X, xcb_randr_get_monitors(X, Screen->root, 1), nullptr);
  if (r == nullptr) return;
  bool first = true;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(r); it.rem > 0;
       xcb_randr_monitor_info_next(&it)) {
    if (it.data->width == 0 || it.data->height == 0 || (!first && !it.data->primary)) continue;
    MonitorX = it.data->x;
    MonitorY = it.data->y;
    MonitorWidth = it.data->width;
    MonitorHeight = it.data->height;
    first = false;
    if (it.data->primary) break;
  }
  free(r);
}

// The root's size now, which a RandR change sets anew.
static void ReadRootSize() {
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(X, xcb_get_geometry(X, Screen->root), nullptr);
  if (g == nullptr) return;
  RootWidth = g->width;
  RootHeight = g->height;
  free(g);
}

static void Raise() {
  const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
  xcb_configure_window(X, Windows[0], XCB_CONFIG_WINDOW_STACK_MODE, above);
}

static void AddWindow(xcb_window_t parent) {
  const xcb_window_t w = Windows[WindowCount++] = xcb_generate_id(X);
  const uint32_t values[] = {Screen->black_pixel, 1,
                             XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_VISIBILITY_CHANGE, NoPointer};
  xcb_create_window(X, XCB_COPY_FROM_PARENT, w, parent, 0, 0, RootWidth, RootHeight, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, Screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR,
                    values);
  static const char kClass[] = "salpo\0Salpo";
  xcb_change_property(X, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      sizeof kClass, kClass);
  xcb_change_property(X, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 5,
                      "SALPO");
}

static void Cover() {
  const xcb_query_extension_reply_t* composite = xcb_get_extension_data(X, &xcb_composite_id);
  if (composite != nullptr && composite->present) {
    free(xcb_composite_query_version_reply(X, xcb_composite_query_version(X, 0, 4), nullptr));
    xcb_composite_get_overlay_window_reply_t* r = xcb_composite_get_overlay_window_reply(
        X, xcb_composite_get_overlay_window(X, Screen->root), nullptr);
    if (r != nullptr) Overlay = r->overlay_win;
    free(r);
  }
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(X, &xcb_randr_id);
  if (randr != nullptr && randr->present) {
    xcb_randr_query_version_reply_t* v =
        xcb_randr_query_version_reply(X, xcb_randr_query_version(X, 1, 5), nullptr);
    if (v != nullptr && (v->major_version > 1 || v->minor_version >= 5)) {
      RandrBase = randr->first_event;
      // A new size comes as a screen change; a monitor given another mode
      // or place (xrandr's --mode after --fb) as a change of its CRTC.
      xcb_randr_select_input(X, Screen->root,
                             XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                 XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
    free(v);
  }
  ReadMonitor();

  AddWindow(Screen->root);
  if (Overlay != 0) AddWindow(Overlay);
  // Every window that another client maps or restacks is seen, to be put
  // under the lock again.
  const uint32_t watch[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
  xcb_change_window_attributes(X, Screen->root, XCB_CW_EVENT_MASK, watch);

  uint32_t ink = Screen->white_pixel;
  xcb_alloc_color_reply_t* c = xcb_alloc_color_reply(
      X, xcb_alloc_color(X, Screen->default_colormap, kInk, kInk, kInk), nullptr);
  if (c != nullptr) ink = c->pixel;
  free(c);
  Ink = xcb_generate_id(X);
  uint32_t gc[4] = {ink, Screen->black_pixel};
  int n = 2;
  if (ServerFont != 0) gc[n++] = ServerFont;
  gc[n] = 0;  // no GraphicsExpose events
  xcb_create_gc(X, Ink, Windows[0],
                XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | (ServerFont != 0 ? XCB_GC_FONT : 0) |
                    XCB_GC_GRAPHICS_EXPOSURES,
                gc);
  for (int i = 0; i < WindowCount; i++) xcb_map_window(X, Windows[i]);
  Raise();
  Dirty = true;
}

// Without a display to hold, the terminal alone is locked, unless it is one
// window of a terminal multiplexer: tmux ($TMUX) or screen ($STY), whose
// prefix key opens another window with a shell past any lock in one. Their
// own lock holds the whole client, and runs this program in the client's
// terminal, outside the session, where neither variable is set.
static DisplayHold NoDisplay() { return Set("TMUX") || Set("STY") ? kHoldOneWindow : kHoldNone; }

DisplayHold HoldDisplay(int tty) {
  // A text console is locked as a console, whatever the environment says.
  if (tty >= 0 && IsTextConsole(tty)) return kHoldNone;
  if (Set("WAYLAND_DISPLAY")) return kHoldWayland;
  const char* name = getenv("DISPLAY");
  if (!IsLocalDisplay(name)) return NoDisplay();
  int number = 0;
  X = xcb_connect(name, &number);
  // No server there: the terminal is where the user is.
  if (xcb_connection_has_error(X)) {
    xcb_disconnect(X);
    X = nullptr;
    return NoDisplay();
  }
  auto it = xcb_setup_roots_iterator(xcb_get_setup(X));
  for (; it.rem > 0 && number > 0; number--) xcb_screen_next(&it);
  Screen = it.data;
  if (Screen != nullptr) {
    RootWidth = Screen->width_in_pixels;
    RootHeight = Screen->height_in_pixels;
  }
  KeepSecret(Keys, sizeof Keys);
  // A font that cannot be read locks all the same, in the server's font.
  FontRead = ReadConsoleFont(Glyphs);
  if (Screen != nullptr && !FontRead) OpenServerFont();
  if (Screen != nullptr) MakeNoPointer();
  // Without the layout no password could be typed.
  if (Screen == nullptr || !ReadKeyboard() || !Grab()) {
    xcb_disconnect(X);
    X = nullptr;
    return kHoldBusy;
  }
  Cover();
  xcb_flush(X);
  Held = true;
  return kHoldTaken;
}

bool DisplayHeld() { return Held; }

void GiveBackDisplay() {
  if (!Held) return;
  Held = false;
  xcb_ungrab_keyboard(X, XCB_CURRENT_TIME);
  xcb_ungrab_pointer(X, XCB_CURRENT_TIME);
  for (int i = 0; i < WindowCount; i++) xcb_destroy_window(X, Windows[i]);
  WindowCount = 0;
  if (Overlay != 0) xcb_composite_release_overlay_window(X, Screen->root);
  // Answered, so the server has done all of it before the program goes on.
  free(xcb_get_input_focus_reply(X, xcb_get_input_focus(X), nullptr));
  xcb_disconnect(X);
  X = nullptr;
  Wipe(Keys, sizeof Keys);
  KeyHead = KeyCount = 0;
}

void DisplayClear() {
  if (!Held) return;
  memset(Cells, ' ', sizeof Cells);
  Column = Row = UsedColumns = UsedRows = 0;
  Dirty = true;
}

// Rows are cut at the screen's edge, as on the terminal.
void DisplayText(const char* text) {
  if (!Held) return;
  for (; *text != 0; text++, Column++)
    if (Column < kColumns) Cells[Row][Column] = static_cast<uint8_t>(*text);
  if (Column > UsedColumns) UsedColumns = Column > kColumns ? kColumns : Column;
  if (Row + 1 > UsedRows) UsedRows = Row + 1;
  Dirty = true;
}

void DisplayNewLine() {
  if (!Held) return;
  Column = 0;
  if (++Row < kRows) return;
  memmove(Cells[0], Cells[1], sizeof Cells - sizeof Cells[0]);
  memset(Cells[kRows - 1], ' ', sizeof Cells[0]);
  Row = kRows - 1;
  Dirty = true;
}

void DisplayPlace(int column, int row) {
  if (!Held || column < 1 || column > kColumns || row < 1 || row > kRows) return;
  // The lock places the cursor before every key: drawn only when it moved.
  if (Column == column - 1 && Row == row - 1) return;
  Column = column - 1;
  Row = row - 1;
  Dirty = true;
}

// Code page 437 in the server's Latin-1 font: the lines and blocks it
// lacks drawn with ASCII.
static uint8_t ServerChar(uint8_t b) {
  const uint32_t u = Cp437Glyph(b);
  if (u >= 0x20 && u < 0x7F) return static_cast<uint8_t>(u);
  if (u >= 0xA0 && u <= 0xFF) return static_cast<uint8_t>(u);
  if (u == 0x2500 || u == 0x2550) return u == 0x2500 ? '-' : '=';
  if (u == 0x2502 || u == 0x2551) return '|';
  if (u > 0x2500 && u < 0x2580) return '+';
  if (u >= 0x2580 && u < 0x25A0) return '#';
  return '?';
}

static xcb_rectangle_t Runs[512];  // rectangles not yet sent
static int RunCount;

static void AddRun(int x, int y, int width, int height) {
  if (RunCount == static_cast<int>(sizeof Runs / sizeof Runs[0])) {
    xcb_poly_fill_rectangle(X, Target, Ink, static_cast<uint32_t>(RunCount), Runs);
    RunCount = 0;
  }
  Runs[RunCount++] = {static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
}

// The written cells at the largest whole scale that fits, centred on the
// primary monitor, each run of lit pixels of a glyph row one rectangle.
static void DrawGlyphs(int columns, int rows) {
  const int width = columns * kCellWidth, height = rows * kGlyphRows;
  int scale = MonitorWidth / width < MonitorHeight / height ? MonitorWidth / width
                                                             : MonitorHeight / height;
  if (scale < 1) scale = 1;
  const int left = MonitorX + (MonitorWidth - width * scale) / 2;
  const int top = MonitorY + (MonitorHeight - height * scale) / 2;
  for (int y = 0; y < height; y++) {
    const int row = y / kGlyphRows, line = y % kGlyphRows;
    int start = -1;
    for (int x = 0; x <= width; x++) {
      bool lit = false;
      if (x < width) {
        const int column = x / kCellWidth;
        uint8_t bits = Glyphs[Cells[row][column]][line];
        if (row == Row && column == Column && line >= kCursorTop && line <= kCursorBottom) bits = 0xFF;
        lit = (bits >> (7 - x % kCellWidth) & 1) != 0;
      }
      if (lit && start < 0) start = x;
      if (!lit && start >= 0) {
        AddRun(left + start * scale, top + y * scale, (x - start) * scale, scale);
        start = -1;
      }
    }
  }
  if (RunCount > 0) xcb_poly_fill_rectangle(X, Target, Ink, static_cast<uint32_t>(RunCount), Runs);
  RunCount = 0;
}

static void DrawServerText(int columns, int rows) {
  if (ServerFont == 0 || ServerWidth <= 0 || ServerHeight <= 0) return;
  const int left = MonitorX + (MonitorWidth - columns * ServerWidth) / 2;
  const int top = MonitorY + (MonitorHeight - rows * ServerHeight) / 2;
  for (int row = 0; row < rows; row++) {
    char text[kColumns];
    for (int column = 0; column < columns; column++) text[column] = static_cast<char>(ServerChar(Cells[row][column]));
    xcb_image_text_8(X, static_cast<uint8_t>(columns), Target, Ink, static_cast<int16_t>(left),
                     static_cast<int16_t>(top + row * ServerHeight + ServerAscent), text);
  }
  if (Row < rows && Column < columns)
    AddRun(left + Column * ServerWidth, top + (Row + 1) * ServerHeight - 2, ServerWidth, 2);
  if (RunCount > 0) xcb_poly_fill_rectangle(X, Target, Ink, static_cast<uint32_t>(RunCount), Runs);
  RunCount = 0;
}

static void Draw() {
  Dirty = false;
  const int columns = UsedColumns > 0 ? UsedColumns : 1, rows = UsedRows > 0 ? UsedRows : 1;
  for (int i = 0; i < WindowCount; i++) {
    Target = Windows[i];
    xcb_clear_area(X, 0, Target, 0, 0, 0, 0);
    if (FontRead)
      DrawGlyphs(columns, rows);
    else
      DrawServerText(columns, rows);
  }
  xcb_flush(X);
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
static void TakeKey(xcb_keycode_t code) {
  xkb_keysym_t sym = xkb_state_key_get_one_sym(KeyState, code);
  uint32_t u = xkb_state_key_get_utf32(KeyState, code);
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
      xkb_state_mod_name_is_active(KeyState, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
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

static void TakeEvent(const xcb_generic_event_t* e) {
  const uint8_t type = e->response_type & 0x7F;
  switch (type) {
    case XCB_KEY_PRESS: {
      const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(e);
      TakeKey(key->detail);
      xkb_state_update_key(KeyState, key->detail, XKB_KEY_DOWN);
      return;
    }
    case XCB_KEY_RELEASE:
      xkb_state_update_key(KeyState, reinterpret_cast<const xcb_key_release_event_t*>(e)->detail,
                           XKB_KEY_UP);
      return;
    case XCB_EXPOSE:
      if (reinterpret_cast<const xcb_expose_event_t*>(e)->count == 0) Dirty = true;
      return;
    case XCB_VISIBILITY_NOTIFY:
      if (reinterpret_cast<const xcb_visibility_notify_event_t*>(e)->state !=
          XCB_VISIBILITY_UNOBSCURED)
        Raise();
      return;
    case XCB_MAP_NOTIFY:
      if (reinterpret_cast<const xcb_map_notify_event_t*>(e)->window != Windows[0]) Raise();
      return;
    case XCB_CONFIGURE_NOTIFY:
      if (reinterpret_cast<const xcb_configure_notify_event_t*>(e)->window != Windows[0]) Raise();
      return;
    case XCB_CIRCULATE_NOTIFY:
      Raise();
      return;
    default:
      break;
  }
  if (RandrBase != 0 && (type == RandrBase + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                         type == RandrBase + XCB_RANDR_NOTIFY)) {
    ReadRootSize();
    const uint32_t size[] = {RootWidth, RootHeight};
    for (int i = 0; i < WindowCount; i++)
      xcb_configure_window(X, Windows[i], XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    ReadMonitor();
    Dirty = true;
  }
}

// Every event already come, and what they asked (a raise) sent; false when
// the connection is gone.
static bool TakeEvents() {
  while (xcb_generic_event_t* e = xcb_poll_for_event(X)) {
    TakeEvent(e);
    free(e);
  }
  xcb_flush(X);
  return xcb_connection_has_error(X) == 0;
}

int DisplayKeysWaiting(int ms) {
  if (!Held) return 0;
  if (!TakeEvents()) return -1;
  if (Dirty) Draw();
  if (KeyCount > 0 || ms <= 0) return KeyCount;
  struct pollfd p = {xcb_get_file_descriptor(X), POLLIN, 0};
  poll(&p, 1, ms);
  if (!TakeEvents()) return -1;
  if (Dirty) Draw();
  return KeyCount;
}

uint8_t DisplayTakeKey() {
  if (KeyCount == 0) return 0;
  KeyCount--;
  const uint8_t value = Keys[KeyHead];
  Keys[KeyHead++] = 0;
  if (KeyCount == 0) KeyHead = 0;
  return value;
}

void DisplayDropKeys() {
  if (!Held) return;
  TakeEvents();
  Wipe(Keys, sizeof Keys);
  KeyHead = KeyCount = 0;
}
