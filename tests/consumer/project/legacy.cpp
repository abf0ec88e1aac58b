// The legacy routines through the installed legacy library: the pressure-temperature routine on
// the vapour reference state, from the reference estimates.
#include <hwprops/legacy.h>

#include <cmath>
#include <cstdio>

int main() {
  double vo1 = 290.0, vo2 = 0.045, z = 0, z1 = 0, z2 = 0, z11 = 0, z12 = 0, z22 = 0;
  std::int32_t l = 0;
  ZEPPT1(4196985.38917, 300.0, vo1, vo2, z, z1, z2, z11, z12, z22, l);
  const bool good = vo1 == 300.0 && std::fabs(vo2 - 0.05) < 1e-12 && SOLVST.IPAIR == 3;
  std::printf("legacy consumer: %s\n", good ? "ok" : "wrong state");
  return good ? 0 : 1;
}
