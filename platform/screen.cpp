// The screen size that InitScreen measured at the start.
#include "platform/query.h"

uint16_t ScreenMax = (24 << 8) | 79;

uint16_t ScreenColumns() { return static_cast<uint16_t>((ScreenMax & 0xFF) + 1); }
uint16_t ScreenRows() { return static_cast<uint16_t>((ScreenMax >> 8) + 1); }
