#include "lock/salpo.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  SetProgramStart(argc, argv);
  Salpo();
}
