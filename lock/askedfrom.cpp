// Where the companion asks the password from, in its help, on the systems
// whose programs run in a terminal.
#include "lock/settingtexts.h"

const char kAskedFrom[] = "p\x84\x84tteelt\x84";
