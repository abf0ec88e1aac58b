// Evaluates the free energy of heavy water at 25 deg C and 0.0009 m3/kg and prints the pressure:
// a user's program that includes only the umbrella header and links only the core library.
#include <hwprops/hwprops.h>

#include <cstdio>

int main() {
  const double t = 25.0;
  const double v = 0.0009;
  const hwprops::FreeEnergy z = hwprops::free_energy(t, v);
  std::printf("P = %.6f MPa at %.2f deg C, %.6g m3/kg (hwprops %s)\n", -z.Z2 / 1e6, t, v,
              HWPROPS_VERSION_STRING);
  // The pressure here is 13.05036007 MPa; anything else means a broken build.
  return (z.Z2 < -13.0503e6 && z.Z2 > -13.0504e6) ? 0 : 1;
}
