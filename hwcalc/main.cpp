/*
 * Runs the calculator on the standard environment; run()'s status becomes the exit code.
 */
#include "run.h"

int main() {
  return hwcalc::run(recordio::standard_environment());
}
