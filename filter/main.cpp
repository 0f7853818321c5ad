/*
 * Records the command line, then hands over to Lasu, which never returns.
 */
#include "filter/lasu.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  SetProgramStart(argc, argv);
  Lasu();
}
