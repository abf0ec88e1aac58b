// Evaluates the free energy of heavy water at 25 deg C and 0.0009 m3/kg and prints the pressure.
#include <hwprops/hwprops.h>
#include <hwprops/legacy.h>

#include <cstdio>

int main() {
  double t = 25.0;
  double v = 0.0009;
  double z = 0, z1 = 0, z2 = 0, z11 = 0, z12 = 0, z22 = 0;
  ZEPFE1(t, v, z, z1, z2, z11, z12, z22);
  std::printf("P = %.6f MPa at %.2f deg C, %.6g m3/kg\n", -z2 / 1e6, t, v);
  // The pressure here is 13.05036007 MPa; anything else means a broken build.
  return (z2 < -13.0503e6 && z2 > -13.0504e6) ? 0 : 1;
}
