// Where the companion asks the password from, in its help, on Windows: the
// keyboard of its console window. And why SALPO locked nothing or the
// companion asked nothing: no console window, or Wine's Unix terminal, whose
// keys the system outside turns into signals.
#include "lock/settingtexts.h"

const char kAskedFrom[] = "n\x84pp\x84imist\x94lt\x84";

static const char kNotHeld[] =
    "SALPO: Winen alla Unix-p\x84\x84te ei ole lukko, joten mit\x84\x84n ei lukittu.";
static const char kNotHeldHelp[] = "K\x84yt\x84 Linuxin omaa salpo-ohjelmaa.";

const Rows<ConsoleTake, kConsoleTakes, Refusal> kLockRefusals =
    Rows<ConsoleTake, kConsoleTakes, Refusal>::Of({
        {kNoConsole, {kLockNoTerminal, nullptr}},
        {kConsoleTaken, {nullptr, nullptr}},
        {kConsoleInBackground, {nullptr, nullptr}},
        {kConsoleSwitchedElsewhere, {nullptr, nullptr}},
        {kConsoleNotHeld, {kNotHeld, kNotHeldHelp}},
        {kConsoleDisplayBusy, {nullptr, nullptr}},
        {kConsoleWayland, {nullptr, nullptr}},
        {kConsoleOneWindow, {nullptr, nullptr}},
        {kConsoleNoKeymap, {nullptr, nullptr}},
    });

const Rows<ConsoleTake, kConsoleTakes> kCompanionRefusals = Rows<ConsoleTake, kConsoleTakes>::Of({
    {kNoConsole, kCompanionNoTerminal},
    {kConsoleTaken, nullptr},
    {kConsoleInBackground, nullptr},
    {kConsoleSwitchedElsewhere, nullptr},
    {kConsoleNotHeld,
     "SALPO-ASETUS: Unix-p\x84\x84te Winen alla ei pid\x84 salasanaa salassa: sit\x84 ei kysytty."},
    {kConsoleDisplayBusy, nullptr},
    {kConsoleWayland, nullptr},
    {kConsoleOneWindow, nullptr},
    {kConsoleNoKeymap, nullptr},
});
