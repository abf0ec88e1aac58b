// Vapour-liquid equilibrium of the free energy itself: the equation's own critical point, its
// saturated states, its spinodals, the root of p(v) = P on a chosen branch, a fitted saturation
// curve that costs almost nothing to evaluate, and the classification of a state (t, v) by the
// branch of its isotherm.
//
// Why this exists next to the saturation-line correlation of the starting estimates: that
// correlation is an independent curve. It lies above the pressure at which the free energy's two
// phases have equal Gibbs energy by 32 % at the triple point, 24 % at 25 deg C, 10.6 % at
// 100 deg C, 1 % at 300 deg C and 0.02 % near the critical point. A check that a solved state
// is the stable one has to use the free energy's own saturation.
//
// Shape of an isotherm of this free energy (density rho = 1/(1000 v) in g/cm3), which every
// routine below relies on and the tests pin down:
//   - vapour branch: from rho -> 0 up to the vapour spinodal, dP/dv < 0;
//   - two-phase dome between the spinodals: dP/dv > 0 (unstable), but below 282.23 deg C the
//     fit leaves a second, mechanically stable piece inside the dome (0.19 to 0.58 g/cm3 at
//     25 deg C, with pressures from -0.19 to +0.92 GPa): an artefact branch on which p(v) = P
//     has extra roots at the pressures of the saturation line;
//   - compressed-liquid branch: from the liquid spinodal up to a spurious pressure maximum
//     (2.29 g/cm3 at the triple point, 1.22 at 300 deg C, 1.16 to 1.2 above the critical point),
//     beyond which the pressure falls as the density rises without turning up again. The liquid
//     branch contains 1.1 g/cm3 from -50 deg C to beyond 1200 deg C; between -40 and -45 deg C
//     an extra turn appears above it (1.135 to 1.176 g/cm3 at -50 deg C);
//   - above the critical temperature the vapour and liquid branches join into one supercritical
//     branch, still closed by the spurious maximum. From 1177.27 deg C on the equation grows a
//     second unstable loop near 0.5 g/cm3 (a spurious second critical point).
#pragma once

#include <hwprops/export.h>

#include <hwprops/free_energy.h>

namespace hwprops {

// The triple-point temperature, deg C: the lower end of the saturation line.
inline constexpr double kTriplePointTemperature = 3.82;

struct CriticalPoint {
  double t;  // deg C
  double v;  // m3/kg
  double p;  // Pa
};

// The critical point of the free energy: dP/dv = 0 and d2P/dv2 = 0 on the isotherm. Computed at
// the first call (thread-safe), then returned from memory.
// Example: t = 370.7452340 deg C, v = 0.0027932862 m3/kg, p = 21.661372 MPa.
HWPROPS_API CriticalPoint equation_critical_point();

enum class SaturationStatus {
  ok,
  below_triple_point,
  above_critical,
  no_convergence,
  invalid_input
};

// Two coexisting phases at one temperature. Only status and the given input are meaningful unless
// status is ok. Units: t deg C, p Pa, v m3/kg, h and u J/kg, s J/(kg K), dpdt Pa/K.
struct SaturatedStates {
  SaturationStatus status;
  double t, p;
  double v_liquid, v_vapour;
  double h_liquid, h_vapour;
  double s_liquid, s_vapour;
  double u_liquid, u_vapour;
  double dpdt;  // slope of the saturation line, (s_vapour - s_liquid)/(v_vapour - v_liquid)
};

// Saturated liquid and vapour at t (deg C), kTriplePointTemperature <= t <= critical t. The two
// phases have equal pressure and equal Gibbs energy g = Z + p v, each on its physical branch.
// Method: Chebyshev expansions of the equation's own saturation line in sqrt(t_c - t), generated
// from its phase equilibrium and stored with the library, give both volumes; the free energy at
// them gives the pressure (the vapour's), the energies and the entropies. Within 6.4e-13 of the
// equilibrium farther than 30 K from the critical temperature; nearer, where the equilibrium is
// itself defined only to the rounding of the free energy over a vanishing dP/dv (1e-11 at 1 K,
// 1e-5 at 1e-6 K), within a few times that, balancing both phases as well as any solve. The
// equilibrium was found by a scan of the isotherm for its spinodals and a Newton iteration on
// the Gibbs difference in ln P (about 30 us; the triple point is still that solve's state).
// Within 1e-6 K of the critical temperature, where the dome is below the resolution of the free
// energy's rounding, both phases are the critical volume and the pressure is on the line's
// tangent, p_c + (t - t_c)(dP/dT)_v. About twice the cost of at().
// Example: t = 100 -> p = 96261.18 Pa, v_liquid = 0.00094042169, v_vapour = 1.5850546 m3/kg.
HWPROPS_API SaturatedStates saturation_at_temperature(double t);

// The inverse: saturated states at pressure p (Pa), between the triple-point pressure (661.035 Pa)
// and the critical pressure. The temperature from an expansion of the line's t in ln p (within
// 1e-13 of the absolute temperature of the equilibrium's), the states at it as above with the
// given pressure. Example: p = 1.0e5 -> t = 101.048750 deg C.
HWPROPS_API SaturatedStates saturation_at_pressure(double p);

// The spinodals of the isotherm t < critical t: ends of the liquid and vapour branches, where
// dP/dv = 0. ok is false above the critical temperature and for an invalid t. Each volume is the
// last one on its branch's stable side.
struct Spinodals {
  bool ok;
  double v_liquid, p_liquid;  // liquid spinodal (the pressure minimum of the liquid branch)
  double v_vapour, p_vapour;  // vapour spinodal (the pressure maximum of the vapour branch)
};
HWPROPS_API Spinodals spinodals_at_temperature(double t);

enum class Branch { liquid, vapour, supercritical, unstable, artefact };

// Classification of the state (t, v) by the isotherm through it:
//   - unstable: dP/dv >= 0 inside the two-phase dome (at densities up to the liquid anchor);
//   - artefact: dP/dv >= 0 beyond the spurious pressure maximum of the compressed liquid (the
//     denser side of the liquid anchor), a mechanically stable state inside the dome that is not
//     on the liquid or vapour branch, or an undefined state (v <= 0, T <= 0 K, not finite);
//   - liquid: t below critical, dP/dv < 0, on the branch from the liquid spinodal up to the
//   spurious
//     maximum (metastable states beyond saturation included);
//   - vapour: t below critical, dP/dv < 0, between the vapour spinodal and zero density;
//   - supercritical: t at or above critical, dP/dv < 0, below the spurious maximum.
// Costs one free-energy evaluation (none with the overload that takes the caller's values at
// (t, v)) and two fitted spinodals; it scans the isotherm only below the triple point and for a
// stable state within 1e-5 of a fitted spinodal volume on the dome's side.
// Examples: (25, 0.0009) liquid; (100, 1.5) vapour; (300, 0.0018) unstable; (25, 0.003)
// artefact; (500, 0.02) supercritical.
HWPROPS_API Branch classify(double t, double v);
HWPROPS_API Branch classify(double t, double v, const FreeEnergy& z);

// The volume (m3/kg) of the state at t (deg C) and pressure p (Pa) on the branch asked for:
// liquid or vapour below the critical temperature, supercritical at or above it. NaN if that
// branch has no state at p (a vapour above its spinodal pressure, a liquid below its spinodal
// pressure, p <= 0 for a vapour or supercritical state, a branch that does not exist at t).
// Example: volume_on_branch(25, 1e5, Branch::liquid) = 0.00090538686 m3/kg.
HWPROPS_API double volume_on_branch(double t, double p, Branch branch);

}  // namespace hwprops
