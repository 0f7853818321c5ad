// The report program's routine, and the places its checks name.
#pragma once
#include <cstdint>

// Places of the checks that are not after a line (the lines are 1 to 19).
constexpr uint16_t kPlaceOpen = 0x0000;
constexpr uint16_t kPlaceFlush = 0x0014;
constexpr uint16_t kPlaceClose = 0x0015;

// Writes the report and ends the program; never returns.
[[noreturn]] void Katsaus();
