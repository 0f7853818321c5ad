// Where the companion asks the password from, in its help, and why SALPO
// locked nothing or the companion asked nothing, on the POSIX systems: a
// terminal, which may be run in the background, a console whose switching
// a display server holds, and the displays of X11 and Wayland.
#include "lock/settingtexts.h"

const char kAskedFrom[] = "p\x84\x84tteelt\x84";

static const char kInBackground[] =
    "SALPO: ohjelma ajetaan taustalla, joten mit\x84\x84n ei lukittu.";
static const char kSwitchedElsewhere[] =
    "SALPO: konsolin vaihtoa ohjaa toinen ohjelma, joten mit\x84\x84n ei lukittu.";
static const char kDisplayBusy[] =
    "SALPO: n\x84yt\x94n n\x84pp\x84imist\x94\x84 ja hiirt\x84 ei saatu haltuun, joten mit\x84\x84n ei lukittu.";
static const char kNoKeymap[] =
    "SALPO: n\x84pp\x84imist\x94n asettelua ei saatu luettua, joten mit\x84\x84n ei lukittu.";
static const char kWayland[] =
    "SALPO: Wayland-ty\x94p\x94yt\x84\x84 ei voi lukita ohjelmalla, joten mit\x84\x84n ei lukittu; "
    "lukitse ty\x94p\x94yt\x84 sen omalla lukolla (esimerkiksi Super+L).";
static const char kOneWindow[] =
    "SALPO: tmuxin tai screenin yhden ikkunan lukko ei est\x84isi avaamasta uutta ikkunaa, "
    "joten mit\x84\x84n ei lukittu.";
static const char kOneWindowHelp[] =
    "Lukitse koko istunto: tmuxissa tmux set -g lock-command salpo ja tmux lock-client, "
    "screeniss\x84 LOCKPRG=salpo screen ja Ctrl-A x.";

const Rows<ConsoleTake, kConsoleTakes, Refusal> kLockRefusals =
    Rows<ConsoleTake, kConsoleTakes, Refusal>::Of({
        {kNoConsole, {kLockNoTerminal, nullptr}},
        {kConsoleTaken, {nullptr, nullptr}},
        {kConsoleInBackground, {kInBackground, nullptr}},
        {kConsoleSwitchedElsewhere, {kSwitchedElsewhere, nullptr}},
        {kConsoleNotHeld, {nullptr, nullptr}},  // Wine's alone
        {kConsoleDisplayBusy, {kDisplayBusy, nullptr}},
        {kConsoleWayland, {kWayland, nullptr}},
        {kConsoleOneWindow, {kOneWindow, kOneWindowHelp}},
        {kConsoleNoKeymap, {kNoKeymap, nullptr}},
    });

// The companion holds no display: a terminal is all it asks from.
const Rows<ConsoleTake, kConsoleTakes> kCompanionRefusals = Rows<ConsoleTake, kConsoleTakes>::Of({
    {kNoConsole, kCompanionNoTerminal},
    {kConsoleTaken, nullptr},
    {kConsoleInBackground,
     "SALPO-ASETUS: ohjelma ajetaan taustalla, joten salasanaa ei voi kysy\x84."},
    {kConsoleSwitchedElsewhere,
     "SALPO-ASETUS: konsolin vaihtoa ohjaa toinen ohjelma, joten salasanaa ei kysyt\x84."},
    {kConsoleNotHeld, nullptr},
    {kConsoleDisplayBusy, nullptr},
    {kConsoleWayland, nullptr},
    {kConsoleOneWindow, nullptr},
    {kConsoleNoKeymap, nullptr},
});
