/*
 * Guards memory and records the command line before Salpo takes over.
 */
#include "lock/salpo.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  GuardMemory();
  SetProgramStart(argc, argv);
  Salpo();
}
