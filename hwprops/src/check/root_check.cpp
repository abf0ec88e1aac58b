// The root check of a converged solve.
#include "check/root_check.h"

#include <hwprops/free_energy.h>
#include <hwprops/phase_equilibrium.h>

#include <cmath>

#include "numbers.h"
#include "phase/saturation_curve.h"

namespace hwprops {
namespace {

// Above this temperature the equation grows a second unstable loop (near 1150 deg C); the fast
// path stops well below it.
constexpr double kFastPathTopTemperature = 1000.0;

bool all_finite(const FreeEnergy& z) noexcept {
  return std::isfinite(z.Z) && std::isfinite(z.Z1) && std::isfinite(z.Z2) && std::isfinite(z.Z11) &&
         std::isfinite(z.Z12) && std::isfinite(z.Z22);
}

// Where the state lies against the saturated volumes at its temperature.
enum class Side { liquid, vapour, inside, unknown };

// A coarse table of the saturated volumes, for the test "clearly on one side" that every checked
// solve makes: a summed series of the fitted curve costs about as much as two free-energy
// evaluations, a table look-up almost nothing. Nodes are equally spaced in
// u = sqrt((t_c - t)/(t_c - t_triple)), where the volumes are smooth up to the critical point.
// The guard of each volume is four times the largest deviation of the interpolation from the
// curve at the midpoints of the intervals (where linear interpolation of a smooth curve is
// furthest off), measured when the table is built; inside the guard the fitted curve decides.
class SaturatedVolumeTable {
 public:
  static constexpr int kIntervals = 1024;

  static const SaturatedVolumeTable& instance() {
    static const SaturatedVolumeTable table;
    return table;
  }

  // Clearly liquid (v well below the saturated liquid volume), clearly vapour, or unknown (near
  // either saturated volume, inside the dome, or outside the saturation line's range).
  Side clear_side(double t, double v) const noexcept {
    if (!(t >= t_min_ && t <= t_max_)) return Side::unknown;
    const double span = t_max_ - t_min_;
    const double ratio = (t_max_ - t) / span;
    const double u = std::sqrt(ratio);
    const double at = u * kIntervals;
    int k = static_cast<int>(at);
    if (k >= kIntervals) k = kIntervals - 1;
    const double w = at - k;
    const double v_liquid = v_liquid_[k] + w * (v_liquid_[k + 1] - v_liquid_[k]);
    const double v_vapour = v_vapour_[k] + w * (v_vapour_[k + 1] - v_vapour_[k]);
    if (v < v_liquid * (1.0 - guard_liquid_)) return Side::liquid;
    if (v > v_vapour * (1.0 + guard_vapour_)) return Side::vapour;
    return Side::unknown;
  }

  double guard_liquid() const noexcept { return guard_liquid_; }
  double guard_vapour() const noexcept { return guard_vapour_; }

 private:
  SaturatedVolumeTable() {
    const SaturationCurve& curve = SaturationCurve::instance();
    t_min_ = curve.t_min();
    t_max_ = curve.t_max();
    for (int k = 0; k <= kIntervals; ++k) {
      const double u = static_cast<double>(k) / kIntervals;
      double t = t_max_ - u * u * (t_max_ - t_min_);
      if (k == kIntervals) t = t_min_;
      v_liquid_[k] = curve.liquid_volume(t);
      v_vapour_[k] = curve.vapour_volume(t);
    }
    double worst_liquid = 0.0;
    double worst_vapour = 0.0;
    for (int k = 0; k < kIntervals; ++k) {
      const double u = (k + 0.5) / kIntervals;
      const double t = t_max_ - u * u * (t_max_ - t_min_);
      const double v_liquid = 0.5 * (v_liquid_[k] + v_liquid_[k + 1]);
      const double v_vapour = 0.5 * (v_vapour_[k] + v_vapour_[k + 1]);
      worst_liquid = std::fmax(worst_liquid, std::fabs(v_liquid / curve.liquid_volume(t) - 1.0));
      worst_vapour = std::fmax(worst_vapour, std::fabs(v_vapour / curve.vapour_volume(t) - 1.0));
    }
    guard_liquid_ = 4.0 * worst_liquid + kSaturationVolumeMargin;
    guard_vapour_ = 4.0 * worst_vapour + kSaturationVolumeMargin;
  }
  double t_min_, t_max_;
  double guard_liquid_, guard_vapour_;
  double v_liquid_[kIntervals + 1];
  double v_vapour_[kIntervals + 1];
};

Side side_of_saturation(double t, double v) noexcept {
  const SaturationCurve& curve = SaturationCurve::instance();
  if (!(t >= curve.t_min() && t <= curve.t_max())) return Side::unknown;
  double v_liquid = 0.0;
  double v_vapour = 0.0;
  curve.volumes(t, v_liquid, v_vapour);
  if (!std::isfinite(v_liquid) || !std::isfinite(v_vapour)) return Side::unknown;
  const double liquid_edge = v_liquid * (1.0 + kSaturationVolumeMargin);
  const double vapour_edge = v_vapour * (1.0 - kSaturationVolumeMargin);
  if (v <= liquid_edge) return Side::liquid;
  if (v >= vapour_edge) return Side::vapour;
  return Side::inside;
}

RootCheck judge_branch(Branch branch, double t, double v, PhaseDemand demand) {
  if (branch == Branch::unstable) return {RootVerdict::unstable, branch};
  if (branch == Branch::artefact) return {RootVerdict::artefact, branch};
  if (branch == Branch::supercritical) return {RootVerdict::valid, branch};
  // The phase asked for may be metastable.
  if (demand == PhaseDemand::liquid && branch == Branch::liquid)
    return {RootVerdict::valid, branch};
  if (demand == PhaseDemand::vapour && branch == Branch::vapour)
    return {RootVerdict::valid, branch};
  // Below the triple point there is no saturation line of the free energy to be on the wrong
  // side of: a state on a physical branch is taken as it is.
  const Side side = side_of_saturation(t, v);
  bool stable = true;
  if (side == Side::inside) stable = false;
  if (side == Side::liquid && branch == Branch::vapour) stable = false;
  if (side == Side::vapour && branch == Branch::liquid) stable = false;
  if (stable) return {RootVerdict::valid, branch};
  const RootVerdict verdict =
      demand == PhaseDemand::stable ? RootVerdict::metastable : RootVerdict::wrong_branch;
  return {verdict, branch};
}

// Thermal stability of a state on a physical branch: cv = -T Z11 > 0. Far below the triple point
// the fitted terms turn cv negative, and there the pairs of a pressure with an energy or entropy
// meet their values a second time (1 MPa with the enthalpy of 5 deg C again near -78 deg C).
RootCheck thermally_stable(RootCheck check, double t, double v, const FreeEnergy* near) {
  if (check.verdict == RootVerdict::undefined || check.verdict == RootVerdict::unstable ||
      check.verdict == RootVerdict::artefact) {
    return check;
  }
  const double Z11 = near != nullptr ? near->Z11 : free_energy(t, v).Z11;
  if (!(Z11 < kNumbers.ZERO)) return {RootVerdict::unstable, Branch::unstable};
  return check;
}

RootCheck mechanical_check(double t, double v, const FreeEnergy* near, PhaseDemand demand) {
  if (!std::isfinite(t) || !(t + kNumbers.TZERO > kNumbers.ZERO) || !std::isfinite(v) ||
      !(v > kNumbers.ZERO)) {
    return {RootVerdict::undefined, Branch::artefact};
  }
  if (near != nullptr && !all_finite(*near)) return {RootVerdict::undefined, Branch::artefact};

  // Fast path: dP/dv < 0 (Z22 > 0) and clearly outside the dome. Liquid states denser than the
  // saturated liquid and vapour states lighter than the saturated vapour lie outside both
  // spinodals, where a stable dP/dv means the physical branch; the dense piece beyond the
  // spurious maximum has Z22 < 0 and takes the exact path.
  if (near != nullptr && near->Z22 > kNumbers.ZERO && t <= kFastPathTopTemperature) {
    const CriticalPoint cp = equation_critical_point();
    if (t >= cp.t) return {RootVerdict::valid, Branch::supercritical};
    Side side = SaturatedVolumeTable::instance().clear_side(t, v);
    if (side == Side::unknown) side = side_of_saturation(t, v);
    // The stable phase is valid whatever phase was asked for.
    if (side == Side::liquid) return {RootVerdict::valid, Branch::liquid};
    if (side == Side::vapour) return {RootVerdict::valid, Branch::vapour};
  }
  return judge_branch(classify(t, v), t, v, demand);
}

}  // namespace

RootCheck check_root(double t, double v, const FreeEnergy* near, PhaseDemand demand) {
  const RootCheck check = thermally_stable(mechanical_check(t, v, near, demand), t, v, near);
  // A stretched liquid (pressure at or below zero) is at best metastable: below the triple point
  // there is no saturation to compare it with, so the sign of the pressure decides. Only the
  // forced liquid accepts it.
  if (check.verdict == RootVerdict::valid && demand != PhaseDemand::liquid) {
    const double Z2 = near != nullptr ? near->Z2 : free_energy(t, v).Z2;
    if (!(-Z2 > kNumbers.ZERO)) {
      const RootVerdict verdict =
          demand == PhaseDemand::stable ? RootVerdict::metastable : RootVerdict::wrong_branch;
      return {verdict, check.branch};
    }
  }
  return check;
}

}  // namespace hwprops
