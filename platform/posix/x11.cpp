// The lock of a local X display: the keyboard and the pointer grabbed, so
// that no other client gets a key or a click, and on every screen of the
// display override-redirect windows over the whole root (one on the
// composite overlay window where the server has one, above a compositor's
// own drawing), raised again whenever another window comes above them. The
// keyboard's focus is the lock's own window, so that a grab the server
// breaks (an xkb action that ungrabs) leaves the keys with the lock until
// the grabs are taken again, at once. The windows show the text screen's
// cells (cells.cpp) at the largest whole scale at which what was written
// fits each screen's primary monitor, centred on it, or in the server's own
// font where the console font could not be read. Keys are read through the
// keyboard's own layout (keys.cpp). The grabs and the windows are the
// server's to free when the connection closes, so a lock that dies of a signal leaves nothing
// held.
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

#include "platform/cp437.h"
#include "platform/posix/cells.h"
#include "platform/posix/holds.h"
#include "platform/posix/keys.h"

constexpr int kGrabTries = 100, kGrabPauseMs = 10;   // about a second, for a menu to close
constexpr uint16_t kInk = 0xAAAA;                    // the PC's light grey text, each of R, G, B

constexpr int kMaxScreens = 16;                      // as many as an X server has

static const char* DisplayName;      // DISPLAY, connected to again should the connection close
static xcb_connection_t* X;
static xcb_screen_t* Screen;         // the program's own screen, whose root the grabs are on
// One screen of the display, covered on its own. The lock's windows there:
// one a child of the root, raised above every other, which a compositor
// that draws on the root (xcompmgr) paints on top; and one on the composite
// overlay window, above what a compositor that draws there (picom) paints.
struct Cover {
  xcb_screen_t* screen;
  xcb_window_t windows[2];
  int windowCount;
  xcb_window_t overlay;              // the composite overlay window, 0 where none
  xcb_gcontext_t ink;                // the text's colour on this screen's windows
  uint16_t rootWidth, rootHeight;
  int16_t monitorX, monitorY;        // the screen's primary monitor
  uint16_t monitorWidth, monitorHeight;
};
static Cover Covers[kMaxScreens];
static int CoverCount;
static xcb_window_t PreviousFocus;   // the keyboard's focus before the lock, given back after
static uint8_t PreviousRevert;
static bool GrabsLost;               // the server broke a grab, not yet taken again
static bool WindowGone;              // another client destroyed a window of the lock
static xcb_cursor_t NoPointer;       // an invisible pointer
static xcb_font_t ServerFont;        // the server's own font, where the console's could not be read
static bool Held = false;
static uint8_t RandrBase;            // the first RandR event, 0 where the server has none
// Draws still to come after the screen changed size: a compositor that
// paints the root (over the overlay window too) may paint it from the
// lock's window as it was before the lock drew it anew, and paints again
// only for damage still to come; the lock draws again a few times, a
// tenth of a second apart, so that what it shows is what it drew.
constexpr int kRedrawsAfterResize = 10, kRedrawPauseMs = 100;
static int RedrawsDue;
// The screen being drawn: its window, ink and primary monitor.
static xcb_window_t Target;
static xcb_gcontext_t Ink;
static int16_t MonitorX, MonitorY;
static uint16_t MonitorWidth, MonitorHeight;

static int ServerWidth, ServerHeight, ServerAscent;  // the server font's cell

static struct xkb_context* Xkb;
static struct xkb_keymap* Keymap;
static struct xkb_state* KeyState;
static bool KeymapUnread;  // the last connection found no layout to read keys by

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

// The keyboard's layout and its state as the server has them now.
static bool ReadKeyboard() {
  if (!xkb_x11_setup_xkb_extension(X, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                   nullptr, nullptr))
    return false;
  const int32_t device = xkb_x11_get_core_keyboard_device_id(X);
  if (Xkb == nullptr) Xkb = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
  if (device < 0 || Xkb == nullptr) return false;
  // A connection made again reads the layout again.
  xkb_state_unref(KeyState);
  xkb_keymap_unref(Keymap);
  KeyState = nullptr;
  Keymap = xkb_x11_keymap_new_from_device(Xkb, X, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (Keymap == nullptr) return false;
  KeyState = xkb_x11_state_new_from_device(Keymap, X, device);
  StartComposing(Xkb);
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

// The screen's primary monitor, or its first; the whole root where RandR
// tells none.
static void ReadMonitor(Cover& c) {
  c.monitorX = c.monitorY = 0;
  c.monitorWidth = c.rootWidth;
  c.monitorHeight = c.rootHeight;
  if (RandrBase == 0) return;
  xcb_randr_get_monitors_reply_t* r =
      xcb_randr_get_monitors_reply(X, xcb_randr_get_monitors(X, c.screen->root, 1), nullptr);
  if (r == nullptr) return;
  bool first = true;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(r); it.rem > 0;
       xcb_randr_monitor_info_next(&it)) {
    if (it.data->width == 0 || it.data->height == 0 || (!first && !it.data->primary)) continue;
    c.monitorX = it.data->x;
    c.monitorY = it.data->y;
    c.monitorWidth = it.data->width;
    c.monitorHeight = it.data->height;
    first = false;
    if (it.data->primary) break;
  }
  free(r);
}

// The root's size now, which a RandR change sets anew.
static void ReadRootSize(Cover& c) {
  xcb_get_geometry_reply_t* g =
      xcb_get_geometry_reply(X, xcb_get_geometry(X, c.screen->root), nullptr);
  if (g == nullptr) return;
  c.rootWidth = g->width;
  c.rootHeight = g->height;
  free(g);
}

// The screen that the lock's window w is on, and which of its windows it
// is (0 on the root, 1 on the overlay); null for another's window.
static Cover* CoverOf(xcb_window_t w, int* which) {
  for (int s = 0; s < CoverCount; s++)
    for (int i = 0; i < Covers[s].windowCount; i++)
      if (Covers[s].windows[i] == w) {
        *which = i;
        return &Covers[s];
      }
  return nullptr;
}

static bool IsOurs(xcb_window_t w) {
  int which;
  return CoverOf(w, &which) != nullptr;
}

static void Raise() {
  const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
  for (int s = 0; s < CoverCount; s++)
    xcb_configure_window(X, Covers[s].windows[0], XCB_CONFIG_WINDOW_STACK_MODE, above);
}

// The keys go to the lock's window when no grab holds them: the focus
// reverts to none, so that no window gets them should the window go.
static void TakeFocus() {
  xcb_set_input_focus(X, XCB_INPUT_FOCUS_NONE, Covers[0].windows[0], XCB_CURRENT_TIME);
}

static void AddWindow(Cover& c, xcb_window_t parent) {
  const xcb_window_t w = c.windows[c.windowCount++] = xcb_generate_id(X);
  // Keys and buttons are taken here, so that none goes on to the root (a
  // window manager's menu) while a grab is broken. The focus and crossing
  // events tell of a grab the server broke, the structure events of
  // another client moving, unmapping or destroying the window.
  const uint32_t values[] = {
      c.screen->black_pixel, 1,
      XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_VISIBILITY_CHANGE | XCB_EVENT_MASK_KEY_PRESS |
          XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS |
          XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE |
          XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
          XCB_EVENT_MASK_STRUCTURE_NOTIFY,
      NoPointer};
  xcb_create_window(X, XCB_COPY_FROM_PARENT, w, parent, 0, 0, c.rootWidth, c.rootHeight, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, c.screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR,
                    values);
  static const char kClass[] = "salpo\0Salpo";
  xcb_change_property(X, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      sizeof kClass, kClass);
  xcb_change_property(X, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 5,
                      "SALPO");
}

static void CoverScreen(Cover& c, bool composite) {
  c.rootWidth = c.screen->width_in_pixels;
  c.rootHeight = c.screen->height_in_pixels;
  c.overlay = 0;
  if (composite) {
    xcb_composite_get_overlay_window_reply_t* r = xcb_composite_get_overlay_window_reply(
        X, xcb_composite_get_overlay_window(X, c.screen->root), nullptr);
    if (r != nullptr) c.overlay = r->overlay_win;
    free(r);
  }
  if (RandrBase != 0)
    // A new size comes as a screen change; a monitor given another mode
    // or place (xrandr's --mode after --fb) as a change of its CRTC.
    xcb_randr_select_input(X, c.screen->root,
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
  ReadMonitor(c);

  AddWindow(c, c.screen->root);
  if (c.overlay != 0) AddWindow(c, c.overlay);
  // Every window that another client maps or restacks is seen, to be put
  // under the lock again; the root's focus and crossing events tell of a
  // grab broken.
  const uint32_t watch[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE |
                            XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW};
  xcb_change_window_attributes(X, c.screen->root, XCB_CW_EVENT_MASK, watch);

  uint32_t ink = c.screen->white_pixel;
  xcb_alloc_color_reply_t* colour = xcb_alloc_color_reply(
      X, xcb_alloc_color(X, c.screen->default_colormap, kInk, kInk, kInk), nullptr);
  if (colour != nullptr) ink = colour->pixel;
  free(colour);
  c.ink = xcb_generate_id(X);
  uint32_t gc[4] = {ink, c.screen->black_pixel};
  int n = 2;
  if (ServerFont != 0) gc[n++] = ServerFont;
  gc[n] = 0;  // no GraphicsExpose events
  xcb_create_gc(X, c.ink, c.windows[0],
                XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | (ServerFont != 0 ? XCB_GC_FONT : 0) |
                    XCB_GC_GRAPHICS_EXPOSURES,
                gc);
  for (int i = 0; i < c.windowCount; i++) xcb_map_window(X, c.windows[i]);
}

// Every screen of the display, the program's own first: the focus goes to
// its window.
static void CoverAll() {
  bool composite = false;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(X, &xcb_composite_id);
  if (ext != nullptr && ext->present) {
    free(xcb_composite_query_version_reply(X, xcb_composite_query_version(X, 0, 4), nullptr));
    composite = true;
  }
  RandrBase = 0;
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(X, &xcb_randr_id);
  if (randr != nullptr && randr->present) {
    xcb_randr_query_version_reply_t* v =
        xcb_randr_query_version_reply(X, xcb_randr_query_version(X, 1, 5), nullptr);
    if (v != nullptr && (v->major_version > 1 || v->minor_version >= 5))
      RandrBase = randr->first_event;
    free(v);
  }
  CoverCount = 0;
  for (Cover& c : Covers) c.windowCount = 0;
  Covers[CoverCount++].screen = Screen;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(X)); it.rem > 0; xcb_screen_next(&it))
    if (it.data->root != Screen->root) Covers[CoverCount++].screen = it.data;
  for (int s = 0; s < CoverCount; s++) CoverScreen(Covers[s], composite);
  TakeFocus();
  Raise();
  CellsDirty = true;
}

// The grabs taken again after the server broke them; while another client
// holds one of them, GrabsLost stays, and the next wait tries again.
static void Regrab() {
  const bool keyboard = GrabKeyboard();
  const bool pointer = GrabPointer();
  GrabsLost = !(keyboard && pointer);
  TakeFocus();
}

static void Disconnect() {
  xcb_disconnect(X);
  X = nullptr;
}

// The connection to DISPLAY and what the lock needs of it: the program's
// own screen, a pointer and the keyboard's layout. False where no server
// answers (X null) or the display cannot be locked.
static bool Connect() {
  int number = 0;
  X = xcb_connect(DisplayName, &number);
  if (xcb_connection_has_error(X)) {
    Disconnect();
    return false;
  }
  auto it = xcb_setup_roots_iterator(xcb_get_setup(X));
  // A display of more screens than the lock can cover is not locked.
  if (it.rem > kMaxScreens) return false;
  for (; it.rem > 0 && number > 0; number--) xcb_screen_next(&it);
  Screen = it.data;
  if (Screen == nullptr) return false;
  if (!GlyphsRead()) OpenServerFont();
  MakeNoPointer();
  // Without the layout no password could be typed.
  KeymapUnread = !ReadKeyboard();
  return !KeymapUnread;
}

// Xwayland: its extension, or on an older server its RandR outputs, named
// XWAYLAND and a number.
static bool IsXwayland() {
  xcb_query_extension_reply_t* e =
      xcb_query_extension_reply(X, xcb_query_extension(X, 8, "XWAYLAND"), nullptr);
  const bool extension = e != nullptr && e->present;
  free(e);
  if (extension) return true;
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(X, &xcb_randr_id);
  if (randr == nullptr || !randr->present) return false;
  free(xcb_randr_query_version_reply(X, xcb_randr_query_version(X, 1, 5), nullptr));
  xcb_randr_get_screen_resources_current_reply_t* r = xcb_randr_get_screen_resources_current_reply(
      X, xcb_randr_get_screen_resources_current(X, Screen->root), nullptr);
  if (r == nullptr) return false;
  bool named = false;
  const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(r);
  const int n = xcb_randr_get_screen_resources_current_outputs_length(r);
  for (int i = 0; i < n && !named; i++) {
    xcb_randr_get_output_info_reply_t* o = xcb_randr_get_output_info_reply(
        X, xcb_randr_get_output_info(X, outputs[i], r->config_timestamp), nullptr);
    if (o == nullptr) continue;
    named = xcb_randr_get_output_info_name_length(o) >= 8 &&
            memcmp(xcb_randr_get_output_info_name(o), "XWAYLAND", 8) == 0;
    free(o);
  }
  free(r);
  return named;
}

DisplayHold HoldX11(bool* xwayland) {
  DisplayName = getenv("DISPLAY");
  if (!IsLocalDisplay(DisplayName)) return kHoldNone;
  ResetCells();
  // A font that cannot be read locks all the same, in the server's font.
  ReadGlyphs();
  const bool connected = Connect();
  // No server there: the terminal is where the user is.
  if (X == nullptr) return kHoldNone;
  if (Screen != nullptr && IsXwayland()) {
    Disconnect();
    *xwayland = true;
    return kHoldNone;
  }
  if (!connected || !Grab()) {
    Disconnect();
    return KeymapUnread ? kHoldNoKeymap : kHoldBusy;
  }
  xcb_get_input_focus_reply_t* focus =
      xcb_get_input_focus_reply(X, xcb_get_input_focus(X), nullptr);
  PreviousFocus = XCB_INPUT_FOCUS_POINTER_ROOT;
  PreviousRevert = XCB_INPUT_FOCUS_POINTER_ROOT;
  if (focus != nullptr) {
    PreviousFocus = focus->focus;
    PreviousRevert = focus->revert_to;
  }
  free(focus);
  CoverAll();
  xcb_flush(X);
  Held = true;
  return kHoldTaken;
}

void GiveBackX11() {
  if (!Held) return;
  Held = false;
  // The focus goes back where it was before the lock's window goes; where
  // that window has gone since (an error that nobody reads), to the window
  // under the pointer.
  xcb_set_input_focus(X, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                      XCB_CURRENT_TIME);
  xcb_set_input_focus(X, PreviousRevert, PreviousFocus, XCB_CURRENT_TIME);
  xcb_ungrab_keyboard(X, XCB_CURRENT_TIME);
  xcb_ungrab_pointer(X, XCB_CURRENT_TIME);
  for (int s = 0; s < CoverCount; s++) {
    Cover& c = Covers[s];
    for (int i = 0; i < c.windowCount; i++) xcb_destroy_window(X, c.windows[i]);
    c.windowCount = 0;
    if (c.overlay != 0) xcb_composite_release_overlay_window(X, c.screen->root);
  }
  CoverCount = 0;
  GrabsLost = false;
  // Answered, so the server has done all of it before the program goes on.
  free(xcb_get_input_focus_reply(X, xcb_get_input_focus(X), nullptr));
  xcb_disconnect(X);
  X = nullptr;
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

static void FillX11(int x, int y, int width, int height) { AddRun(x, y, width, height); }

static void DrawServerText() {
  const int columns = WrittenColumns(), rows = WrittenRows();
  if (ServerFont == 0 || ServerWidth <= 0 || ServerHeight <= 0) return;
  const int left = MonitorX + (MonitorWidth - columns * ServerWidth) / 2;
  const int top = MonitorY + (MonitorHeight - rows * ServerHeight) / 2;
  for (int row = 0; row < rows; row++) {
    char text[kCellColumns];
    for (int column = 0; column < columns; column++) text[column] = static_cast<char>(ServerChar(CellAt(row, column)));
    xcb_image_text_8(X, static_cast<uint8_t>(columns), Target, Ink, static_cast<int16_t>(left),
                     static_cast<int16_t>(top + row * ServerHeight + ServerAscent), text);
  }
  if (CursorRow() < rows && CursorColumn() < columns)
    AddRun(left + CursorColumn() * ServerWidth, top + (CursorRow() + 1) * ServerHeight - 2,
           ServerWidth, 2);
  if (RunCount > 0) xcb_poly_fill_rectangle(X, Target, Ink, static_cast<uint32_t>(RunCount), Runs);
  RunCount = 0;
}

static void Draw() {
  CellsDirty = false;
  for (int s = 0; s < CoverCount; s++) {
    const Cover& c = Covers[s];
    Ink = c.ink;
    MonitorX = c.monitorX;
    MonitorY = c.monitorY;
    MonitorWidth = c.monitorWidth;
    MonitorHeight = c.monitorHeight;
    for (int i = 0; i < c.windowCount; i++) {
      Target = c.windows[i];
      xcb_clear_area(X, 0, Target, 0, 0, 0, 0);
      if (GlyphsRead()) {
        DrawCells(MonitorX, MonitorY, MonitorWidth, MonitorHeight, FillX11);
        if (RunCount > 0) xcb_poly_fill_rectangle(X, Target, Ink, static_cast<uint32_t>(RunCount), Runs);
        RunCount = 0;
      } else {
        DrawServerText();
      }
    }
  }
  xcb_flush(X);
}

static void TakeEvent(const xcb_generic_event_t* e) {
  const uint8_t type = e->response_type & 0x7F;
  switch (type) {
    // The modifiers and the layout's group come with each key as the server
    // has them: a modifier let go while the lock did not have the keys (a
    // grab broken, the connection made again) is not left held here.
    case XCB_KEY_PRESS: {
      const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(e);
      xkb_state_update_mask(KeyState, key->state & 0xFF, 0, 0, 0, 0, (key->state >> 13) & 3);
      TakeKey(KeyState, key->detail);
      return;
    }
    case XCB_EXPOSE:
      if (reinterpret_cast<const xcb_expose_event_t*>(e)->count == 0) CellsDirty = true;
      return;
    case XCB_VISIBILITY_NOTIFY:
      if (reinterpret_cast<const xcb_visibility_notify_event_t*>(e)->state !=
          XCB_VISIBILITY_UNOBSCURED)
        Raise();
      return;
    case XCB_MAP_NOTIFY:
      if (!IsOurs(reinterpret_cast<const xcb_map_notify_event_t*>(e)->window)) Raise();
      return;
    // Any client may move, unmap, reparent or destroy any window: the
    // lock's windows are put back as they were, and made anew when gone.
    case XCB_CONFIGURE_NOTIFY: {
      const auto* c = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
      int which;
      Cover* cover = CoverOf(c->window, &which);
      if (cover == nullptr) {
        Raise();
      } else if (c->x != 0 || c->y != 0 || c->width != cover->rootWidth ||
                 c->height != cover->rootHeight || c->border_width != 0) {
        const uint32_t whole[] = {0, 0, cover->rootWidth, cover->rootHeight, 0};
        xcb_configure_window(X, c->window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_BORDER_WIDTH,
                             whole);
      }
      return;
    }
    case XCB_UNMAP_NOTIFY: {
      const xcb_window_t w = reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->window;
      if (IsOurs(w)) xcb_map_window(X, w);
      return;
    }
    case XCB_REPARENT_NOTIFY: {
      const auto* r = reinterpret_cast<const xcb_reparent_notify_event_t*>(e);
      int which;
      const Cover* cover = CoverOf(r->window, &which);
      if (cover == nullptr) return;
      const xcb_window_t parent = which == 0 ? cover->screen->root : cover->overlay;
      if (r->parent == parent) return;
      xcb_reparent_window(X, r->window, parent, 0, 0);
      xcb_map_window(X, r->window);
      Raise();
      return;
    }
    case XCB_DESTROY_NOTIFY:
      if (IsOurs(reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window)) WindowGone = true;
      return;
    case XCB_CIRCULATE_NOTIFY:
      Raise();
      return;
    // A grab ended by the server (an xkb action) shows as the focus or the
    // pointer moving with the mode Ungrab, and the focus moving with no
    // grab at all as the mode Normal: the grabs are taken again. The focus
    // taken from the lock's window under the grab (a window manager
    // focusing a new window) is taken back, so that the keys stay the
    // lock's should the grab break.
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
      const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(e);
      if (focus->mode == XCB_NOTIFY_MODE_UNGRAB || focus->mode == XCB_NOTIFY_MODE_NORMAL)
        Regrab();
      else if (type == XCB_FOCUS_OUT && focus->event == Covers[0].windows[0] &&
               focus->detail != XCB_NOTIFY_DETAIL_INFERIOR)
        TakeFocus();
      return;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
      if (reinterpret_cast<const xcb_enter_notify_event_t*>(e)->mode == XCB_NOTIFY_MODE_UNGRAB)
        Regrab();
      return;
    default:
      break;
  }
  // Which screen changed matters little: each is measured anew.
  if (RandrBase != 0 && (type == RandrBase + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                         type == RandrBase + XCB_RANDR_NOTIFY)) {
    for (int s = 0; s < CoverCount; s++) {
      Cover& c = Covers[s];
      ReadRootSize(c);
      const uint32_t size[] = {c.rootWidth, c.rootHeight};
      for (int i = 0; i < c.windowCount; i++)
        xcb_configure_window(X, c.windows[i], XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             size);
      ReadMonitor(c);
    }
    CellsDirty = true;
    RedrawsDue = kRedrawsAfterResize;
  }
}

// Every event already come, and what they asked (a raise) sent; false when
// the connection is gone.
// A window of the lock destroyed counts as the connection lost: the
// display is held anew.
static bool TakeEvents() {
  while (xcb_generic_event_t* e = xcb_poll_for_event(X)) {
    TakeEvent(e);
    free(e);
  }
  xcb_flush(X);
  return !WindowGone && xcb_connection_has_error(X) == 0;
}

// The server closed the connection while the display was held (an xkb
// action that kills the client with a grab, another client's KillClient),
// or another client destroyed a window of the lock: the display is held
// again at once, on a new connection, the same cells drawn, so that
// closing the lock's connection opens nothing. False when no server
// answers any more (or the display can no longer be locked): the lock then
// ends as on a hang-up.
static bool HoldAgain() {
  Disconnect();
  WindowGone = false;
  CoverCount = 0;  // the windows went with the connection
  GrabsLost = false;
  if (!Connect()) {
    if (X != nullptr) Disconnect();
    Held = false;
    DropKeys();
    return false;
  }
  CoverAll();
  Regrab();
  xcb_flush(X);
  return true;
}

int X11KeysWaiting(int ms) {
  if (!Held) return 0;
  if (GrabsLost) Regrab();
  if (!TakeEvents() && !HoldAgain()) return -1;
  if (CellsDirty) Draw();
  if (KeysWaiting() > 0 || ms <= 0) return KeysWaiting();
  // A grab still lost is tried again as often as a lock's start tries it.
  if (GrabsLost && ms > kGrabPauseMs) ms = kGrabPauseMs;
  if (RedrawsDue > 0 && ms > kRedrawPauseMs) ms = kRedrawPauseMs;
  struct pollfd p = {xcb_get_file_descriptor(X), POLLIN, 0};
  if (poll(&p, 1, ms) == 0 && RedrawsDue > 0) {
    RedrawsDue--;
    CellsDirty = true;
  }
  if (!TakeEvents() && !HoldAgain()) return -1;
  if (CellsDirty) Draw();
  return KeysWaiting();
}

void X11DropEvents() {
  if (Held) TakeEvents();
}
