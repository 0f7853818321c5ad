// Password normalisation: upper case for a-z and the Finnish letters a-ring,
// a-umlaut and o-umlaut, on code page 437 bytes.
#pragma once
#include <cstdint>

#include "platform/shortstr.h"

constexpr int kPasswordCapacity = 40;
using Str40 = ShortStr<kPasswordCapacity>;

// The byte's upper-case form; every byte outside the case pairs is its own.
uint8_t UpCaseFi(uint8_t c);
// The normalised form of the text's first 40 characters.
Str40 UpCaseStr(const Str255& text);
