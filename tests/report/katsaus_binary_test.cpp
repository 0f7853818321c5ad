// The built katsaus run as a process: what lands in a file, and how it ends
// when its output fails or a break comes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TempDir {
  std::string path;
  TempDir() {
    char t[] = "/tmp/katsaus-test-XXXXXX";
    path = mkdtemp(t);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// Starts katsaus in dir with exactly the environment env, its standard output
// on outFd; the child first lowers its file size limit when fsize > 0.
pid_t Start(const std::string& dir, const std::vector<std::string>& env, int outFd,
            rlim_t fsize = 0) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (fsize > 0) {
      struct rlimit r = {fsize, fsize};
      setrlimit(RLIMIT_FSIZE, &r);
    }
    signal(SIGINT, SIG_DFL);
    dup2(outFd, 1);
    if (chdir(dir.c_str()) != 0) _exit(120);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(KATSAUS), nullptr};
    execve(KATSAUS, argv, envp.data());
    _exit(121);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& out) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t e; (e = out.find("\r\n", at)) != std::string::npos; at = e + 2)
    lines.push_back(out.substr(at, e - at));
  EXPECT_EQ(at, out.size()) << "every line ends in CR LF";
  return lines;
}

TEST(KatsausBinary, ReportInAFileMatchesTheSystem) {
  TempDir dir;
  const std::string file = dir.path + "/raportti.txt";
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Wait(Start(dir.path, {"A=1", "B=2"}, fd)), 0);
  close(fd);
  const std::string out = ReadFile(file);
  EXPECT_EQ(out.find('\x1a'), std::string::npos);
  const auto lines = Lines(out);
  ASSERT_EQ(lines.size(), 20u);
  char real[4096];
  ASSERT_NE(realpath(dir.path.c_str(), real), nullptr);
  EXPECT_EQ(lines[9], std::string("              Ty\x94hakemisto on ") + real);
  EXPECT_EQ(lines[10], "                     Polku on ");
  ASSERT_NE(realpath(KATSAUS, real), nullptr);
  EXPECT_EQ(lines[14], std::string("              T\x84m\x84 ohjelma on ") + real);
  EXPECT_EQ(lines[15], "           Ymp\x84rist\x94muuttujia        2 kpl");
  EXPECT_EQ(lines[16], "                 Muuttuja   1  A=1");
  EXPECT_EQ(lines[17], "                 Muuttuja   2  B=2");
  EXPECT_EQ(lines[19].size(), 48u);
}

TEST(KatsausBinary, FailedOutputEndsWithTheErrorNumber) {
  TempDir dir;
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  close(p[0]);  // the reader has gone
  EXPECT_EQ(Wait(Start(dir.path, {"A=1"}, p[1])), 109);
  close(p[1]);

  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_EQ(Wait(Start(dir.path, {"A=1"}, full)), 101);
  close(full);
}

TEST(KatsausBinary, FileSizeLimitIsAFullDiskAndNothingFollowsTheFailedRequest) {
  TempDir dir;
  const std::string file = dir.path + "/raportti.txt";
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  std::vector<std::string> env;
  for (int i = 0; i < 40; i++) env.push_back("MUUTTUJA" + std::to_string(i) + "=arvo");
  EXPECT_EQ(Wait(Start(dir.path, env, fd, 1000)), 101);
  close(fd);
  const std::string out = ReadFile(file);
  EXPECT_EQ(out.size(), 1000u) << "the failed request took what fitted, and nothing came after";
  EXPECT_EQ(out.find("Runtime error"), std::string::npos);
  EXPECT_EQ(out.substr(0, 30), "============================  ");
}

TEST(KatsausBinary, BreakWhileBlockedOnAFullPipeEndsWith255AndNothingMore) {
  TempDir dir;
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  std::vector<std::string> env;
  for (int i = 0; i < 600; i++) env.push_back("M" + std::to_string(i) + "=" + std::string(200, 'x'));
  const pid_t pid = Start(dir.path, env, p[1]);
  close(p[1]);
  // Wait until the pipe is full and the report sleeps in its write.
  for (int tries = 0; tries < 500; tries++) {
    usleep(10000);
    std::ifstream stat("/proc/" + std::to_string(pid) + "/wchan");
    std::string wchan;
    stat >> wchan;
    if (wchan.find("pipe") != std::string::npos) break;
  }
  kill(pid, SIGINT);
  EXPECT_EQ(Wait(pid), 255);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  close(p[0]);
  EXPECT_GE(got.size(), 4096u);
  EXPECT_EQ(got.size() % 128, 0u) << "only whole blocks reached the pipe";
  EXPECT_EQ(got.find("Runtime error"), std::string::npos);
}

}  // namespace
