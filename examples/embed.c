/* Embedding the property library from C: solve a state and read its properties. */
#include <hwprops/hwprops_c.h>

#include <stdio.h>

int main(void) {
  const double t_estimate = 240.0;
  const double v_estimate = 0.00105;
  hwprops_result r;
  const int status = hwprops_solve(HWPROPS_PRESSURE_TEMPERATURE, 25.0e6, 250.0,
                                   HWPROPS_PHASE_AUTOMATIC, &t_estimate, &v_estimate, &r);
  if (status != HWPROPS_OK) {
    printf("failed (%d): %s\n", status, r.message);
    return 1;
  }
  printf("v = %.6e m3/kg, h = %.6e J/kg, speed of sound = %.2f m/s\n", r.state.volume,
         r.state.enthalpy, r.state.speed_of_sound);
  return 0;
}
