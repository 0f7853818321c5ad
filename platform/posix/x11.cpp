// The lock of a local X display: the keyboard and the pointer grabbed, so
// that no other client gets a key or a click, and override-redirect windows
// over the whole root (one on the composite overlay window where the server
// has one, above a compositor's own drawing), raised again whenever another
// window comes above them. The windows show the text screen's cells
// (cells.cpp) at the largest whole scale at which what was written fits the
// primary monitor, centred on it, or in the server's own font where the
// console font could not be read. Keys are read through the keyboard's own
// layout (keys.cpp). The grabs and the window are the server's to free when
// the connection closes, so a lock that dies of a signal leaves nothing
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

static int ServerWidth, ServerHeight, ServerAscent;  // the server font's cell

static struct xkb_context* Xkb;
static struct xkb_keymap* Keymap;
static struct xkb_state* KeyState;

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
  Xkb = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
  if (device < 0 || Xkb == nullptr) return false;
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
  CellsDirty = true;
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
  const char* name = getenv("DISPLAY");
  if (!IsLocalDisplay(name)) return kHoldNone;
  int number = 0;
  X = xcb_connect(name, &number);
  // No server there: the terminal is where the user is.
  if (xcb_connection_has_error(X)) {
    xcb_disconnect(X);
    X = nullptr;
    return kHoldNone;
  }
  auto it = xcb_setup_roots_iterator(xcb_get_setup(X));
  for (; it.rem > 0 && number > 0; number--) xcb_screen_next(&it);
  Screen = it.data;
  if (Screen != nullptr) {
    RootWidth = Screen->width_in_pixels;
    RootHeight = Screen->height_in_pixels;
  }
  if (Screen != nullptr && IsXwayland()) {
    xcb_disconnect(X);
    X = nullptr;
    *xwayland = true;
    return kHoldNone;
  }
  ResetCells();
  // A font that cannot be read locks all the same, in the server's font.
  if (Screen != nullptr && !ReadGlyphs()) OpenServerFont();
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

void GiveBackX11() {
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
  for (int i = 0; i < WindowCount; i++) {
    Target = Windows[i];
    xcb_clear_area(X, 0, Target, 0, 0, 0, 0);
    if (GlyphsRead()) {
      DrawCells(MonitorX, MonitorY, MonitorWidth, MonitorHeight, FillX11);
      if (RunCount > 0) xcb_poly_fill_rectangle(X, Target, Ink, static_cast<uint32_t>(RunCount), Runs);
      RunCount = 0;
    } else {
      DrawServerText();
    }
  }
  xcb_flush(X);
}

static void TakeEvent(const xcb_generic_event_t* e) {
  const uint8_t type = e->response_type & 0x7F;
  switch (type) {
    case XCB_KEY_PRESS: {
      const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(e);
      TakeKey(KeyState, key->detail);
      xkb_state_update_key(KeyState, key->detail, XKB_KEY_DOWN);
      return;
    }
    case XCB_KEY_RELEASE:
      xkb_state_update_key(KeyState, reinterpret_cast<const xcb_key_release_event_t*>(e)->detail,
                           XKB_KEY_UP);
      return;
    case XCB_EXPOSE:
      if (reinterpret_cast<const xcb_expose_event_t*>(e)->count == 0) CellsDirty = true;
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
    CellsDirty = true;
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

int X11KeysWaiting(int ms) {
  if (!TakeEvents()) return -1;
  if (CellsDirty) Draw();
  if (KeysWaiting() > 0 || ms <= 0) return KeysWaiting();
  struct pollfd p = {xcb_get_file_descriptor(X), POLLIN, 0};
  poll(&p, 1, ms);
  if (!TakeEvents()) return -1;
  if (CellsDirty) Draw();
  return KeysWaiting();
}

void X11DropEvents() { TakeEvents(); }
