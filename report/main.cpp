/*
 * Hands argv to the platform layer, then runs the report, which never returns.
 */
#include "platform/system.h"
#include "report/katsaus.h"

int main(int argc, char** argv) {
  SetProgramStart(argc, argv);
  Katsaus();
}
