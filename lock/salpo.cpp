// SALPO locks the screen with a password. It takes the password from its one
// word on the command line or, with no word, from its setting and, unless it
// has to refuse it, turns the break keys off, draws the lock screen and reads
// keys without showing them until Enter. The right password writes "oikein"
// and ends the program; any other attempt draws the screen anew. Case does
// not count: both sides are in the form UpCaseStr gives, whose first 40
// characters alone count.
#include "lock/salpo.h"

#include "lock/settingtexts.h"
#include "lock/upcase.h"
#include "platform/console.h"
#include "platform/query.h"
#include "platform/rows.h"
#include "platform/secret.h"
#include "platform/setting.h"
#include "platform/system.h"
#include "platform/words.h"
#include "version.h"

static Str255 Given;       // the command line's word, up to the characters that count
static Str40 Password;     // the command line's password, normalised
static bool FromSetting;   // no word: the setting's password applies
static Str40 Typed;        // the key values since the screen was drawn, normalised
static uint8_t Key;        // the key value last read
static bool Lost;          // the screen was lost while keys were awaited

constexpr int kPromptColumn = 34, kPromptRow = 21;  // behind the colon of row 21
constexpr int kEndColumn = 1, kEndRow = 23;         // the first row below the frame
constexpr uint8_t kEnter = 13;

// The lock screen as it shows, 70 columns by 22 rows:
//
//   ╔════════════════════════════════════════════════════════════════════╗
//   ║       █████████       S A L P O     V x.xx                         ║
//   ║      ███     ███      Tekijä: kehitystiimi. Vapaasti käytettävä.   ║
//   ║     ███       ███                                                  ║
//   ║    ███        ██████████████████████████████████████████████████   ║
//   ║    ███        ██████████████████████████████████████████████████   ║
//   ║    ███        ██████████████████████████████████████████████████   ║
//   ║     ███       ███                           ███ ██ █████ ███████   ║
//   ║      ███     ███                            ███    █████    ████   ║
//   ║       █████████                             ███    ███      ████   ║
//   ╟────────────────────────────────────────────────────────────────────╢
//   ║    Tämä mikro on lukittu salasanalla. Käyttöä voi jatkaa heti,     ║
//   ║    kun oikea salasana kirjoitetaan. Salasana ei tulostu            ║
//   ║    kuvaruudulle. Isot ja pienet kirjaimet tulkitaan samoiksi.      ║
//   ╟────────────────────────────────────────────────────────────────────╢
//   ║    Käyttö:                                                         ║
//   ║                                                                    ║
//   ║    SALPO           Lukitsee mikron ohjelman omalla salasanalla.    ║
//   ║    SALPO salasana  Lukitsee mikron "salasanalla".                  ║
//   ╠════════════════════════════════════════════════════════════════════╣
//   ║    Ole hyvä ja anna salasana :                                     ║
//   ╚════════════════════════════════════════════════════════════════════╝
//
// where x.xx is the version (kVersion, from the build). The same in code
// page 437, 70 characters a row: C9 BB C8 BC the corners, CD BA the double
// lines, C7 C4 B6 the single rule, CC B9 its double ends, DB the full
// block, 84 a-umlaut, 94 o-umlaut.
static const char kTop[] =         // row 1
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB";
static const char kBanner[] =      // row 2, columns 1-38
    "\xBA       \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB       S A L P O     ";
static const char kVersion[] = "V " SALPO_VERSION " ";  // row 2, columns 39-45
static const char kBannerEnd[] =   // row 2, columns 46-70
    "                        \xBA";
static const char kRingTop[] =     // row 3, columns 1-24
    "\xBA      \xDB\xDB\xDB     \xDB\xDB\xDB      ";
static const char kNotice[] =      // row 3, columns 25-67: the maker's notice
    "Tekij\x84: kehitystiimi. Vapaasti k\x84ytett\x84v\x84. ";
static const char kRingTopEnd[] = "  \xBA";  // row 3, columns 68-70
static const char kRingUpper[] =   // row 4
    "\xBA     \xDB\xDB\xDB       \xDB\xDB\xDB                                                  \xBA";
static const char kShaft[] =       // rows 5, 6 and 7
    "\xBA    \xDB\xDB\xDB        "
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB   \xBA";
static const char kBitTop[] =      // row 8
    "\xBA     \xDB\xDB\xDB       \xDB\xDB\xDB                           "
    "\xDB\xDB\xDB \xDB\xDB \xDB\xDB\xDB\xDB\xDB \xDB\xDB\xDB\xDB\xDB\xDB\xDB   \xBA";
static const char kBitMiddle[] =   // row 9
    "\xBA      \xDB\xDB\xDB     \xDB\xDB\xDB                            "
    "\xDB\xDB\xDB    \xDB\xDB\xDB\xDB\xDB    \xDB\xDB\xDB\xDB   \xBA";
static const char kBitBottom[] =   // row 10
    "\xBA       \xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB                             "
    "\xDB\xDB\xDB    \xDB\xDB\xDB      \xDB\xDB\xDB\xDB   \xBA";
static const char kRule[] =        // rows 11 and 15
    "\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB6";
static const char kLocked[] =      // row 12
    "\xBA    T\x84m\x84 mikro on lukittu salasanalla. K\x84ytt\x94\x84 voi jatkaa heti,     \xBA";
static const char kHowToOpen[] =   // row 13
    "\xBA    kun oikea salasana kirjoitetaan. Salasana ei tulostu            \xBA";
static const char kCaseBlind[] =   // row 14
    "\xBA    kuvaruudulle. Isot ja pienet kirjaimet tulkitaan samoiksi.      \xBA";
static const char kUsage[] =       // row 16
    "\xBA    K\x84ytt\x94:                                                         \xBA";
static const char kEmpty[] =       // row 17
    "\xBA                                                                    \xBA";
static const char kUseOwn[] =      // row 18
    "\xBA    SALPO           Lukitsee mikron ohjelman omalla salasanalla.    \xBA";
static const char kUseGiven[] =    // row 19
    "\xBA    SALPO salasana  Lukitsee mikron \"salasanalla\".                  \xBA";
static const char kDivider[] =     // row 20
    "\xCC\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB9";
static const char kPrompt[] =      // row 21
    "\xBA    Ole hyv\x84 ja anna salasana :                                     \xBA";
static const char kBottom[] =      // row 22
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC";
static const char kRight[] = "  oikein.";  // at the prompt, after the right password

// On standard error, when nothing is locked.
static const char kTwoWords[] =
    "SALPO: salasanan on oltava yksi sana, joten mit\x84\x84n ei lukittu.";
static const char kEmptyWord[] =
    "SALPO: komentorivill\x84 on tyhj\x84 salasana, joten mit\x84\x84n ei lukittu.";
static const char kBadWord[] =
    "SALPO: salasanassa on merkki, jota koodisivulla 437 ei ole, joten mit\x84\x84n ei lukittu.";
static const char kWordShown[] =
    "SALPO: t\x84\x84ll\x84 komentorivin sana n\x84kyy muille ohjelmille koko lukituksen ajan, "
    "joten mit\x84\x84n ei lukittu.";
static const char kWordShownHelp[] = "Aseta salasana ohjelmalla ";  // the companion's name follows
static const char kWordShownHelpEnd[] = " ja k\x84ynnist\x84 SALPO ilman sanaa.";
static const char kNoSetting[] =
    "SALPO: salasanan asetus ei kelpaa eik\x84 salasanaa annettu, joten mit\x84\x84n ei lukittu.";
static const char kNoSettingHelp[] =  // the companion's name and "." follow
    "Anna salasana komentorivill\x84 tai aseta oma ohjelmalla ";

static_assert(sizeof kTop - 1 == 70 && sizeof kRule - 1 == 70 && sizeof kDivider - 1 == 70);
static_assert(sizeof kBottom - 1 == 70 && sizeof kShaft - 1 == 70 && sizeof kEmpty - 1 == 70);
static_assert(sizeof kBanner - 1 == 38 && sizeof kVersion - 1 == 7 && sizeof kBannerEnd - 1 == 25);
static_assert(sizeof kRingTop - 1 == 24 && sizeof kNotice - 1 == 43 && sizeof kRingTopEnd - 1 == 3);
static_assert(sizeof kRingUpper - 1 == 70 && sizeof kBitTop - 1 == 70);
static_assert(sizeof kBitMiddle - 1 == 70 && sizeof kBitBottom - 1 == 70);
static_assert(sizeof kLocked - 1 == 70 && sizeof kHowToOpen - 1 == 70);
static_assert(sizeof kCaseBlind - 1 == 70 && sizeof kUsage - 1 == 70);
static_assert(sizeof kUseOwn - 1 == 70 && sizeof kUseGiven - 1 == 70 && sizeof kPrompt - 1 == 70);

// How the lock ends when BreakKeyOff gives it no console: without a
// terminal, or with a program that runs in the background or a terminal
// that the system outside holds, as a program with nothing to lock; with a
// console or display that another program holds, one that no program can
// hold (Wayland, one window of tmux), or one whose keys it could not read,
// as one that could not hold it.
// The words are the system's own (kLockRefusals).
constexpr Rows<ConsoleTake, kConsoleTakes, uint8_t> kRefusalExits =
    Rows<ConsoleTake, kConsoleTakes, uint8_t>::Of({
        {kNoConsole, kExitNoTerminal},
        {kConsoleTaken, kExitUnlocked},  // never refused
        {kConsoleInBackground, kExitNoTerminal},
        {kConsoleSwitchedElsewhere, kExitNotHeld},
        {kConsoleNotHeld, kExitNoTerminal},
        {kConsoleDisplayBusy, kExitNotHeld},
        {kConsoleWayland, kExitNotHeld},
        {kConsoleOneWindow, kExitNotHeld},
        {kConsoleNoKeymap, kExitNotHeld},
    });

[[noreturn]] static void Refuse(ConsoleTake take);
static void DrawLockScreen();
static bool IsPassword(const Str40& typed);

void Salpo() {
  InitScreen();

  KeepSecret(&Given, sizeof Given);
  KeepSecret(&Password, sizeof Password);
  KeepSecret(&Typed, sizeof Typed);
  KeepSecret(&Key, sizeof Key);

  // The password is chosen and judged before the terminal is taken, so that
  // a refusal leaves the terminal as it was. Only the characters that count
  // are judged, the same for a word of any length.
  const int words = WordCount();
  FromSetting = words == 0;
  const bool exact = words != 1 || Word(1, Given, kPasswordCapacity);
  const bool empty = EmptyWordGiven();
  const bool hidden = HideCommandLine();
  // A quoted password with a blank is two words to the lock: taking the
  // setting instead would lock with a password other than the one given.
  if (words > 1) Fail(kExitBadWord, kTwoWords);
  // An empty word is what "$SANA" gives with the variable unset: taking
  // the setting then would lock with a password the user never chose.
  if (empty) Fail(kExitBadWord, kEmptyWord);
  // A character that code page 437 lacks could only be matched by what
  // stands in for it, never by the key itself, so such a word locks nothing.
  if (!exact) Fail(kExitBadWord, kBadWord);
  // A word that other programs go on reading for the whole lock is no
  // secret: the user's own setting is the way to a password there.
  if (words == 1 && !hidden) {
    Say(2, kWordShown);
    SayJoined(2, kWordShownHelp, kSettingNames.companion, kWordShownHelpEnd);
    EndProgram(kExitBadWord);
  }
  if (!FromSetting) Password = UpCaseStr(Given);
  Wipe(&Given, sizeof Given);
  if (FromSetting && !LoadPasswordSetting()) {
    Say(2, kNoSetting);
    SayPasswordSettingFault(kSalpoSettingTexts);
    SayJoined(2, kNoSettingHelp, kSettingNames.companion, ".");
    EndProgram(kExitNoSetting);
  }
  // A console or display that the screen would call locked while another
  // program still gets its keys, or one that no program can hold, is
  // refused, in the system's own words.
  const ConsoleTake take = BreakKeyOff();
  if (take != kConsoleTaken) Refuse(take);

  for (;;) {
    ClearScreen();
    StrClear(Typed);
    DrawLockScreen();
    // The keys show nowhere, so the cursor stays behind the prompt and a key
    // writes nothing: a paste costs no output.
    PlaceCursor(kPromptColumn, kPromptRow);
    for (;;) {
      while (!KeyWaiting()) {
      }
      // The terminal was taken from the lock meanwhile and has been taken
      // back: the screen is drawn anew and the attempt forgotten.
      Lost = ScreenLost();
      if (Lost) break;
      Key = NextKeyCode();
      if (Key == kEnter) break;
      StrAppend(Typed, UpCaseFi(Key));
    }
    if (!Lost && IsPassword(Typed)) break;
    Wipe(&Typed, sizeof Typed);
    Wipe(&Key, sizeof Key);
    // What came while the attempt was judged is dropped: a pasted flood of
    // lines costs one hash, not one a line.
    if (!Lost) DropTypedKeys();
    // The screen may have a new size after a loss.
    if (Lost) InitScreen();
  }

  WriteText(kRight);
  PlaceCursor(kEndColumn, kEndRow);
  ConsoleEnd();
  EndProgram(kExitUnlocked);
}

// Says why nothing was locked, and ends the program.
static void Refuse(ConsoleTake take) {
  const Refusal& refusal = kLockRefusals[take];
  if (refusal.line != nullptr) Say(2, refusal.line);
  if (refusal.help != nullptr) Say(2, refusal.help);
  EndProgram(kRefusalExits[take]);
}

static void DrawLockScreen() {
  WriteLine(kTop);
  WriteText(kBanner);
  WriteText(kVersion);
  WriteLine(kBannerEnd);
  WriteText(kRingTop);
  WriteText(kNotice);
  WriteLine(kRingTopEnd);
  WriteLine(kRingUpper);
  WriteLine(kShaft);
  WriteLine(kShaft);
  WriteLine(kShaft);
  WriteLine(kBitTop);
  WriteLine(kBitMiddle);
  WriteLine(kBitBottom);
  WriteLine(kRule);
  WriteLine(kLocked);
  WriteLine(kHowToOpen);
  WriteLine(kCaseBlind);
  WriteLine(kRule);
  WriteLine(kUsage);
  WriteLine(kEmpty);
  WriteLine(kUseOwn);
  WriteLine(kUseGiven);
  WriteLine(kDivider);
  WriteLine(kPrompt);
  WriteLine(kBottom);
}

// The setting holds only a hash, so a typed attempt is hashed to be compared.
static bool IsPassword(const Str40& typed) {
  if (FromSetting) return PasswordSettingMatches(typed.text, typed.len);
  return StrEqual(typed, Password);
}
