// Embedding the property library: solve a state, read a mixture, handle a failure.
#include <hwprops/hwprops.h>

#include <cstdio>

int main() {
  // Heavy water at 25 MPa and 250 deg C, with estimates of temperature and volume.
  const hwprops::Result liquid = hwprops::solve(hwprops::Pair::pressure_temperature, 25.0e6,
                                                250.0, hwprops::Phase::automatic, {240.0, 0.00105});
  if (liquid.status == hwprops::Status::ok) {
    std::printf("v = %.6e m3/kg, h = %.6e J/kg, cp = %.6e J/(kg K)\n", liquid.state.volume,
                liquid.state.enthalpy, liquid.state.cp);
  }
  // An enthalpy between the saturated ones at 1 bar: a mixture with its quality.
  const hwprops::Result wet = hwprops::solve(hwprops::Pair::enthalpy_pressure, 1.5e6, 1.0e5);
  if (wet.status == hwprops::Status::two_phase) {
    std::printf("two-phase at %.4f deg C, quality %.4f\n", wet.state.temperature, wet.quality);
  }
  // A failure comes back as a status and a reason, never as printed text.
  const hwprops::Result bad = hwprops::solve(hwprops::Pair::pressure_volume, 1.0e6, -1.0);
  std::printf("%s\n", bad.message.c_str());
  return liquid.status == hwprops::Status::ok && wet.status == hwprops::Status::two_phase &&
                 bad.status == hwprops::Status::invalid_input
             ? 0
             : 1;
}
