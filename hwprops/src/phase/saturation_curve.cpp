// The saturation line of the free energy fitted once as Chebyshev series, and the classification
// of a state by the branch of its isotherm, which uses the fitted spinodals.
#include "phase/saturation_curve.h"

#include <hwprops/phase_equilibrium.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "common/constants.h"
#include "numbers.h"
#include "phase/phase_equilibrium_core.h"

namespace hwprops {
namespace {


// Relative distance from a fitted spinodal inside which the exact isotherm is consulted: a
// hundred times the largest deviation of the fitted spinodals from the exact ones.
constexpr double kSpinodalMargin = 1e-5;

double volume_of(double rho) noexcept {
  return kNumbers.ONE / (kNumbers.E3 * rho);
}
double density_of(double v) noexcept {
  return kNumbers.ONE / (kNumbers.E3 * v);
}

// Chebyshev variable of t: u = sqrt((t_c - t)/(t_c - t_triple)) in [0, 1], mapped to [-1, 1].
// The saturated volumes and the spinodals leave the critical point as the square root of
// t_c - t; in u they are smooth, and so is ln p.
double chebyshev_x(double t, double t_min, double t_max) noexcept {
  const double u = std::sqrt((t_max - t) / (t_max - t_min));
  return 2.0 * u - kNumbers.ONE;
}

// On the compressed-liquid side of the anchor density every stable state up to t is on the
// branch through the anchor, unless the isotherm turns up again between them: checked on a grid
// of the scan step, below the triple point only, where the isotherm may have such a turn (below
// about -42 deg C; at -50 deg C it is unstable from 1.135 to 1.176 g/cm3).
bool connected_to_anchor(double t, double rho) noexcept {
  constexpr double kStep = 0.0025;
  for (double r = kLiquidAnchorDensity; r < rho; r += kStep) {
    if (!(free_energy(t, volume_of(r)).Z22 > kNumbers.ZERO)) {
      return false;
    }
  }
  return true;
}

}  // namespace

SaturationCurve::SaturationCurve() {
  const CriticalPoint cp = equation_critical_point();
  t_min_ = kTriplePointTemperature;
  t_max_ = cp.t;
  double values[kSeries][kNodes];
  for (int k = 0; k < kNodes; ++k) {
    const double x = std::cos(std::numbers::pi * (k + 0.5) / kNodes);
    const double u = 0.5 * (x + kNumbers.ONE);
    const double t = t_max_ - u * u * (t_max_ - t_min_);
    const detail::Equilibrium q = detail::equilibrium(t, cp);
    const bool ok = q.states.status == SaturationStatus::ok && q.ends.ok;
    values[kLnP][k] = ok ? std::log(q.states.p) : kNaN;
    values[kLnVl][k] = ok ? std::log(q.states.v_liquid) : kNaN;
    values[kLnVv][k] = ok ? std::log(q.states.v_vapour) : kNaN;
    values[kLnVls][k] = ok ? std::log(volume_of(q.ends.rho_liquid)) : kNaN;
    values[kLnVvs][k] = ok ? std::log(volume_of(q.ends.rho_vapour)) : kNaN;
  }
  for (int s = 0; s < kSeries; ++s) {
    for (int j = 0; j < kNodes; ++j) {
      double sum = kNumbers.ZERO;
      for (int k = 0; k < kNodes; ++k) {
        sum += values[s][k] * std::cos(std::numbers::pi * j * (k + 0.5) / kNodes);
      }
      coeff_[s][j] = 2.0 * sum / kNodes;
    }
  }
}

const SaturationCurve& SaturationCurve::instance() {
  static const SaturationCurve curve;
  return curve;
}

// Clenshaw's recurrence for the sum of c_j T_j(x) with the first term halved.
double SaturationCurve::series(Series s, double t) const noexcept {
  if (!(t >= t_min_ && t <= t_max_)) {
    return kNaN;
  }
  const double x = chebyshev_x(t, t_min_, t_max_);
  const double* c = coeff_[s];
  double b1 = kNumbers.ZERO;
  double b2 = kNumbers.ZERO;
  for (int j = kNodes - 1; j >= 1; --j) {
    const double b0 = 2.0 * x * b1 - b2 + c[j];
    b2 = b1;
    b1 = b0;
  }
  return x * b1 - b2 + 0.5 * c[0];
}

// Two sums of series() at one t, step for step the same operations on each.
void SaturationCurve::two_series(Series a, Series b, double t, double& sa,
                                 double& sb) const noexcept {
  if (!(t >= t_min_ && t <= t_max_)) {
    sa = sb = kNaN;
    return;
  }
  const double x = chebyshev_x(t, t_min_, t_max_);
  const double* ca = coeff_[a];
  const double* cb = coeff_[b];
  double a1 = kNumbers.ZERO;
  double a2 = kNumbers.ZERO;
  double b1 = kNumbers.ZERO;
  double b2 = kNumbers.ZERO;
  for (int j = kNodes - 1; j >= 1; --j) {
    const double a0 = 2.0 * x * a1 - a2 + ca[j];
    const double b0 = 2.0 * x * b1 - b2 + cb[j];
    a2 = a1;
    a1 = a0;
    b2 = b1;
    b1 = b0;
  }
  sa = x * a1 - a2 + 0.5 * ca[0];
  sb = x * b1 - b2 + 0.5 * cb[0];
}

void SaturationCurve::volumes(double t, double& v_liquid, double& v_vapour) const noexcept {
  double ln_vl = kNaN;
  double ln_vv = kNaN;
  two_series(kLnVl, kLnVv, t, ln_vl, ln_vv);
  v_liquid = std::exp(ln_vl);
  v_vapour = std::exp(ln_vv);
}

double SaturationCurve::pressure(double t) const noexcept {
  return std::exp(series(kLnP, t));
}
double SaturationCurve::liquid_volume(double t) const noexcept {
  return std::exp(series(kLnVl, t));
}
double SaturationCurve::vapour_volume(double t) const noexcept {
  return std::exp(series(kLnVv, t));
}
double SaturationCurve::liquid_spinodal_volume(double t) const noexcept {
  return std::exp(series(kLnVls, t));
}
double SaturationCurve::vapour_spinodal_volume(double t) const noexcept {
  return std::exp(series(kLnVvs, t));
}

double saturation_pressure_fast(double t) noexcept {
  return SaturationCurve::instance().pressure(t);
}

Branch classify(double t, double v) {
  if (!std::isfinite(t) || !std::isfinite(v) || !(v > kNumbers.ZERO) ||
      !(t + kNumbers.TZERO > kNumbers.ZERO)) {
    return Branch::artefact;
  }
  return classify(t, v, free_energy(t, v));
}

Branch classify(double t, double v, const FreeEnergy& z) {
  if (!std::isfinite(t) || !std::isfinite(v) || !(v > kNumbers.ZERO) ||
      !(t + kNumbers.TZERO > kNumbers.ZERO) || !std::isfinite(z.Z22)) {
    return Branch::artefact;
  }
  const bool stable = z.Z22 > kNumbers.ZERO;
  const double rho = density_of(v);
  const CriticalPoint cp = equation_critical_point();
  const bool supercritical = t >= cp.t;

  // Denser than the anchor: the compressed-liquid branch up to the spurious maximum, beyond which
  // the pressure falls as the density rises, without turning up again (at and above the triple
  // point).
  if (rho > kLiquidAnchorDensity) {
    if (!stable || (t < kTriplePointTemperature && !connected_to_anchor(t, rho))) {
      return Branch::artefact;
    }
    return supercritical ? Branch::supercritical : Branch::liquid;
  }
  if (!stable) {
    return Branch::unstable;
  }
  if (supercritical) {
    return Branch::supercritical;
  }

  const SaturationCurve& curve = SaturationCurve::instance();
  if (t >= curve.t_min()) {
    const double v_ls = curve.liquid_spinodal_volume(t);
    const double v_vs = curve.vapour_spinodal_volume(t);
    if (v <= v_ls) {
      return Branch::liquid;
    }
    if (v >= v_vs) {
      return Branch::vapour;
    }
    // Stable between the spinodals and farther from both than the fit's error: on an artefact
    // branch, whose ends lie deep inside the dome (each spinodal is followed by an unstable
    // stretch of at least 1e-3 of its volume).
    if (v > v_ls * (kNumbers.ONE + kSpinodalMargin) &&
        v < v_vs * (kNumbers.ONE - kSpinodalMargin)) {
      return Branch::artefact;
    }
  }
  // Below the triple point, or within the fit's error of a spinodal: the exact ends of the
  // isotherm decide. Where the dome is too narrow to resolve, the critical density divides the
  // two sides.
  const detail::IsothermEnds e = detail::isotherm_ends(t, cp);
  // Compared as volumes, so that a spinodal volume handed out by this library classifies as the
  // end of its branch without a round trip through the density.
  if (std::isfinite(e.rho_liquid) && v <= volume_of(e.rho_liquid)) {
    return Branch::liquid;
  }
  if (std::isfinite(e.rho_vapour) && v >= volume_of(e.rho_vapour)) {
    return Branch::vapour;
  }
  if (!std::isfinite(e.rho_liquid) && !std::isfinite(e.rho_vapour) && t > cp.t - kNumbers.ONE) {
    return rho > density_of(cp.v) ? Branch::liquid : Branch::vapour;
  }
  return Branch::artefact;
}

}  // namespace hwprops
