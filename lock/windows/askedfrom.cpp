// Where the companion asks the password from, in its help, on Windows: the
// keyboard of its console window.
#include "lock/settingtexts.h"

const char kAskedFrom[] = "n\x84pp\x84imist\x94lt\x84";
