// The help text of LASU, written for the single word "?".
#pragma once
#include "platform/textstream.h"

// Writes the 23 help lines to out untranslated and flushes it; a failed
// write drops the rest of the help and stays in out.result.
void ShowHelp(TextStream& out);
