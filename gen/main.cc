/*
 * Hands the command line to run, which ends the process itself.
 */
#include "gen/driver.h"

int main(int argc, char** argv) {
  run(argc, argv);
}
