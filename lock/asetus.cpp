// SALPO-ASETUS sets the user's own password for SALPO. It asks for the new
// password twice on the terminal without showing it, normalises it as SALPO
// does (code page 437, UpCaseStr) and stores its hash as the user's setting,
// which SALPO then uses when it is started without a password.
#include "lock/settingtexts.h"
#include "lock/upcase.h"
#include "platform/console.h"
#include "platform/query.h"
#include "platform/secret.h"
#include "platform/setting.h"
#include "platform/system.h"
#include "platform/words.h"
#include "version.h"

constexpr int kExitSaved = 0;
constexpr int kExitNoTerminal = 1;   // nothing could be asked
constexpr int kExitUnchanged = 4;    // cancelled, or the two answers differ or are empty
constexpr int kExitNotSaved = 5;     // the setting could not be written
constexpr int kExitRefused = 6;      // written, but SALPO would refuse it

constexpr uint8_t kEnter = 13, kBackspace = 8, kBreak = 3;

static Str255 First, Second;  // the two answers as typed
static Str40 Normalised;      // the answer as SALPO compares it; case does not count
static Str255 Where;          // the setting's file

static const char kAskNew[] = "Uusi salasana SALPOlle: ";
static const char kAskAgain[] = "Sama salasana uudelleen: ";
static const char kCancelled[] = "Keskeytetty: salasanaa ei muutettu.";
static const char kDiffer[] = "Salasanat eiv\x84t olleet samat: salasanaa ei muutettu.";
static const char kNoForm[] =
    "Salasanassa oli merkki, jota koodisivulla 437 ei ole: anna toinen salasana.";
static const char kEmpty[] = "Tyhj\x84 salasana ei kelpaa: salasanaa ei muutettu.";
static const char kSaved[] = "Uusi salasana on tallennettu tiedostoon ";
static const char kNotSaved[] = "Salasanaa ei voitu tallentaa tiedostoon ";
static const char kNotSavedError[] = ", virhe ";  // FormatError's number and name follow
static const char kOldKept[] = ". Salasanaa ei muutettu.";
// A link or folder that another user may have laid is refused before
// anything is written; said after the file's name (0x84 is a-umlaut).
struct SaveCause {
  int err;
  const char* text;
};
static const SaveCause kSaveCauses[] = {
    {kErrForeignLink, ": se on linkki, jonka toinen k\x84ytt\x84j\x84 on voinut tehd\x84."},
    {kErrSharedFolder, ": sen kansioon voivat kirjoittaa muutkin."},
};
static const char kRefused[] = "Salasana tallennettiin tiedostoon ";
static const char kRefusedWhy[] = ", mutta SALPO ei hyv\x84ksy asetusta:";
static const char kOtherSetting[] =
    "SALPO k\x84ytt\x84isi muuta asetusta kuin juuri tallennettua.";
static const char kNowhere[] = "Salasanaa ei voitu tallentaa: ";  // kSettingNames.home follows
static const char kFirstCount[] =
    "Salasanasta otetaan huomioon vain 40 ensimm\x84ist\x84 merkki\x84; SALPO aukeaa niill\x84.";

enum Answer { kAnswered, kBrokenOff, kNoFormFound, kScreenLost };
static Answer ReadHidden(Str255& out);
[[noreturn]] static void Refuse(ConsoleTake take);

// Unlike SALPO itself, the companion answers the two options of GNU
// programs, and the system's own way to ask for help (/?), each alone on
// the command line, on standard output. The help names the system's
// program, place and manual, and where it asks from.
static const char kHelpAsks[] = "Asettaa oman salasanan ohjelmalle SALPO: kysyy sen ";
static const char kHelpTwice[] = " kahdesti";
static const char kHelpStores[] = "n\x84ytt\x84m\x84tt\x84 ja tallentaa sen tiivisteen tiedostoon";
static const char kVersionOf[] = " (SALPO) " SALPO_VERSION;  // after the companion's own name

// True when the command line is exactly the one word.
static bool OnlyWord(const char* option) {
  Str255 word, wanted;
  StrAssignText(wanted, option);
  return WordCount() == 1 && Word(1, word) && StrEqual(word, wanted);
}

static void AnswerOption() {
  if (OnlyWord("--help") || OnlyWord("/?")) {
    const SettingNames& n = kSettingNames;
    // Both ways to ask for help are listed where the system's own is not
    // --help.
    Str255 usage, own, gnu;
    StrAssignText(usage, "K\x84ytt\x94: ");
    StrAppendText(usage, n.companion);
    StrAppendText(usage, " [");
    StrAppendText(usage, n.helpOption);
    StrAssignText(own, n.helpOption);
    StrAssignText(gnu, "--help");
    if (!StrEqual(own, gnu)) StrAppendText(usage, " | --help");
    StrAppendText(usage, " | --version]");
    Say(1, "", usage.text, usage.len);
    SayJoined(1, kHelpAsks, kAskedFrom, kHelpTwice);
    Say(1, kHelpStores);
    SayJoined(1, n.ownPlace, ".");
    Say(1, "");
    Str255 option;
    StrAssignText(option, "  ");
    StrAppendText(option, n.helpOption);
    while (option.len < 13) StrAppend(option, ' ');
    StrAppendText(option, "n\x84ytt\x84\x84 t\x84m\x84n ohjeen");
    Say(1, "", option.text, option.len);
    Say(1, "  --version  n\x84ytt\x84\x84 ohjelman version");
    Say(1, "");
    SayJoined(1, "Lis\x84tietoja: ", n.manual);
    EndProgram(0);
  }
  if (OnlyWord("--version")) {
    SayJoined(1, kCompanionName, kVersionOf);
    EndProgram(0);
  }
}

int main(int argc, char** argv) {
  GuardMemory();
  SetProgramStart(argc, argv);
  AnswerOption();
  InitScreen();
  KeepSecret(&First, sizeof First);
  KeepSecret(&Second, sizeof Second);
  KeepSecret(&Normalised, sizeof Normalised);
  // The place is judged before anything is asked: a password typed twice
  // for a place that cannot take it would be typed for nothing.
  if (!PasswordSettingPlaceUsable()) {
    Say(2, kCompanionNoPlace);
    SayPasswordSettingFault(kSalpoSettingTexts, true);
    EndProgram(kExitNotSaved);
  }
  const ConsoleTake take = BreakKeyOff();
  if (take != kConsoleTaken) Refuse(take);

  // An answer holding a character that SALPO could never be given is
  // refused whole and both questions asked again: storing the rest of it
  // would store a password other than the one typed. When the terminal was
  // taken meanwhile (a stop, an outside "stty sane") and has been taken
  // back, whatever its echo showed is cleared away and both asked again.
  Answer answer;
  for (;;) {
    WriteText(kAskNew);
    answer = ReadHidden(First);
    if (answer != kScreenLost) WriteLine("");
    if (answer == kAnswered) {
      WriteText(kAskAgain);
      answer = ReadHidden(Second);
      if (answer != kScreenLost) WriteLine("");
    }
    if (answer == kScreenLost) {
      ClearScreen();
      continue;
    }
    if (answer != kNoFormFound) break;
    WriteLine(kNoForm);
  }
  ConsoleEnd();
  if (answer == kBrokenOff) Fail(kExitUnchanged, kCancelled);
  Normalised = UpCaseStr(First);
  const bool longer = First.len > kPasswordCapacity;
  const bool same = StrEqual(Normalised, UpCaseStr(Second));
  Wipe(&First, sizeof First);
  Wipe(&Second, sizeof Second);
  if (!same) Fail(kExitUnchanged, kDiffer);
  if (Normalised.len == 0) Fail(kExitUnchanged, kEmpty);
  const int err = StorePasswordSetting(kSalpoSettingTexts, Normalised.text, Normalised.len, Where);
  if (err != 0) {
    if (Where.len == 0) {
      SayJoined(2, kNowhere, kSettingNames.home, kSalpoSettingTexts.nowhere);
      EndProgram(kExitNotSaved);
    }
    Str255 line;
    StrAssignText(line, kNotSaved);
    StrAppendStr(line, Where);
    const char* cause = nullptr;
    for (const SaveCause& c : kSaveCauses)
      if (c.err == err) cause = c.text;
    if (cause != nullptr) {
      StrAppendText(line, cause);
    } else {
      uint8_t error[kErrorTextMost];
      StrAppendText(line, kNotSavedError);
      StrAppendBytes(line, error, FormatError(err, error));
      StrAppendText(line, kOldKept);
    }
    Fail(kExitNotSaved, "", line.text, line.len);
  }
  // What was written is judged by SALPO's own rules, as SALPO will read it.
  const bool loaded = LoadPasswordSetting();
  if (!loaded || !PasswordSettingMatches(Normalised.text, Normalised.len)) {
    Str255 line;
    StrAssignText(line, kRefused);
    StrAppendStr(line, Where);
    StrAppendText(line, kRefusedWhy);
    Say(2, "", line.text, line.len);
    if (loaded) Say(2, kOtherSetting);
    SayPasswordSettingFault(kSalpoSettingTexts);
    SayPasswordSettingMend(kSalpoSettingTexts);
    EndProgram(kExitRefused);
  }
  Say(1, kSaved, Where.text, Where.len);
  if (longer) Say(1, kFirstCount);
  EndProgram(kExitSaved);
}

// Says why nothing could be asked (the system's words, kCompanionRefusals),
// and ends the program.
static void Refuse(ConsoleTake take) {
  if (kCompanionRefusals[take] != nullptr) Say(2, kCompanionRefusals[take]);
  EndProgram(kExitNoTerminal);
}

// One answer up to Enter, shown nowhere; Backspace takes back the last
// character, and a key without a character (its 0 and scan code) is passed
// over, since SALPO could never match it. A character that code page 437
// lacks comes as 0 and 0 and spoils the whole answer. Ctrl-C cancels; a
// lost terminal (ScreenLost) ends the answer unfinished.
static Answer ReadHidden(Str255& out) {
  StrClear(out);
  bool spoilt = false;
  for (;;) {
    while (!KeyWaiting()) {
    }
    if (ScreenLost()) {
      Wipe(&out, sizeof out);
      return kScreenLost;
    }
    const uint8_t key = NextKeyCode();
    if (key == kEnter) return spoilt ? kNoFormFound : kAnswered;
    if (key == kBreak) return kBrokenOff;
    if (key == 0) {
      if (NextKeyCode() == 0) spoilt = true;
    } else if (key == kBackspace) {
      if (out.len > 0) out.len--;
    } else {
      StrAppend(out, key);
    }
  }
}
