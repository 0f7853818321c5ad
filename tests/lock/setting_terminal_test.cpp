// SALPO's setting as a user meets it: the built programs in a pseudo-terminal
// of their own, each before files, folders and links laid out as a new user
// or a hostile second user could leave them. Every wait is bounded.
#include <crypt.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/pty.h"
#include "tests/support/strings.h"

namespace fs = std::filesystem;

namespace {

const char kPrompt[] = "Ole hyvä ja anna salasana :";
const char kNoSetting[] = "SALPO: salasanan asetus ei kelpaa";
const gid_t kUsers = 100;  // Debian's shared group "users", not the test user's own

// A yescrypt hash of the normalised password.
std::string Hash(const std::string& password) {
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  struct crypt_data work {};
  EXPECT_NE(crypt_gensalt_rn("$y$", 0, nullptr, 0, salt, sizeof salt), nullptr);
  const char* h = crypt_rn(password.c_str(), salt, &work, sizeof work);
  return h != nullptr ? h : "";
}

// One program in a pseudo-terminal.
struct Pty : PtyProgram {
  // uid >= 0: the program runs as that user, owning the terminal, and as
  // the group gid (the user's own id when gid < 0).
  void Start(const char* program, std::vector<std::string> env, int uid = -1, int gid = -1) {
    if (gid < 0) gid = uid;
    winsize ws = {25, 80, 0, 0};
    pid = forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (uid >= 0 && (fchown(0, static_cast<uid_t>(uid), static_cast<gid_t>(gid)) != 0 ||
                       setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(gid)) != 0 ||
                       setuid(static_cast<uid_t>(uid)) != 0))
        _exit(126);
      std::vector<char*> envp;
      for (std::string& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      char* argv[] = {const_cast<char*>(program), nullptr};
      execve(program, argv, envp.data());
      _exit(127);
    }
  }
};

struct Case {
  const char* why;
  std::function<void()> make;
  std::string typed;
  int code;            // 0 opens, 2 refuses before anything is locked
  std::string said;    // a piece of the refusal
};

class SettingTest : public ::testing::Test {
 protected:
  TempDir tmp{"/tmp"};  // the setting's folder checks judge every folder above
  fs::path dir = tmp.path, home, setting;
  const std::string own = Hash("OMA1");
  void SetUp() override {
    ASSERT_FALSE(tmp.path.empty());
    home = dir / "home";
    setting = home / ".config" / "salpo" / "salasana";
    fs::create_directories(home);
  }
  // The folder emptied again but for a home of its own, so that the names
  // in a table of cases hold for each case.
  void Fresh() {
    chmod(dir.c_str(), 0700);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    fs::create_directories(home);
  }

  std::vector<std::string> Env() const {
    return {"LANG=C.UTF-8", "TERM=xterm", "HOME=" + home.string()};
  }
  static void Write(const fs::path& file, const std::string& text, mode_t mode = 0600) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
    chmod(file.c_str(), mode);
  }
  // Locks and types: the exit code, 0 once the typed password opened it.
  // *said gets what the program wrote.
  int Lock(const std::vector<std::string>& env, const std::string& typed, std::string* said,
           int uid = -1, int gid = -1) {
    Pty r;
    r.Start(SALPO, env, uid, gid);
    if (!r.WaitUntil([&] {
          return r.output.find(kPrompt) != std::string::npos ||
                 r.output.find(kNoSetting) != std::string::npos;
        }))
      return -1;
    if (r.output.find(kPrompt) != std::string::npos) r.Type(typed + "\r");
    const int code = r.Ended(5000) ? r.ExitCode() : -1;
    *said = Unwrapped(r.output);
    if (said->find(kPrompt) == std::string::npos) {
      EXPECT_LE(LongestLine(r.output), 79) << r.output;
    }
    return code;
  }
  // Each case in a fresh folder: made, then locked with its environment.
  // uid >= 0: the home and what was made in it become that user's (their
  // groups kept), and the program runs as him and his group gid.
  void RunCases(const std::vector<Case>& cases,
                const std::function<std::vector<std::string>()>& env, int uid = -1,
                int gid = -1) {
    for (const Case& c : cases) {
      Fresh();
      if (uid >= 0) chmod(dir.c_str(), 0755);
      c.make();
      if (uid >= 0) {
        EXPECT_EQ(lchown(home.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(-1)), 0);
        for (const auto& e : fs::recursive_directory_iterator(home))
          EXPECT_EQ(lchown(e.path().c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(-1)), 0);
      }
      std::string said;
      EXPECT_EQ(Lock(env(), c.typed, &said, uid, gid), c.code) << c.why << "\n" << said;
      EXPECT_NE(said.find(c.said), std::string::npos) << c.why << "\n" << said;
      if (c.code == 2) {
        EXPECT_EQ(said.find(kPrompt), std::string::npos) << c.why << ": nothing locked";
      }
    }
  }
};

// What the file holds.
TEST_F(SettingTest, OnlyACompleteHashOfAKnownMethodCounts) {
  std::string comments;
  while (comments.size() < 1000) comments += "# Kommenttirivi, jossa ei ole tiivistett\xc3\xa4.\n";
  const std::vector<Case> kCases = {
      {"a hash behind 1,000 bytes of comments", [&] { Write(setting, comments + own + "\n"); },
       "oma1", 0, ""},
      {"blank lines and blanks around the hash", [&] { Write(setting, "\n  " + own + " \t\r\n\n"); },
       "Oma1", 0, ""},
      {"a hash made by hand of the upper-case code page 437 bytes, as the manual shows",
       [&] { Write(setting, Hash("P\x8e\x8eSY") + "\n"); }, "p\xc3\xa4\xc3\xa4sy", 0, ""},
      {"a yescrypt salt alone", [&] { Write(setting, "$y$j9T$B1dG9TxmCLMaUfBPPkYx51\n"); },
       "", 2, "tiiviste ei ole kokonainen"},
      {"a cut hash", [&] { Write(setting, own.substr(0, own.size() - 1) + "\n"); }, "", 2,
       "tiiviste ei ole kokonainen"},
      {"an old MD5 hash", [&] { Write(setting, "$1$abcdefgh$HHbVcqQd4vn9xbcCd0E5C1\n"); }, "", 2,
       "menetelm\xc3\xa4\xc3\xa4 ei tunneta"},
      {"an empty file", [&] { Write(setting, ""); }, "", 2, "ei ole salasanan tiivistett\xc3\xa4"},
      {"two hash lines", [&] { Write(setting, own + "\n" + Hash("MUU") + "\n"); }, "", 2,
       "useampi kuin yksi"},
      {"a file over 64 KiB", [&] { Write(setting, std::string(70000, '#') + "\n" + own + "\n"); },
       "", 2, "liian suuri"},
  };
  RunCases(kCases, [&] { return Env(); });
}

TEST_F(SettingTest, AFifoIsRefusedAtOnce) {
  fs::create_directories(setting.parent_path());
  ASSERT_EQ(mkfifo(setting.c_str(), 0600), 0);
  std::string said;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Lock(Env(), "", &said), 2) << said;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_NE(said.find("ei ole tavallinen tiedosto: " + setting.string()), std::string::npos) << said;
}

// Who could have put the file there, or taken it away.
TEST_F(SettingTest, OwnersAndModesOnTheWay) {
  const fs::path config = home / ".config", folder = setting.parent_path();
  const std::string attacker = Hash("HY\xc3\x96KK\xc3\x84\xc3\x84J\xc3\x84");
  const std::vector<Case> kCases = {
      {"the file 0600 in folders of 0700", [&] { Write(setting, own); }, "oma1", 0, ""},
      {"the setting folder 0777, its hash another user's",
       [&] { Write(setting, attacker); chmod(folder.c_str(), 0777); }, "", 2,
       "muut voivat kirjoittaa asetuksen polulla olevaan kansioon: " + folder.string()},
      {"~/.config 0777 and no setting: never the shipped one",
       [&] { fs::create_directories(config); chmod(config.c_str(), 0777); }, "", 2,
       "olevaan kansioon: " + config.string()},
      {"the home 0757", [&] { Write(setting, own); chmod(home.c_str(), 0757); }, "", 2,
       "olevaan kansioon: " + home.string()},
      {"the file 0666", [&] { Write(setting, own, 0666); }, "", 2,
       "muutkin kuin omistaja voivat kirjoittaa asetustiedostoon: " + setting.string()},
      {"the file 0620, its group not the user's own",
       [&] { Write(setting, own, 0620); ASSERT_EQ(chown(setting.c_str(), -1, kUsers), 0); }, "", 2,
       "asetustiedostoon voivat kirjoittaa muutkin sen ryhm\xc3\xa4n j\xc3\xa4senet: " + setting.string()},
      {"a sticky folder open to all", [&] { Write(setting, own); chmod(config.c_str(), 01777); },
       "oma1", 0, ""},
      {"the file 0644: all may read its hash", [&] { Write(setting, own, 0644); }, "", 2,
       "muutkin kuin omistaja voivat lukea asetustiedoston: " + setting.string()},
      {"the file 0604", [&] { Write(setting, own, 0604); }, "", 2,
       "voivat lukea asetustiedoston: " + setting.string()},
      {"the file 0640, its group not the user's own",
       [&] { Write(setting, own, 0640); ASSERT_EQ(chown(setting.c_str(), -1, kUsers), 0); }, "", 2,
       "voivat lukea asetustiedoston: " + setting.string()},
      {"a folder that a shared group may write",
       [&] { Write(setting, own); chmod(folder.c_str(), 0770); ASSERT_EQ(chown(folder.c_str(), -1, kUsers), 0); },
       "", 2,
       "kansioon voivat kirjoittaa muutkin sen ryhm\xc3\xa4n j\xc3\xa4senet: " + folder.string()},
      {"a link into the user's own dotfiles",
       [&] {
         Write(home / "dotfiles" / "salasana", own);
         fs::create_directories(folder);
         fs::create_symlink(home / "dotfiles" / "salasana", setting);
       },
       "oma1", 0, ""},
      {"a link into a folder open to all",
       [&] {
         Write(dir / "yhteinen" / "salasana", attacker);
         chmod((dir / "yhteinen").c_str(), 0777);
         fs::create_directories(folder);
         fs::create_symlink(dir / "yhteinen" / "salasana", setting);
       },
       "", 2, "olevaan kansioon: " + (dir / "yhteinen").string()},
  };
  RunCases(kCases, [&] { return Env(); });
}

// The files and folders of another user; only root can lay them out.
TEST_F(SettingTest, AnotherUsersFileOrFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  const uid_t other = 54321;
  const fs::path folder = setting.parent_path();
  const std::vector<Case> kCases = {
      {"the file another user's", [&] { Write(setting, own); chown(setting.c_str(), other, other); },
       "", 2, "asetustiedosto kuuluu toiselle k\xc3\xa4ytt\xc3\xa4j\xc3\xa4lle: " + setting.string()},
      {"the setting folder another user's",
       [&] { Write(setting, own); chown(folder.c_str(), other, other); }, "", 2,
       "kansio kuuluu toiselle k\xc3\xa4ytt\xc3\xa4j\xc3\xa4lle: " + folder.string()},
      {"a link through another user's folder",
       [&] {
         Write(dir / "vieras" / "salasana", own);
         chown((dir / "vieras").c_str(), other, other);
         fs::create_directories(folder);
         fs::create_symlink(dir / "vieras" / "salasana", setting);
       },
       "", 2, "kansio kuuluu toiselle k\xc3\xa4ytt\xc3\xa4j\xc3\xa4lle: " + (dir / "vieras").string()},
  };
  RunCases(kCases, [&] { return Env(); });
}

// An access ACL that lets another user or group write the file or a folder
// on its way counts as others' writing, and one that lets them read the
// file as others' reading; the ACL is named.
TEST_F(SettingTest, AnAclCountsAsOthersWriting) {
  if (system("command -v setfacl >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs setfacl (Debian package acl)";
  const fs::path config = home / ".config", folder = setting.parent_path();
  fs::create_directories(folder);
  if (system(("setfacl -m u:65534:r " + folder.string() + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "the file system of " << dir << " keeps no ACLs";
  const auto acl = [](const std::string& entry, const fs::path& p) {
    ASSERT_EQ(system(("setfacl -m " + entry + " " + p.string()).c_str()), 0) << entry << " " << p;
  };
  const std::string byAcl = "k\xc3\xa4ytt\xc3\xb6oikeuslista (ACL) antaa muillekin kirjoitusoikeuden: ";
  const std::vector<Case> kCases = {
      {"~/.config writable by another user", [&] { Write(setting, own); acl("u:65534:rwx", config); }, "", 2,
       byAcl + config.string()},
      {"the setting folder writable by a shared group",
       [&] { Write(setting, own); acl("g:" + std::to_string(kUsers) + ":rwx", folder); }, "", 2,
       byAcl + folder.string()},
      {"the home writable by another user, no setting", [&] { acl("u:65534:rwx", home); }, "", 2,
       byAcl + home.string()},
      {"the file writable by another user", [&] { Write(setting, own); acl("u:65534:rw", setting); }, "", 2,
       byAcl + setting.string()},
      {"the file readable by another user", [&] { Write(setting, own); acl("u:65534:r", setting); }, "", 2,
       "muutkin kuin omistaja voivat lukea asetustiedoston: " + setting.string()},
      {"~/.config readable and searchable by another user",
       [&] { Write(setting, own); acl("u:65534:rx", config); }, "oma1", 0, ""},
      {"the mask takes the write away", [&] { Write(setting, own); acl("u:65534:rwx,m::rx", config); },
       "oma1", 0, ""},
  };
  RunCases(kCases, [&] { return Env(); });
}

// Where the user's own setting is looked for.
TEST_F(SettingTest, TheUsersOwnPlace) {
  const fs::path xdg = dir / "xdg";
  std::vector<std::string> env;
  const std::vector<Case> kCases = {
      {"no setting of the user's: the shipped one", [] {}, "wodfen3", 0, ""},
      {"a dangling link as the user's file",
       [&] { fs::create_directories(setting.parent_path()); fs::create_symlink(dir / "ei", setting); },
       "", 2, "linkki ei johda mihink\xc3\xa4\xc3\xa4n: " + setting.string()},
      {"~/.config a file", [&] { Write(home / ".config", "x"); }, "", 2,
       "nimi ei ole kansio: " + (home / ".config").string()},
      {"XDG_CONFIG_HOME a missing folder, the setting in ~/.config",
       [&] { Write(setting, own); env.push_back("XDG_CONFIG_HOME=" + xdg.string()); }, "", 2,
       "XDG_CONFIG_HOME nime\xc3\xa4\xc3\xa4 kansion, jota ei ole: " + xdg.string()},
      {"XDG_CONFIG_HOME without a setting: then ~/.config's",
       [&] { Write(setting, own); fs::create_directories(xdg); env.push_back("XDG_CONFIG_HOME=" + xdg.string()); },
       "oma1", 0, ""},
      {"XDG_CONFIG_HOME's setting before ~/.config's",
       [&] {
         Write(setting, Hash("MUU"));
         Write(xdg / "salpo" / "salasana", own);
         env.push_back("XDG_CONFIG_HOME=" + xdg.string());
       },
       "oma1", 0, ""},
      {"a relative XDG_CONFIG_HOME does not count",
       [&] { Write(setting, own); env.push_back("XDG_CONFIG_HOME=xdg"); }, "oma1", 0, ""},
  };
  RunCases(kCases, [&] {
    std::vector<std::string> e = Env();
    e.insert(e.end(), env.begin(), env.end());
    env.clear();
    return e;
  });
}

const char kNotAsked[] = "SALPO-ASETUS: omaa asetusta ei voi tallentaa, joten salasanaa ei kysytty:";

// SALPO-ASETUS answering its two questions, or refusing before it asks;
// what it said.
std::string SetPassword(const std::vector<std::string>& env, const std::string& password,
                        int* code, int uid = -1) {
  Pty r;
  r.Start(SALPO_ASETUS, env, uid);
  if (!r.WaitUntil([&] {
        return r.output.find("Uusi salasana SALPOlle: ") != std::string::npos ||
               r.output.find(kNotAsked) != std::string::npos;
      }))
    return r.output;
  if (r.output.find(kNotAsked) != std::string::npos) {
    *code = r.Ended() ? r.ExitCode() : -1;
    return Unwrapped(r.output);
  }
  r.Type(password + "\r");
  if (!r.Shows("Sama salasana uudelleen: ")) return r.output;
  r.Type(password + "\r");
  *code = r.Ended() ? r.ExitCode() : -1;
  EXPECT_LE(LongestLine(r.output), 79) << r.output;
  return Unwrapped(r.output);
}

TEST_F(SettingTest, CompanionMakesItsFoldersPrivate) {
  int code = -1;
  chmod(home.c_str(), 0755);
  std::string said = SetPassword(Env(), "oma1", &code);
  EXPECT_EQ(code, 0) << said;
  EXPECT_EQ(fs::status(setting.parent_path()).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(home / ".config").permissions(), fs::perms::owner_all);
  EXPECT_EQ(said.find("muutkin"), std::string::npos) << "nothing was tightened";

  chmod(setting.parent_path().c_str(), 0777);
  said = SetPassword(Env(), "uusi2", &code);
  EXPECT_EQ(code, 0) << said;
  EXPECT_NE(said.find("Asetuskansioon saivat kirjoittaa muutkin; nyt siihen saa kirjoittaa vain "
                      "omistaja."), std::string::npos) << said;
  EXPECT_EQ(fs::status(setting.parent_path()).permissions() & (fs::perms::group_write | fs::perms::others_write),
            fs::perms::none);
  EXPECT_EQ(Lock(Env(), "uusi2", &said), 0) << said;
  chmod(setting.parent_path().c_str(), 0770);  // its group's too
  ASSERT_EQ(chown(setting.parent_path().c_str(), static_cast<uid_t>(-1), kUsers), 0);
  said = SetPassword(Env(), "uusi2", &code);
  EXPECT_EQ(code, 0) << said;
  EXPECT_NE(said.find("nyt siihen saa kirjoittaa vain omistaja."), std::string::npos) << said;
  EXPECT_EQ(fs::status(setting.parent_path()).permissions() & fs::perms::group_write, fs::perms::none);
  EXPECT_EQ(Lock(Env(), "uusi2", &said), 0) << said;

  // The folder XDG_CONFIG_HOME names is made when missing, so that SALPO
  // finds the setting there.
  std::vector<std::string> xdg = Env();
  xdg.push_back("XDG_CONFIG_HOME=" + (dir / "xdg").string());
  said = SetPassword(xdg, "xdg1", &code);
  EXPECT_EQ(code, 0) << said;
  EXPECT_EQ(fs::status(dir / "xdg").permissions(), fs::perms::owner_all);
  EXPECT_EQ(Lock(xdg, "xdg1", &said), 0) << said;

  // A setting kept by a dotfile manager stays its link.
  const fs::path kept = home / "dotfiles" / "salasana";
  Write(kept, own);
  fs::remove(setting);
  fs::create_symlink(kept, setting);
  said = SetPassword(Env(), "uusi3", &code);
  EXPECT_EQ(code, 0) << said;
  EXPECT_TRUE(fs::is_symlink(setting));
  EXPECT_EQ(std::distance(fs::directory_iterator(kept.parent_path()), fs::directory_iterator()), 1)
      << "no temporary file left";
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Lock(Env(), "uusi3", &said), 0) << said;
}

bool Reachable(uid_t uid);

// The temporary files that a killed run left are cleared by the next run,
// but nothing else; a save that fails says why.
TEST_F(SettingTest, CompanionClearsItsLeftoversAndSaysWhyItCannotSave) {
  const fs::path folder = setting.parent_path();
  fs::create_directories(folder);
  chmod(folder.c_str(), 0700);
  Write(folder / ".salasana.Ab3xYz", "$y$kesken", 0600);     // a killed run's
  Write(folder / ".salasana.muu", "x", 0600);                // not a name it makes
  Write(folder / "muistiinpanot", "x", 0600);
  fs::create_symlink(home / "muistiinpanot", folder / ".salasana.Lnk123");
  // A writer that still runs holds its file locked: this process, here.
  Write(folder / ".salasana.Held12", "$y$kesken", 0600);
  const int held = open((folder / ".salasana.Held12").c_str(), O_WRONLY | O_CLOEXEC);
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(held, F_SETLK, &whole), 0);
  int code = -1;
  std::string said = SetPassword(Env(), "oma1", &code);
  EXPECT_EQ(code, 0) << said;
  close(held);
  EXPECT_FALSE(fs::exists(folder / ".salasana.Ab3xYz")) << "the leftover stays";
  for (const char* other : {".salasana.muu", "muistiinpanot", ".salasana.Lnk123", ".salasana.Held12"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(folder / other))) << other << " was removed";
  EXPECT_EQ(fs::status(setting).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // A folder that the user may not write: root writes anywhere, so then
  // the companion runs as a user who owns nothing there.
  const int uid = geteuid() == 0 ? 65534 : -1;
  if (uid >= 0 && !Reachable(65534)) GTEST_SKIP() << "other users cannot reach " << SALPO_ASETUS;
  Fresh();
  if (uid >= 0) chmod(dir.c_str(), 0755);
  fs::create_directories(folder);
  if (uid >= 0) {
    for (const fs::path& p : {home, home / ".config", folder}) {
      ASSERT_EQ(chown(p.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(uid)), 0);
    }
  }
  chmod(folder.c_str(), 0500);
  said = SetPassword(Env(), "oma1", &code, uid);
  EXPECT_EQ(code, 5) << said;
  EXPECT_NE(said.find("Salasanaa ei voitu tallentaa tiedostoon " + setting.string() +
                      ", virhe 5: p\xc3\xa4\xc3\xa4sy estetty. Salasanaa ei muutettu."),
            std::string::npos)
      << said;
  chmod(folder.c_str(), 0700);
}

// The way to the setting is judged as SALPO judges it before anything is
// asked or written: what SALPO would refuse there is named, and nothing is
// written.
TEST_F(SettingTest, CompanionJudgesTheWayAsSalpoWould) {
  const fs::path config = home / ".config";
  const struct {
    const char* why;
    std::function<void()> make;
    int code;  // 5: refused before asking, nothing written
    std::vector<std::string> said;
    bool sharedGroup = false;  // gives the home to the group users
  } kCases[] = {
      {"~/.config 0777", [&] { fs::create_directories(config); chmod(config.c_str(), 0777); }, 5,
       {kNotAsked, "muut voivat kirjoittaa asetuksen polulla olevaan kansioon: " + config.string()}},
      {"the home 0775, a shared group",
       [&] { chmod(home.c_str(), 0775); ASSERT_EQ(chown(home.c_str(), static_cast<uid_t>(-1), kUsers), 0); }, 5,
       {kNotAsked, "kansioon voivat kirjoittaa muutkin sen ryhm\xc3\xa4n j\xc3\xa4senet: " + home.string()}, true},
      {"~/.config a file", [&] { Write(config, "x"); }, 5,
       {kNotAsked, "nimi ei ole kansio: " + config.string()}},
  };
  // Only root or a member may give a folder to the group users (on Debian
  // 12 adduser makes every user one; useradd does not).
  gid_t groups[256];
  const int n = getgroups(256, groups);
  const bool member = geteuid() == 0 || getegid() == kUsers ||
                      std::find(groups, groups + std::max(n, 0), kUsers) != groups + std::max(n, 0);
  for (const auto& c : kCases) {
    if (c.sharedGroup && !member) continue;
    Fresh();
    c.make();
    int code = -1;
    const std::string said = SetPassword(Env(), "oma1", &code);
    EXPECT_EQ(code, c.code) << c.why << "\n" << said;
    EXPECT_EQ(said.find("Uusi salasana on tallennettu"), std::string::npos) << c.why << "\n" << said;
    for (const std::string& piece : c.said)
      EXPECT_NE(said.find(piece), std::string::npos) << c.why << ": " << piece << "\n" << said;
    if (c.code == 5) {
      EXPECT_EQ(said.find("Uusi salasana SALPOlle"), std::string::npos) << c.why << ": asked";
      EXPECT_FALSE(fs::exists(fs::symlink_status(setting))) << c.why << ": written";
    }
    std::string locked;
    EXPECT_EQ(Lock(Env(), "oma1", &locked), 2) << c.why << ": SALPO refuses it as said\n" << locked;
  }
  if (!member) GTEST_SKIP() << "the home shared with the group users needs a member of that group";
}

// Without HOME, the home comes from the user database: a throwaway user's,
// or none at all for a user id that has no entry.
// Whether a user can run the programs where the build tree lies.
bool Reachable(uid_t uid) {
  const pid_t pid = fork();
  if (pid == 0) _exit(setgid(uid) == 0 && setuid(uid) == 0 && access(SALPO, X_OK) == 0 ? 0 : 1);
  int status = 1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A user of the system for one test: made, then removed whatever happens.
struct ThrowawayUser {
  std::string name = "salpokoe" + std::to_string(getpid() % 100000);
  bool made = false;
  explicit ThrowawayUser(const fs::path& home) {
    made = system(("useradd -M -N -g nogroup -d " + home.string() + " -s /usr/sbin/nologin " +
                   name + " 2>/dev/null").c_str()) == 0;
  }
  ~ThrowawayUser() {
    if (made) (void)!system(("userdel " + name).c_str());
  }
};

TEST_F(SettingTest, WithoutHome) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as a throwaway user";
  chmod(dir.c_str(), 0755);
  if (!Reachable(54322)) GTEST_SKIP() << "other users cannot reach " << SALPO;
  const fs::path userHome = dir / "koti";
  ThrowawayUser user(userHome);
  ASSERT_TRUE(user.made) << "useradd";
  const std::string name = user.name;
  const passwd* pw = getpwnam(name.c_str());
  ASSERT_NE(pw, nullptr);
  const int uid = static_cast<int>(pw->pw_uid);
  fs::create_directories(userHome);
  ASSERT_EQ(chown(userHome.c_str(), pw->pw_uid, pw->pw_gid), 0);
  const std::vector<std::string> noHome = {"LANG=C.UTF-8", "TERM=xterm"};

  int code = -1;
  std::string said = SetPassword(noHome, "oma1", &code, uid);
  EXPECT_EQ(code, 0) << said;
  const fs::path written = userHome / ".config" / "salpo" / "salasana";
  EXPECT_NE(said.find("tallennettu tiedostoon " + written.string()), std::string::npos) << said;
  EXPECT_EQ(Lock(noHome, "oma1", &said, uid), 0) << "the user's own, not WODFEN3: " << said;
  fs::remove(written);
  EXPECT_EQ(Lock(noHome, "wodfen3", &said, uid), 0) << said;

  // A user id without an entry has no home to name.
  said = SetPassword(noHome, "oma1", &code, 54322);
  EXPECT_EQ(code, 5) << said;
  EXPECT_NE(said.find("kotihakemistoa ei l\xc3\xb6ydy"), std::string::npos) << said;
  EXPECT_EQ(Lock(noHome, "wodfen3", &said, 54322), 2) << said;
  EXPECT_NE(said.find("kotihakemistoa ei l\xc3\xb6ydy, joten omaa asetusta ei voi etsi\xc3\xa4."),
            std::string::npos) << said;
}

// A user with a setting of his own, started with a HOME that is not his
// home: one not mounted yet is refused, naming it, and another folder (/tmp,
// /, an empty one) leads to his own home's setting, never to the shipped
// one. With his home itself not there, nothing stands in for it either.
TEST_F(SettingTest, AHomeNotTheUsersOwnNeverLetsTheShippedSettingIn) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as a throwaway user";
  chmod(dir.c_str(), 0755);
  if (!Reachable(54322)) GTEST_SKIP() << "other users cannot reach " << SALPO;
  const fs::path userHome = dir / "koti", unmounted = dir / "koti-liittamatta", empty = dir / "tyhja";
  ThrowawayUser user(userHome);
  ASSERT_TRUE(user.made) << "useradd";
  const passwd* pw = getpwnam(user.name.c_str());
  ASSERT_NE(pw, nullptr);
  const int uid = static_cast<int>(pw->pw_uid);
  for (const fs::path& p : {userHome, empty}) {
    fs::create_directories(p);
    ASSERT_EQ(chown(p.c_str(), pw->pw_uid, pw->pw_gid), 0);
  }
  const auto env = [](const std::string& h) {
    std::vector<std::string> e = {"LANG=C.UTF-8", "TERM=xterm"};
    if (!h.empty()) e.push_back("HOME=" + h);
    return e;
  };
  int code = -1;
  std::string said = SetPassword(env(userHome), "oma1", &code, uid);
  ASSERT_EQ(code, 0) << said;

  const std::string missing = "kotihakemistoa ei ole, joten omaa asetusta ei voi lukea: ";
  const struct {
    std::string home;
    int code;  // 0: his own password opened it
    std::string said;
  } kCases[] = {
      {unmounted, 2, missing + unmounted.string()},
      {unmounted.string() + "/", 2, missing + unmounted.string()},
      {"/tmp", 0, ""},
      {"/", 0, ""},
      {empty, 0, ""},
      {userHome, 0, ""},
      {"", 0, ""},  // HOME unset: the user database's
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Lock(env(c.home), "oma1", &said, uid), c.code) << "HOME=" << c.home << "\n" << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << "HOME=" << c.home << "\n" << said;
  }

  // His home not mounted, whatever HOME says.
  fs::rename(userHome, unmounted);
  for (const std::string& h : {std::string(), std::string("/tmp"), userHome.string()}) {
    EXPECT_EQ(Lock(env(h), "wodfen3", &said, uid), 2) << "HOME=" << h << "\n" << said;
    EXPECT_NE(said.find(missing + userHome.string()), std::string::npos) << "HOME=" << h << "\n" << said;
  }
  fs::rename(unmounted, userHome);
}

// Two real users who share a group, as on a machine of several users: each
// has his private group too. Made for one test, then removed.
struct TwoUsers {
  const std::string tag = std::to_string(getpid() % 100000);
  const std::string shared = "salpoyht" + tag, owner = "salpoomi" + tag, other = "salpomuu" + tag;
  bool made = false;
  uid_t ownerUid = 0, otherUid = 0;
  gid_t ownerGroup = 0, sharedGroup = 0;
  TwoUsers() {
    made = system(("groupadd " + shared + " && useradd -M -U -G " + shared + " -s /usr/sbin/nologin " +
                   owner + " && useradd -M -U -G " + shared + " -s /usr/sbin/nologin " + other +
                   " 2>/dev/null").c_str()) == 0;
    const passwd* pw = made ? getpwnam(owner.c_str()) : nullptr;  // one buffer for both
    if (pw != nullptr) {
      ownerUid = pw->pw_uid;
      ownerGroup = pw->pw_gid;
    }
    made = made && pw != nullptr && (pw = getpwnam(other.c_str())) != nullptr;
    if (made) otherUid = pw->pw_uid;
    const group* g = made ? getgrnam(shared.c_str()) : nullptr;
    made = made && g != nullptr;
    if (!made) return;
    sharedGroup = g->gr_gid;
  }
  ~TwoUsers() {
    (void)!system(("userdel " + owner + " 2>/dev/null; userdel " + other + " 2>/dev/null; groupdel " +
                   owner + " 2>/dev/null; groupdel " + other + " 2>/dev/null; groupdel " + shared +
                   " 2>/dev/null").c_str());
  }
};

// What a member of the owner's shared group could replace or remove.
TEST_F(SettingTest, AGroupMemberCannotOpenTheLock) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make two users who share a group";
  chmod(dir.c_str(), 0755);
  if (!Reachable(54322)) GTEST_SKIP() << "other users cannot reach " << SALPO;
  TwoUsers users;
  ASSERT_TRUE(users.made) << "groupadd, useradd";
  const fs::path config = home / ".config", folder = setting.parent_path();
  const auto group = [&](const fs::path& p, gid_t g, mode_t mode) {
    ASSERT_EQ(chown(p.c_str(), static_cast<uid_t>(-1), g), 0);
    ASSERT_EQ(chmod(p.c_str(), mode), 0);
  };
  const gid_t mine = users.ownerGroup, ours = users.sharedGroup;
  const std::string byGroup = "kansioon voivat kirjoittaa muutkin sen ryhm\xc3\xa4n j\xc3\xa4senet: ";
  const std::vector<Case> kCases = {
      {"the setting folder 0775, the user's private group", [&] { Write(setting, own); group(folder, mine, 0775); },
       "oma1", 0, ""},
      {"the file 0660, the user's private group", [&] { Write(setting, own); group(setting, mine, 0660); },
       "oma1", 0, ""},
      {"the whole way 0775, the user's private group",
       [&] { Write(setting, own); group(folder, mine, 0775); group(config, mine, 0775); group(home, mine, 0775); },
       "oma1", 0, ""},
      {"the file 0640, the shared group may read its hash", [&] { Write(setting, own); group(setting, ours, 0640); },
       "", 2, "muutkin kuin omistaja voivat lukea asetustiedoston: " + setting.string()},
      {"the setting folder 0775, the shared group", [&] { Write(setting, own); group(folder, ours, 0775); },
       "", 2, byGroup + folder.string()},
      {"the shared group's member linked the setting to the shipped one",
       [&] {
         Write(dir / "toimitettu" / "salasana", Hash("WODFEN3"), 0644);
         fs::create_directories(folder);
         group(folder, ours, 0775);
         fs::create_symlink(dir / "toimitettu" / "salasana", setting);
       },
       "", 2, byGroup + folder.string()},
      {"the setting removed from a folder of the shared group",
       [&] { fs::create_directories(folder); group(folder, ours, 0775); }, "", 2, byGroup + folder.string()},
      {"~/.config 0775, the shared group", [&] { Write(setting, own); group(config, ours, 0775); }, "", 2,
       byGroup + config.string()},
      {"the home 0775, the shared group, and no setting", [&] { group(home, ours, 0775); }, "", 2,
       byGroup + home.string()},
      {"the file 0660, the shared group", [&] { Write(setting, own); group(setting, ours, 0660); }, "", 2,
       "asetustiedostoon voivat kirjoittaa muutkin sen ryhm\xc3\xa4n j\xc3\xa4senet: " + setting.string()},
  };
  RunCases(kCases, [&] { return Env(); }, static_cast<int>(users.ownerUid), static_cast<int>(mine));

  // Nor while it is another account's primary group, which the group
  // database does not list as a member.
  const std::string third = "salpopri" + users.tag;
  ASSERT_EQ(system(("useradd -M -N -g " + users.owner + " -s /usr/sbin/nologin " + third).c_str()), 0);
  RunCases({{"the setting folder 0775, the user's group another account's primary one",
             [&] { Write(setting, own); group(folder, mine, 0775); }, "", 2, byGroup + folder.string()},
            {"~/.config 0775, the user's group another account's primary one",
             [&] { Write(setting, own); group(config, mine, 0775); }, "", 2, byGroup + config.string()}},
           [&] { return Env(); }, static_cast<int>(users.ownerUid), static_cast<int>(mine));
  ASSERT_EQ(system(("userdel " + third).c_str()), 0);

  // A group of the user's name is his own only while nobody else is in it.
  ASSERT_EQ(system(("usermod -a -G " + users.owner + " " + users.other).c_str()), 0);
  RunCases({{"the setting folder 0775, the user's group with a second member",
             [&] { Write(setting, own); group(folder, mine, 0775); }, "", 2, byGroup + folder.string()}},
           [&] { return Env(); }, static_cast<int>(users.ownerUid), static_cast<int>(mine));
}

// Another user's link named as the setting or as its folder, planted where
// others may make names: SALPO does not follow it in a sticky folder open to
// all (the kernel's protected_symlinks rule), and SALPO-ASETUS never writes
// through it, nor into a folder that others may write: the file it leads
// to, the user's own notes, stays as it was, and a folder of the user's
// that a link names as the setting's gets no file.
TEST_F(SettingTest, AnotherUsersLinkIsNeverFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make two users";
  chmod(dir.c_str(), 0755);
  if (!Reachable(54322)) GTEST_SKIP() << "other users cannot reach " << SALPO;
  TwoUsers users;
  ASSERT_TRUE(users.made) << "groupadd, useradd";
  const int owner = static_cast<int>(users.ownerUid), mine = static_cast<int>(users.ownerGroup);
  const fs::path shared = dir / "yhteinen", notes = home / "muistiinpanot.txt";
  const fs::path folder = setting.parent_path();
  const std::string kept = own + "\n";
  const auto plant = [&](const fs::path& at, const fs::path& target, uid_t by) {
    fs::create_directories(at.parent_path());
    fs::create_symlink(target, at);
    ASSERT_EQ(lchown(at.c_str(), by, static_cast<gid_t>(-1)), 0);
  };
  const auto giveHome = [&] {
    for (const auto& e : fs::recursive_directory_iterator(home))
      ASSERT_EQ(lchown(e.path().c_str(), users.ownerUid, users.ownerGroup), 0);
    ASSERT_EQ(chown(home.c_str(), users.ownerUid, users.ownerGroup), 0);
  };
  const std::vector<std::string> inShared = {"LANG=C.UTF-8", "TERM=xterm", "HOME=" + home.string(),
                                             "XDG_CONFIG_HOME=" + shared.string()};
  const struct {
    const char* why;
    std::function<void()> make;
    std::vector<std::string> env;
    int lock;            // SALPO's exit code, the notes typed: 2 refuses
    std::string locked;  // a piece of what SALPO says
    std::string cause;   // why SALPO-ASETUS writes nothing
  } kCases[] = {
      {"another user's link in a sticky folder open to all",
       [&] {
         fs::create_directories(shared / "salpo");
         chmod((shared / "salpo").c_str(), 01777);
         plant(shared / "salpo" / "salasana", notes, users.otherUid);
       },
       inShared, 2, "toisen k\xc3\xa4ytt\xc3\xa4j\xc3\xa4n linkki kansiossa, johon kaikki voivat kirjoittaa: " + (shared / "salpo" / "salasana").string(),
       std::string(kNotAsked) + " muut voivat kirjoittaa asetuksen polulla olevaan kansioon: " +
           (shared / "salpo").string()},
      {"another user's link as the setting's folder, in a sticky folder open to all",
       [&] {
         fs::create_directories(shared);
         chmod(shared.c_str(), 01777);
         fs::create_directories(home / "x");
         plant(shared / "salpo", home / "x", users.otherUid);
       },
       inShared, 2, "toisen k\xc3\xa4ytt\xc3\xa4j\xc3\xa4n linkki kansiossa, johon kaikki voivat kirjoittaa: " + (shared / "salpo").string(),
       std::string(kNotAsked) + " asetuksen polulla on toisen k\xc3\xa4ytt\xc3\xa4j\xc3\xa4n linkki "
           "kansiossa, johon kaikki voivat kirjoittaa: " + (shared / "salpo").string()},
      {"another user's link left in the user's own folder once open to all",
       [&] {
         fs::create_directories(folder);
         plant(setting, notes, users.otherUid);
         chmod(folder.c_str(), 01777);
       },
       {}, 2, "toisen k\xc3\xa4ytt\xc3\xa4j\xc3\xa4n linkki kansiossa, johon kaikki voivat kirjoittaa: " + setting.string(),
       "Salasanaa ei voitu tallentaa tiedostoon " + setting.string() +
           ": se on linkki, jonka toinen k\xc3\xa4ytt\xc3\xa4j\xc3\xa4 on voinut tehd\xc3\xa4."},
  };
  for (const auto& c : kCases) {
    Fresh();
    chmod(dir.c_str(), 0755);
    Write(notes, kept);
    c.make();
    giveHome();
    for (const fs::path& p : {setting, shared / "salpo" / "salasana"}) {
      if (fs::is_symlink(p)) {
        ASSERT_EQ(lchown(p.c_str(), users.otherUid, static_cast<gid_t>(-1)), 0);
      }
    }
    const std::vector<std::string> env = c.env.empty() ? Env() : c.env;
    std::string said;
    EXPECT_EQ(Lock(env, "oma1", &said, owner, mine), c.lock) << c.why << "\n" << said;
    EXPECT_NE(said.find(c.locked), std::string::npos) << c.why << "\n" << said;
    int code = -1;
    said = SetPassword(env, "uusi1", &code, owner);
    EXPECT_EQ(code, 5) << c.why << "\n" << said;
    EXPECT_NE(said.find(c.cause), std::string::npos) << c.why << "\n" << said;
    EXPECT_EQ(ReadFile(notes.string()), kept) << c.why << ": the notes were replaced";
    EXPECT_FALSE(fs::exists(home / "x" / "salasana")) << c.why << ": written through the link";
  }
}

// SALPO started without a terminal: 2 when it refuses the setting, 1 when
// it took one and only then found no terminal to lock.
int StartWithoutTerminal(const std::vector<std::string>& env, uid_t uid, gid_t gid) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 || setsid() < 0 ||
        setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
      _exit(126);
    std::vector<std::string> e = env;
    std::vector<char*> envp;
    for (std::string& v : e) envp.push_back(v.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(SALPO), nullptr};
    execve(SALPO, argv, envp.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A link on the way turned back and forth while SALPO reads its setting:
// between the user's own folder, whose file holds no usable hash, and
// another user's, whose file leads to a setting of root's. Each alone is
// refused; turning them must never let the other user's through.
TEST_F(SettingTest, ALinkTurnedDuringTheWalkLetsNothingThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make two users";
  chmod(dir.c_str(), 0755);
  if (!Reachable(54322)) GTEST_SKIP() << "other users cannot reach " << SALPO;
  TwoUsers users;
  ASSERT_TRUE(users.made) << "groupadd, useradd";
  const fs::path config = home / ".config", link = config / "salpo";
  const fs::path mine = home / "oma-salpo", theirs = dir / "muu" / "salpo";
  Write(mine / "salasana", "WODFEN3\n");
  Write(dir / "toimitettu" / "salasana", Hash("WODFEN3"), 0644);
  fs::create_directories(theirs);
  fs::create_symlink(dir / "toimitettu" / "salasana", theirs / "salasana");
  fs::create_directories(config);
  for (const auto& e : fs::recursive_directory_iterator(home))
    ASSERT_EQ(lchown(e.path().c_str(), users.ownerUid, users.ownerGroup), 0);
  ASSERT_EQ(chown(home.c_str(), users.ownerUid, users.ownerGroup), 0);
  for (const fs::path& p : {dir / "muu", theirs, theirs / "salasana"})
    ASSERT_EQ(lchown(p.c_str(), users.otherUid, static_cast<gid_t>(-1)), 0);
  const std::vector<std::string> env = Env();
  for (const fs::path& target : {mine, theirs}) {
    fs::remove(link);
    fs::create_symlink(target, link);
    EXPECT_EQ(StartWithoutTerminal(env, users.ownerUid, users.ownerGroup), 2) << target;
  }

  const pid_t turner = fork();
  ASSERT_GE(turner, 0);
  if (turner == 0) {
    const std::string next = (config / "uusi").string();
    for (bool theirsNext = true;; theirsNext = !theirsNext) {
      unlink(next.c_str());
      if (symlink((theirsNext ? theirs : mine).c_str(), next.c_str()) != 0 ||
          rename(next.c_str(), link.c_str()) != 0)
        _exit(1);
    }
  }
  int taken = 0, other = 0;
  for (int i = 0; i < 3000; i++) {
    const int code = StartWithoutTerminal(env, users.ownerUid, users.ownerGroup);
    if (code == 1) taken++;
    else if (code != 2) other++;
  }
  kill(turner, SIGKILL);
  int status = 0;
  waitpid(turner, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the link was turned all along";
  EXPECT_EQ(taken, 0) << "starts that took the other user's setting";
  EXPECT_EQ(other, 0) << "starts that ended otherwise";
}

}  // namespace
