// The printer character filter's routine.
#pragma once

// Filters standard input to standard output through HpTable, or writes the
// help for the single word "?"; ends the program, never returns.
[[noreturn]] void Lasu();
