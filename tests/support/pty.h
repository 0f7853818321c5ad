// One program in a pseudo-terminal of its own, for the tests of the programs
// as a user meets them: everything it writes is kept, and every wait is
// bounded. Each test starts its program itself, with forkpty into pid and
// master, since what the child sets up before it runs differs.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

// A new pseudo-terminal, both ends, for a test that hands the slave end to
// a program as one of its handles; raw: no line discipline between them.
// False when none can be had.
inline bool OpenPty(int* master, int* slave, bool raw = false) {
  *master = posix_openpt(O_RDWR | O_NOCTTY);
  if (*master < 0 || grantpt(*master) != 0 || unlockpt(*master) != 0) return false;
  *slave = open(ptsname(*master), O_RDWR | O_NOCTTY);
  if (*slave < 0) return false;
  if (raw) {
    struct termios t;
    tcgetattr(*slave, &t);
    cfmakeraw(&t);
    tcsetattr(*slave, TCSANOW, &t);
  }
  return true;
}

struct PtyProgram {
  pid_t pid = -1;
  int master = -1, status = -1;  // status: from waitpid once it has ended
  std::string output;            // every byte the program wrote

  PtyProgram() = default;
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // A program still running at the end of its test is killed.
  virtual ~PtyProgram() {
    if (pid > 0 && status == -1) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
  }

  // Takes what the program wrote, waiting at most ms for the first of it.
  void Pump(int ms) {
    pollfd p = {master, POLLIN, 0};
    while (master >= 0 && poll(&p, 1, ms) > 0) {
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return;
      output.append(buf, static_cast<size_t>(n));
      Took(buf, static_cast<size_t>(n));
      ms = 0;
    }
  }

  bool WaitUntil(const std::function<bool()>& done, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Pump(20);
    }
    return true;
  }

  bool Shows(const std::string& text, int ms = 10000) {
    return WaitUntil([&] { return output.find(text) != std::string::npos; }, ms);
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Waits for the program's end and its last output; false when it has not
  // ended in time.
  bool Ended(int ms = 10000) {
    int s = 0;
    if (!WaitUntil([&] { return waitpid(pid, &s, WNOHANG) == pid; }, ms)) return false;
    status = s;
    Pump(50);
    return true;
  }
  int ExitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

 protected:
  // Each piece of output as it comes, for a test that reads it further.
  virtual void Took(const char* /*bytes*/, size_t /*n*/) {}
};
