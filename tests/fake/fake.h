// The fake system: the platform's functions answered from test values, and
// the output caught in memory. Tests set Fake after ResetFake().
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/query.h"

struct FakeSystem {
  // What the queries answer.
  DateInfo date;
  ClockInfo clock;
  int32_t freeMemory;
  int64_t diskFree, diskSize;
  uint16_t version;
  uint16_t columns, rows;
  std::string programPath;
  std::vector<std::string> environment;  // entries, in order
  int envSteps;                          // entries the walks over them have taken
  bool envNamesIgnoreCase;               // names found whatever their case
  std::vector<std::string> args;         // the command line's arguments
  bool wholeTail = false;                // args[0] is the whole tail as typed, as DOS hands it

  // A drive-letter file system for the path functions: the current drive
  // (1 = A), each drive's current directory without drive and leading "\",
  // and the names that are files. Every name probed is noted.
  int currentDrive;
  std::map<int, std::string> driveDirs;
  std::set<std::string> files;
  std::vector<std::string> probed;

  // The standard handles.
  uint8_t kind[2];          // HandleKind of handle 0 and 1
  int openError;            // what asking a handle's kind gives
  std::string input;        // what handle 0 delivers
  size_t inputPos;
  int readError;
  size_t readFailAt;        // the input delivered before reads fail with readError
  std::string output;       // what handle 1 took
  std::vector<int> writes;  // the size of every write request
  int failRequest;          // the write request (from 0) that fails; -1 none
  int failTake;             // bytes that request still takes before failing
  int writeError;           // the error it gives

  std::vector<std::string> calls;  // the queries, in the order asked
  // The lines said for a person: the handle and the code page 437 text.
  std::vector<std::pair<int, std::string>> messages;
};

extern FakeSystem Fake;

// The path probe over Fake's drives and files.
struct PathProbe;
extern const PathProbe FakeProbe;

void ResetFake();

// The texts of the lines said for a person, joined by blanks: a line too
// long for the screen is said as several, broken at a blank. A line longer
// than 79 characters is marked "[a line of N]" after it.
std::string SaidJoined();

// EndProgram throws this in place of ending the test.
struct FakeExit {
  int code;
};

// Runs a routine that ends the program; returns the exit code.
template <typename F>
int RunToExit(F routine) {
  try {
    routine();
  } catch (const FakeExit& e) {
    return e.code;
  }
  return -1;
}
