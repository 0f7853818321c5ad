// The fake setting backend: places, files and a hash scripted in, what was
// asked recorded out. Tests set FakeSetting after ResetFakeSetting()
// (ResetFakeConsole calls it too). The fake hash is "$fake$SALT$" and 16 hex
// digits; either case of hex is usable, and the usable form is lower case.
#pragma once
#include <string>
#include <vector>

#include "platform/setting.h"

struct FakePlace {
  SettingState state;  // what opening the place gives
  std::string text;    // the file, when it opens
  std::string where;   // the name it gives
};

struct FakeSettingState {
  std::vector<FakePlace> places;  // the search order
  int chunk;                      // bytes a read gives at most
  int readError;                  // what reading gives; 0 reads
  std::vector<int> asked;         // the places opened, in order
  int open;                       // places open now
  int hashes;                     // times SysHashPassword ran
  std::string replaced;           // what SysReplaceSetting was given
  int replaceError;               // what it gives
  bool tighten;                   // whether it tightened the folder
};

extern FakeSettingState FakeSetting;

void ResetFakeSetting();
// The usable line for the password with the salt.
std::string FakeHash(const std::string& password, const std::string& salt = "s4lt");
