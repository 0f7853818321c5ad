// KeepSecret's list, alone in a process: a buffer that finds no room in it
// is wiped at once and ends the program loudly, never left to outlive the
// program unwiped; WipeSecrets wipes every buffer noted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/secret.h"
#include "tests/fake/fake.h"

TEST(Secrets, AFullListEndsTheProgramWithTheSecretWiped) {
  ResetFake();
  static char buffers[64][8];
  int noted = 0, code = -1;
  EXPECT_FALSE(SecretsNoted());
  for (auto& b : buffers) {
    memcpy(b, "salasan", 8);
    code = RunToExit([&] { KeepSecret(b, sizeof b); });
    if (code != -1) break;
    noted++;
    KeepSecret(b, sizeof b);  // noted again: no second place taken
  }
  EXPECT_TRUE(SecretsNoted());
  ASSERT_EQ(code, kExitSecretsFull) << "after " << noted << " buffers";
  EXPECT_GE(noted, 12) << "room for what the programs and backends note";
  ASSERT_EQ(Fake.messages.size(), 1u);
  EXPECT_EQ(Fake.messages[0].first, 2) << "on standard error";
  EXPECT_NE(Fake.messages[0].second.find("t\x84ynn\x84"), std::string::npos);
  // The fake's EndProgram wiped the noted ones, and the refused one too.
  for (int i = 0; i <= noted; i++) EXPECT_EQ(std::string(buffers[i], 8), std::string(8, '\0')) << i;
}
