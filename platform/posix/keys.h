// The keys of a held display, read through the keyboard's own layout
// (xkbcommon) into the key values the terminal gives, for every display
// protocol alike.
#pragma once
#include <cstdint>

struct xkb_context;
struct xkb_state;

// Dead keys and the like composed as the locale's table composes them, for
// the keys that TakeKey reads from now on; without a table keys stay
// single.
void StartComposing(struct xkb_context* context);
void StopComposing();
// A key pressed (its xkb key code), with state as it was before the press,
// as the key values it gives (cells.h's PushKey).
void TakeKey(struct xkb_state* state, uint32_t code);
