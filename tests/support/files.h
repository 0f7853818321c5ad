// Files, folders and child processes for the POSIX tests: a fresh folder
// removed with all it holds, whole files read and written, a child's end,
// and a report's CR LF lines.
#pragma once
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

// A fresh folder under the folder given, by default $TMPDIR (or /tmp),
// named after the test program and held by its real name, so that it
// compares equal to what the system reports as the current directory. It is
// removed with everything in it; a test that made it (or a folder in it)
// current is first moved out to /, since a current directory that no longer
// exists fails every relative name afterwards.
struct TempDir {
  std::string path;

  explicit TempDir(const char* under = nullptr) {
    const char* base = under != nullptr ? under : getenv("TMPDIR");
    const std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/" +
                                program_invocation_short_name + "-XXXXXX";
    std::vector<char> made(pattern.begin(), pattern.end());
    made.push_back(0);
    if (mkdtemp(made.data()) == nullptr) {
      ADD_FAILURE() << "no temporary folder from " << pattern << ": " << strerror(errno);
      return;
    }
    char real[PATH_MAX];
    path = realpath(made.data(), real) != nullptr ? real : made.data();
  }

  ~TempDir() {
    if (path.empty()) return;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) != nullptr) {
      const std::string here = cwd;
      if (here == path || here.compare(0, path.size() + 1, path + "/") == 0) {
        EXPECT_EQ(chdir("/"), 0);
      }
    }
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    EXPECT_FALSE(ec) << "removing " << path << ": " << ec.message();
  }

  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The whole file, or "" when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The child's exit code, or 1000 + the signal that ended it.
inline int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// The lines of a report, each without its CR LF; bytes after the last CR LF
// are not a line.
inline std::vector<std::string> Lines(const std::string& out) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t e; (e = out.find("\r\n", at)) != std::string::npos; at = e + 2)
    lines.push_back(out.substr(at, e - at));
  return lines;
}

// What follows the last CR LF: "" when every line is whole.
inline std::string AfterLastLine(const std::string& out) {
  const size_t e = out.rfind("\r\n");
  return e == std::string::npos ? out : out.substr(e + 2);
}
