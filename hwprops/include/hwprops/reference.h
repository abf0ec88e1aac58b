// Reference states: the zero of energy and entropy that enthalpies, energies and entropies are
// read and given in.
//
// Each equation of state has its own zero (Reference::Kind::own, the default everywhere and the
// numbers of every function without a reference, bit for bit). Another reference adds a constant
// to the energies and one to the entropy: with the offsets a (J/kg) and b (J/(kg K)) of the
// reference on the equation,
//   u' = u + a,   h' = h + a,   s' = s + b,   A' = A + a - b T,   g' = g + a - b T
// (T in K), so that differences of u, h and s between states and every derivative are those of
// the equation's own zero. Given enthalpies, energies and entropies of a solve are read in the
// reference (h - a, u - a and s - b are solved for on the equation), and the results come back in
// it: a round trip through any pair gives back the given values.
//
//   const hwprops::Reference nbp = hwprops::Reference::normal_boiling_point();
//   hwprops::Result r = hwprops::solve(hwprops::Equation::library, hwprops::Pair::pressure_quality,
//                                      101325.0, 0.0, hwprops::Phase::automatic, {}, nbp);
//   // r.state.enthalpy = 0, r.state.entropy = 0 (to rounding)
#pragma once

#include <hwprops/export.h>

#include <hwprops/api.h>
#include <hwprops/equation.h>
#include <hwprops/phase_equilibrium.h>

#include <cstdint>
#include <limits>

namespace hwprops {

struct Reference {
  enum class Kind : std::int32_t {
    // The equation's own zero: the library's equation its own, the 2017 equation the release's.
    own = 0,
    // u = 0 and s = 0 for the saturated liquid at the triple point, the 2017 release's
    // convention, on the chosen equation's own saturation at its own triple point (the library's
    // equation at 3.82 deg C, the 2017 equation at 3.819 deg C).
    triple_point_liquid = 1,
    // h = 0 and s = 0 for the saturated liquid at 101.325 kPa.
    normal_boiling_point = 2,
    // h and s as given for the state at the given temperature and pressure (the stable
    // single-phase state there on the chosen equation).
    custom = 3,
  };
  Kind kind = Kind::own;
  // custom only: t deg C, p Pa, h J/kg, s J/(kg K).
  double t = std::numeric_limits<double>::quiet_NaN();
  double p = std::numeric_limits<double>::quiet_NaN();
  double h = std::numeric_limits<double>::quiet_NaN();
  double s = std::numeric_limits<double>::quiet_NaN();

  static constexpr Reference triple_point_liquid() noexcept {
    return Reference{Kind::triple_point_liquid};
  }
  static constexpr Reference normal_boiling_point() noexcept {
    return Reference{Kind::normal_boiling_point};
  }
  static constexpr Reference custom(double t, double p, double h, double s) noexcept {
    return Reference{Kind::custom, t, p, h, s};
  }
};

// What the reference adds on the equation: energy a (J/kg) and entropy b (J/(kg K)). ok is false,
// with both NaN, for an unknown kind or equation, a custom reference with a non-finite value, or
// one whose (t, p) has no single-phase state on the equation (on the saturation line, outside
// the equation's range). The fixed kinds are computed once per equation; a custom one once per
// thread for the last reference asked for.
struct ReferenceOffsets {
  bool ok;
  double energy;
  double entropy;
};
HWPROPS_API ReferenceOffsets reference_offsets(Equation equation, const Reference& reference);

// solve, at and the saturation functions of by_equation.h with energies and entropies in the
// reference, given and returned. Reference{} (Kind::own) is the function without it, bit for bit.
// An unusable reference: solve gives invalid_input with a message that says "reference", at every
// number NaN and unstable true, the saturation functions status invalid_input.
HWPROPS_API Result solve(Equation equation, Pair pair, double x1, double x2, Phase phase,
                         Estimates estimates, const Reference& reference);
HWPROPS_API State at(double t, double v, Equation equation, const Reference& reference);
HWPROPS_API SaturatedStates saturation_at_temperature(double t, Equation equation,
                                                      const Reference& reference);
HWPROPS_API SaturatedStates saturation_at_pressure(double p, Equation equation,
                                                   const Reference& reference);

}  // namespace hwprops
