/*
 * Hands the standard environment to run, whose result becomes the exit status.
 */
#include "run.h"

int main() {
  return hwtables::run(recordio::standard_environment());
}
