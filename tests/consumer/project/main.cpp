// Solves the vapour reference state through the installed library: exit status 0 when the state
// is 300 deg C and 0.05 m3/kg.
#include <hwprops/hwprops.h>

#include <cmath>
#include <cstdio>

int main() {
  const hwprops::Result r = hwprops::solve(hwprops::Pair::pressure_temperature, 4196985.38917,
                                           300.0, hwprops::Phase::automatic, {290.0, 0.045});
  const bool good = r.status == hwprops::Status::ok && r.state.temperature == 300.0 &&
                    std::fabs(r.state.volume - 0.05) < 1e-12;
  std::printf("consumer: %s\n", good ? "ok" : r.message.c_str());
  return good ? 0 : 1;
}
