// The main of every benchmark program without a command line of its own.
#include "checked_run.h"

int main(int argc, char** argv) {
  return run_checked_benchmarks(argc, argv);
}
