// What a homogeneous two-phase model asks of the library: the mixture's derivatives, the slopes
// of the saturation line, and enthalpies in the reference state of the code it talks to.
#include <hwprops/hwprops.h>

#include <cmath>
#include <cstdio>

int main() {
  const hwprops::Equation eq = hwprops::Equation::iapws2017;
  // A mixture at 7 MPa and 30 % quality: its equilibrium sound speed, cv and (dv/dP)_h.
  const hwprops::Result mix = hwprops::solve(eq, hwprops::Pair::pressure_quality, 7.0e6, 0.3);
  std::printf("mixture: c = %.4f m/s, cv = %.4f J/(kg K), (dv/dP)_h = %.6e m3/(kg Pa)\n",
              mix.state.speed_of_sound, mix.state.cv, mix.state.dv_dp_at_h);
  // Along the line: how the saturated liquid's enthalpy moves with the pressure.
  const hwprops::SaturatedStates& sat = mix.saturation;
  std::printf("line: dT/dP = %.6e K/Pa, dh_liquid/dP = %.6e m3/kg\n", sat.dtdp, sat.dhdp_liquid);
  // The same state with h = s = 0 for the liquid at the normal boiling point.
  const hwprops::Result nbp =
      hwprops::solve(eq, hwprops::Pair::pressure_quality, 7.0e6, 0.3, hwprops::Phase::automatic,
                     {}, hwprops::Reference::normal_boiling_point());
  std::printf("h = %.3f J/kg (own zero), %.3f J/kg (normal boiling point)\n", mix.state.enthalpy,
              nbp.state.enthalpy);
  return mix.status == hwprops::Status::two_phase && std::isinf(mix.state.cp) &&
                 nbp.status == hwprops::Status::two_phase
             ? 0
             : 1;
}
