// The lock of a Wayland session, where the compositor offers the session
// lock (ext_session_lock_manager_v1): the compositor itself shows nothing
// but the lock's surfaces, one on every output (also those added while
// locked), and gives every key to the lock alone. Each surface shows the
// text screen's cells (cells.cpp) at the largest whole scale at which what
// was written fits its output, centred on it; keys come through the keymap
// the compositor hands over (keys.cpp). The session counts as held only
// once the compositor says it is locked. A lock that dies without giving
// the session back (SIGKILL) leaves it locked, for the compositor to keep
// until a new lock takes it over and is opened; every other end gives it
// back.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/posix/cells.h"
#include "platform/posix/holds.h"
#include "platform/posix/keys.h"
#include "platform/posix/posix.h"
#include "wayland/ext-session-lock-v1-client.h"

constexpr int kLockWaitMs = 5000;  // for the compositor to answer the lock
constexpr int kMaxOutputs = 16;
constexpr uint32_t kBlack = 0;
constexpr uint32_t kDeleteIdEvent = 1;  // the display's events: error, then delete_id

struct Buffer {
  struct wl_buffer* buffer;
  uint32_t* pixels;
  bool busy;  // the compositor has it
};

// An output and the lock's surface on it, with two buffers to draw into.
struct Output {
  uint32_t name;  // the registry's, 0 for a free place
  struct wl_output* output;
  struct wl_surface* surface;
  struct ext_session_lock_surface_v1* lock_surface;
  int width, height;  // as the last configure gave it, 0 before one
  void* memory;       // both buffers' pixels
  size_t size;
  Buffer buffers[2];
  bool stale;  // to be drawn when a buffer comes back
};

static struct wl_display* Display;
static struct wl_registry* Registry;
static struct wl_compositor* Compositor;
static struct wl_shm* Shm;
static struct wl_seat* Seat;
static struct wl_keyboard* Keyboard;
static struct ext_session_lock_manager_v1* Manager;
static struct ext_session_lock_v1* Lock;
static Output Outputs[kMaxOutputs];
static bool Locked;    // the compositor said so
static bool Finished;  // the compositor ended the lock, or never gave it

static struct xkb_context* Xkb;
static struct xkb_keymap* Keymap;
static struct xkb_state* KeyState;
static bool KeymapUnread;  // the seat's last keymap could not be read

// For the ending signals: the connection's socket and the lock's id, to
// give the session back without the library, which a handler may not call.
static volatile sig_atomic_t HandlerFd = -1;
static volatile sig_atomic_t HandlerLockId = 0;

static uint32_t* Target;  // the pixels being drawn, Target's row TargetWidth long
static int TargetWidth;

static void FillWayland(int x, int y, int width, int height) {
  for (int row = y; row < y + height; row++)
    for (int column = x; column < x + width; column++)
      Target[row * TargetWidth + column] = kInkRgb;
}

static void Draw(Output& o) {
  if (o.width == 0 || o.memory == nullptr) return;
  Buffer* b = !o.buffers[0].busy ? &o.buffers[0] : !o.buffers[1].busy ? &o.buffers[1] : nullptr;
  if (b == nullptr) {
    o.stale = true;
    return;
  }
  o.stale = false;
  Target = b->pixels;
  TargetWidth = o.width;
  for (int i = 0; i < o.width * o.height; i++) Target[i] = kBlack;
  if (GlyphsRead()) DrawCells(0, 0, o.width, o.height, FillWayland);
  wl_surface_attach(o.surface, b->buffer, 0, 0);
  wl_surface_damage(o.surface, 0, 0, o.width, o.height);
  wl_surface_commit(o.surface);
  b->busy = true;
}

static void DrawAll() {
  CellsDirty = false;
  for (Output& o : Outputs)
    if (o.name != 0) Draw(o);
}

static void OnRelease(void* data, struct wl_buffer*) {
  Buffer* b = static_cast<Buffer*>(data);
  b->busy = false;
  for (Output& o : Outputs)
    if (o.stale && (b == &o.buffers[0] || b == &o.buffers[1])) Draw(o);
}
static const struct wl_buffer_listener kBufferListener = {OnRelease};

static void FreeBuffers(Output& o) {
  for (Buffer& b : o.buffers) {
    if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
    b = {};
  }
  if (o.memory != nullptr) munmap(o.memory, o.size);
  o.memory = nullptr;
  o.size = 0;
}

// Two buffers of the size the compositor gave, in shared memory.
static void MakeBuffers(Output& o) {
  FreeBuffers(o);
  const size_t one = static_cast<size_t>(o.width) * static_cast<size_t>(o.height) * 4;
  const int fd = MemoryFile();
  if (fd < 0) return;
  if (ftruncate(fd, static_cast<off_t>(one * 2)) != 0) {
    close(fd);
    return;
  }
  void* memory = mmap(nullptr, one * 2, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return;
  }
  struct wl_shm_pool* pool = wl_shm_create_pool(Shm, fd, static_cast<int32_t>(one * 2));
  for (int i = 0; i < 2; i++) {
    o.buffers[i].buffer = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(one) * i, o.width,
                                                    o.height, o.width * 4, WL_SHM_FORMAT_XRGB8888);
    o.buffers[i].pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(memory) + one * static_cast<size_t>(i));
    o.buffers[i].busy = false;
    wl_buffer_add_listener(o.buffers[i].buffer, &kBufferListener, &o.buffers[i]);
  }
  wl_shm_pool_destroy(pool);
  close(fd);
  o.memory = memory;
  o.size = one * 2;
}

// Each configure is answered before the surface's next commit, with a
// drawing of the size it gives.
static void OnConfigure(void* data, struct ext_session_lock_surface_v1* lock_surface, uint32_t serial,
                        uint32_t width, uint32_t height) {
  Output& o = *static_cast<Output*>(data);
  ext_session_lock_surface_v1_ack_configure(lock_surface, serial);
  if (static_cast<int>(width) != o.width || static_cast<int>(height) != o.height || o.memory == nullptr) {
    o.width = static_cast<int>(width);
    o.height = static_cast<int>(height);
    MakeBuffers(o);
  }
  Draw(o);
}
static const struct ext_session_lock_surface_v1_listener kLockSurfaceListener = {OnConfigure};

static void Cover(Output& o) {
  if (Lock == nullptr || o.lock_surface != nullptr) return;
  o.surface = wl_compositor_create_surface(Compositor);
  o.lock_surface = ext_session_lock_v1_get_lock_surface(Lock, o.surface, o.output);
  ext_session_lock_surface_v1_add_listener(o.lock_surface, &kLockSurfaceListener, &o);
}

static void Forget(Output& o) {
  if (o.lock_surface != nullptr) ext_session_lock_surface_v1_destroy(o.lock_surface);
  if (o.surface != nullptr) wl_surface_destroy(o.surface);
  FreeBuffers(o);
  if (o.output != nullptr) wl_output_destroy(o.output);
  o = {};
}

static void ReleaseKeyboard() {
  if (wl_keyboard_get_version(Keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
    wl_keyboard_release(Keyboard);
  else
    wl_keyboard_destroy(Keyboard);
  Keyboard = nullptr;
}

// A keymap that cannot be read keeps the one before it.
static void OnKeymap(void*, struct wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  KeymapUnread = true;
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    close(fd);
    return;
  }
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) return;
  struct xkb_keymap* keymap = xkb_keymap_new_from_buffer(
      Xkb, static_cast<const char*>(text), strnlen(static_cast<const char*>(text), size),
      XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  if (keymap == nullptr) return;
  struct xkb_state* state = xkb_state_new(keymap);
  if (state == nullptr) {
    xkb_keymap_unref(keymap);
    return;
  }
  xkb_state_unref(KeyState);
  xkb_keymap_unref(Keymap);
  Keymap = keymap;
  KeyState = state;
  KeymapUnread = false;
}

static void OnEnter(void*, struct wl_keyboard*, uint32_t, struct wl_surface*, struct wl_array*) {}
static void OnLeave(void*, struct wl_keyboard*, uint32_t, struct wl_surface*) {}

static void OnKey(void*, struct wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  if (KeyState != nullptr && state == WL_KEYBOARD_KEY_STATE_PRESSED) TakeKey(KeyState, key + 8);
}

static void OnModifiers(void*, struct wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                        uint32_t locked, uint32_t group) {
  if (KeyState != nullptr) xkb_state_update_mask(KeyState, depressed, latched, locked, 0, 0, group);
}

static void OnRepeat(void*, struct wl_keyboard*, int32_t, int32_t) {}

static const struct wl_keyboard_listener kKeyboardListener = {OnKeymap, OnEnter, OnLeave,
                                                              OnKey, OnModifiers, OnRepeat};

// A seat's keyboard comes and goes (the last one unplugged, a virtual one
// ended): a keyboard object of a seat that lost it gets no keys once
// another comes, so it is released and a new one taken.
static void OnCapabilities(void*, struct wl_seat* seat, uint32_t capabilities) {
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (keyboard && Keyboard == nullptr) {
    Keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(Keyboard, &kKeyboardListener, nullptr);
  } else if (!keyboard && Keyboard != nullptr) {
    ReleaseKeyboard();
  }
}

static void OnSeatName(void*, struct wl_seat*, const char*) {}
static const struct wl_seat_listener kSeatListener = {OnCapabilities, OnSeatName};

static uint32_t Version(uint32_t offered, uint32_t wanted) { return offered < wanted ? offered : wanted; }

static void OnGlobal(void*, struct wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
  if (strcmp(interface, wl_compositor_interface.name) == 0 && Compositor == nullptr) {
    Compositor = static_cast<struct wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, Version(version, 4)));
  } else if (strcmp(interface, wl_shm_interface.name) == 0 && Shm == nullptr) {
    Shm = static_cast<struct wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (strcmp(interface, wl_seat_interface.name) == 0 && Seat == nullptr) {
    Seat = static_cast<struct wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, Version(version, 5)));
    wl_seat_add_listener(Seat, &kSeatListener, nullptr);
  } else if (strcmp(interface, ext_session_lock_manager_v1_interface.name) == 0 && Manager == nullptr) {
    Manager = static_cast<struct ext_session_lock_manager_v1*>(
        wl_registry_bind(registry, name, &ext_session_lock_manager_v1_interface, 1));
  } else if (strcmp(interface, wl_output_interface.name) == 0) {
    for (Output& o : Outputs) {
      if (o.name != 0) continue;
      o.name = name;
      o.output = static_cast<struct wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
      // An output added while locked is covered at once.
      Cover(o);
      return;
    }
  }
}

static void OnGlobalRemove(void*, struct wl_registry*, uint32_t name) {
  for (Output& o : Outputs)
    if (o.name == name) Forget(o);
}
static const struct wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

static void OnLocked(void*, struct ext_session_lock_v1*) { Locked = true; }
static void OnFinished(void*, struct ext_session_lock_v1*) { Finished = true; }
static const struct ext_session_lock_v1_listener kLockListener = {OnLocked, OnFinished};

// The events that come within ms (0: those already come, -1: no limit),
// dispatched, and what they asked sent; false when the connection failed.
static bool Pump(int ms) {
  while (wl_display_prepare_read(Display) != 0)
    if (wl_display_dispatch_pending(Display) < 0) return false;
  if (wl_display_flush(Display) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(Display);
    return false;
  }
  struct pollfd p = {wl_display_get_fd(Display), POLLIN, 0};
  if (poll(&p, 1, ms) > 0) {
    if (wl_display_read_events(Display) < 0) return false;
  } else {
    wl_display_cancel_read(Display);
  }
  if (wl_display_dispatch_pending(Display) < 0) return false;
  return wl_display_flush(Display) >= 0 || errno == EAGAIN;
}

static long NowMs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

static void Disconnect() {
  HandlerFd = -1;
  HandlerLockId = 0;
  for (Output& o : Outputs)
    if (o.name != 0) Forget(o);
  if (Keyboard != nullptr) ReleaseKeyboard();
  if (Seat != nullptr) wl_seat_destroy(Seat);
  if (Manager != nullptr) ext_session_lock_manager_v1_destroy(Manager);
  if (Shm != nullptr) wl_shm_destroy(Shm);
  if (Compositor != nullptr) wl_compositor_destroy(Compositor);
  if (Registry != nullptr) wl_registry_destroy(Registry);
  Keyboard = nullptr;
  Seat = nullptr;
  Manager = nullptr;
  Shm = nullptr;
  Compositor = nullptr;
  Registry = nullptr;
  xkb_state_unref(KeyState);
  xkb_keymap_unref(Keymap);
  KeyState = nullptr;
  Keymap = nullptr;
  StopComposing();
  xkb_context_unref(Xkb);
  Xkb = nullptr;
  wl_display_disconnect(Display);
  Display = nullptr;
  Lock = nullptr;
  Locked = Finished = false;
}

static DisplayHold Refuse(DisplayHold why) {
  if (Lock != nullptr && !Locked) ext_session_lock_v1_destroy(Lock);
  if (Display != nullptr) wl_display_roundtrip(Display);
  Disconnect();
  return why;
}

DisplayHold HoldWayland(const char* socket) {
  Display = wl_display_connect(socket);
  if (Display == nullptr) return kHoldWayland;
  Registry = wl_display_get_registry(Display);
  wl_registry_add_listener(Registry, &kRegistryListener, nullptr);
  Xkb = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
  // The globals, then the seat's keyboard, then its keymap. A seat may
  // have no keyboard yet (one plugged in later, a virtual one): its keymap
  // comes when it does.
  for (int i = 0; i < 3; i++)
    if (wl_display_roundtrip(Display) < 0) return Refuse(kHoldWayland);
  // A compositor that offers no session lock lets no client lock it.
  if (Manager == nullptr || Compositor == nullptr || Shm == nullptr) return Refuse(kHoldWayland);
  // Without the layout no password could be typed, and without the glyphs
  // the screen would not say that it is locked.
  if (Xkb == nullptr || KeymapUnread) return Refuse(kHoldNoKeymap);
  if (!ReadGlyphs()) return Refuse(kHoldBusy);
  ResetCells();
  Lock = ext_session_lock_manager_v1_lock(Manager);
  ext_session_lock_v1_add_listener(Lock, &kLockListener, nullptr);
  for (Output& o : Outputs)
    if (o.name != 0) Cover(o);
  // The compositor answers once every output shows the lock's surface, or
  // refuses (another lock holds the session): nothing is held before.
  const long end = NowMs() + kLockWaitMs;
  while (!Locked && !Finished) {
    const long left = end - NowMs();
    if (left <= 0 || !Pump(static_cast<int>(left))) break;
  }
  if (!Locked || Finished) return Refuse(kHoldBusy);
  // The locale's compose table takes longer to read than the lock to
  // come: read once the session is locked.
  StartComposing(Xkb);
  HandlerLockId = static_cast<sig_atomic_t>(wl_proxy_get_id(reinterpret_cast<struct wl_proxy*>(Lock)));
  HandlerFd = wl_display_get_fd(Display);
  return kHoldTaken;
}

void GiveBackWayland() {
  if (Display == nullptr) return;
  HandlerFd = -1;
  HandlerLockId = 0;
  if (Locked) ext_session_lock_v1_unlock_and_destroy(Lock);
  else if (Lock != nullptr) ext_session_lock_v1_destroy(Lock);
  Lock = nullptr;
  // Answered, so the compositor has unlocked before the program goes on.
  wl_display_roundtrip(Display);
  Disconnect();
}

// The request unlock_and_destroy written straight to the socket (the
// lock's id, then the message's size and the request's number), and the
// compositor's answer awaited: its delete_id of the lock (an event of the
// display, object 1), sent once it has unlocked. Without the wait the
// compositor could see the connection close before it reads the request,
// and keep the session locked.
void GiveBackWaylandInHandler() {
  const int fd = HandlerFd;
  const uint32_t id = static_cast<uint32_t>(HandlerLockId);
  if (fd < 0 || id == 0) return;
  HandlerFd = -1;
  const int saved = errno;
  const uint32_t request[2] = {id, 8u << 16 | EXT_SESSION_LOCK_V1_UNLOCK_AND_DESTROY};
  if (write(fd, request, sizeof request) == static_cast<ssize_t>(sizeof request)) {
    const uint32_t answer[3] = {1, 12u << 16 | kDeleteIdEvent, id};
    uint8_t got[4096];
    size_t have = 0;
    for (int tries = 0; tries < 20; tries++) {
      struct pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t r = read(fd, got + have, sizeof got - have);
      if (r <= 0) break;
      have += static_cast<size_t>(r);
      for (size_t at = 0; at + sizeof answer <= have; at++)
        if (memcmp(got + at, answer, sizeof answer) == 0) {
          errno = saved;
          return;
        }
      // Only the last bytes are kept, for an answer cut in two.
      if (have > sizeof got - 64) {
        memmove(got, got + have - 12, 12);
        have = 12;
      }
    }
  }
  errno = saved;
}

int WaylandKeysWaiting(int ms) {
  if (!Pump(0) || Finished) return -1;
  if (CellsDirty) DrawAll();
  if (KeysWaiting() > 0 || ms <= 0) return KeysWaiting();
  if (!Pump(ms) || Finished) return -1;
  if (CellsDirty) DrawAll();
  return KeysWaiting();
}

void WaylandDropEvents() { Pump(0); }
