// The help text of LASU, written for the single word "?".
#pragma once
#include "platform/textstream.h"

// Writes the 23 help lines to out untranslated, flushes it and ends the
// program with exit code 0; a failed write drops the rest of the help.
[[noreturn]] void ShowHelp(TextStream& out);
