// The fitted saturation line of the free energy: the one cheap approximation of the equation's
// own saturation, shared by the root check, the checked solve's two-phase test and the API.
#pragma once

#include <hwprops/phase_equilibrium.h>

#include <cmath>

namespace hwprops {

// A density that lies on the compressed-liquid branch at every temperature from the triple point
// to beyond the critical point (g/cm3; v = 1/1100 m3/kg): the spinodal is below 1.0 g/cm3 and the
// spurious maximum above 1.16 g/cm3.
inline constexpr double kLiquidAnchorDensity = 1.1;

// The saturation line fitted once, at the first use (thread-safe; a few milliseconds), from
// kNodes exact saturated states at Chebyshev nodes in u = sqrt((t_c - t)/(t_c - t_triple)):
// Chebyshev series of ln p, ln v_liquid, ln v_vapour and of the ln volumes of both spinodals. In u
// the square-root behaviour of the volumes at the critical point is smooth, so one series covers
// the whole line. Relative deviation from the exact routines: below kPressureAccuracy for the
// pressure, below kVolumeAccuracy for the four volumes as far as kNearCritical below the critical
// temperature; closer to it the exact volumes themselves are uncertain (there dP/dv tends to 0) and
// the two agree to 1e-4, to 5e-4 within 1e-6 K (where the exact routine gives both phases the
// critical volume). Outside [t_min(), t_max()] every function returns NaN.
class SaturationCurve {
 public:
  static constexpr int kNodes = 64;
  static constexpr double kPressureAccuracy = 1e-10;
  static constexpr double kVolumeAccuracy = 1e-7;
  static constexpr double kNearCritical = 1e-3;  // K

  static const SaturationCurve& instance();

  double t_min() const noexcept { return t_min_; }
  double t_max() const noexcept { return t_max_; }
  double pressure(double t) const noexcept;
  double liquid_volume(double t) const noexcept;
  double vapour_volume(double t) const noexcept;
  // Both saturated volumes at t, the same bits as liquid_volume(t) and vapour_volume(t): the two
  // series summed side by side, in about the time of one (each sum is a chain of dependent
  // steps, and two chains overlap).
  void volumes(double t, double& v_liquid, double& v_vapour) const noexcept;
  double liquid_spinodal_volume(double t) const noexcept;
  double vapour_spinodal_volume(double t) const noexcept;

 private:
  SaturationCurve();
  enum Series { kLnP, kLnVl, kLnVv, kLnVls, kLnVvs, kSeries };
  double series(Series s, double t) const noexcept;
  void two_series(Series a, Series b, double t, double& sa, double& sb) const noexcept;
  double t_min_, t_max_;
  double coeff_[kSeries][kNodes];
};

// SaturationCurve::instance().pressure(t): Pa, NaN outside the saturation line.
double saturation_pressure_fast(double t) noexcept;

}  // namespace hwprops

namespace hwprops {

// The saturated states at t (deg C) of the free energy itself, as saturation_at_temperature gives
// them, but polished from the fitted curve's volumes in a few Newton steps: about a microsecond.
// Within 1 K of the critical temperature, outside the line, or where the polish does not settle,
// it is saturation_at_temperature(t).
SaturatedStates saturation_from_curve(double t);

// One Newton step of the two saturated volumes from (vl, vv), with zl, zv their free energies,
// toward F1 = p_l - p_v = 0 and F2 = 0, F2 a form of g_l - g_v: the plain difference or the
// quadrature across the dome, which share the Jacobian (dp/dv = -Z22, dg/dv = -v Z22). False
// where the step is not finite or would not leave 0 < vl < vv.
inline bool saturation_newton_step(double F1, double F2, double vl, double vv,
                                   const FreeEnergy& zl, const FreeEnergy& zv, double& dvl,
                                   double& dvv) noexcept {
  const double a = -zl.Z22, b = zv.Z22;            // dF1/dvl, dF1/dvv
  const double c = -vl * zl.Z22, d = vv * zv.Z22;  // dF2/dvl, dF2/dvv
  const double det = a * d - b * c;
  dvl = -(F1 * d - F2 * b) / det;
  dvv = -(a * F2 - c * F1) / det;
  return std::isfinite(dvl) && std::isfinite(dvv) && vl + dvl > 0.0 && vv + dvv > vl + dvl;
}

// The saturated states of the two phases at t with volumes vl, vv and their free energies: the
// pressure the vapour's, the energies, enthalpies and entropies of each, the line's slope.
SaturatedStates saturated_states(double t, double vl, double vv, const FreeEnergy& zl,
                                 const FreeEnergy& zv) noexcept;

}  // namespace hwprops
