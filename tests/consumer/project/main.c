/* The C interface through the installed library: the vapour reference state without estimates
 * of volume, and an unknown pair refused. */
#include <hwprops/hwprops_c.h>

#include <math.h>
#include <stdio.h>

int main(void) {
  hwprops_result r;
  const double t = 290.0;
  int status = hwprops_solve(HWPROPS_PRESSURE_TEMPERATURE, 4196985.38917, 300.0,
                             HWPROPS_PHASE_AUTOMATIC, &t, NULL, &r);
  int good = status == HWPROPS_OK && r.state.temperature == 300.0 &&
             fabs(r.state.volume - 0.05) < 1e-12;
  good = good && hwprops_solve(99, 1.0, 2.0, HWPROPS_PHASE_AUTOMATIC, NULL, NULL, &r) ==
                     HWPROPS_INVALID_INPUT;
  printf("c consumer: %s\n", good ? "ok" : r.message);
  return good ? 0 : 1;
}
