// The recovery starts of the checked solve.
#include "check/recovery_starts.h"

#include <hwprops/phase_equilibrium.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "check/two_phase.h"
#include "estimates/estimates.h"
#include "numbers.h"
#include "phase/saturation_curve.h"

namespace hwprops {
namespace {

// Heavy water is about 10 % denser than ordinary water; the liquid correlation of the estimates
// is one for ordinary water.
constexpr double kHeavyWaterDensityRatio = 1.1;

// Temperatures (deg C) tried in turn where a branch or a fixed volume needs a temperature start.
constexpr std::array<double, 11> kTemperatureLadder{25.0,  100.0, 200.0, 300.0, 350.0, 380.0,
                                                    400.0, 450.0, 500.0, 700.0, 1000.0};


Start root_start(double t, double P, Branch branch, PhaseDemand demand) {
  return {t, 0.0, demand, true, branch, P};
}

}  // namespace

double start_volume(const Start& start) {
  return start.root ? volume_on_branch(start.t, start.root_pressure, start.root_branch) : start.v;
}

bool usable(double t, double v) noexcept {
  return std::isfinite(t) && t + kNumbers.TZERO > kNumbers.ZERO && std::isfinite(v) && v > 0.0;
}

namespace {

double triple_point_pressure() {
  static const double p = saturation_at_temperature(kTriplePointTemperature).p;
  return p;
}

// The branches to solve on, each with the demand its state is checked against: the phase asked
// for first, then the stable phase of the given values.
struct BranchChoice {
  Branch branch;
  PhaseDemand demand;
};

void add_starts_pt(std::vector<Start>& starts, Branch branch, PhaseDemand demand, double P,
                   double t, double liquid_tcw) {
  const SaturationCurve& curve = SaturationCurve::instance();
  // The correlations first: the cheapest starts, and the ones an independent emulation of the
  // solver reproduces to the bit; then the free energy's own saturated volume and root.
  if (branch == Branch::liquid) {
    const double water = liquid_volume(P, t, liquid_tcw);
    starts.push_back({t, water / kHeavyWaterDensityRatio, demand});
    starts.push_back({t, curve.liquid_volume(t), demand});
    starts.push_back(root_start(t, P, Branch::liquid, demand));
  } else if (branch == Branch::vapour) {
    starts.push_back({t, vapour_volume(P, t), demand});
    starts.push_back({t, curve.vapour_volume(t), demand});
    starts.push_back(root_start(t, P, Branch::vapour, demand));
  } else {
    starts.push_back(root_start(t, P, Branch::supercritical, demand));
    starts.push_back({t, vapour_volume(P, t), demand});
  }
}

// Starts for a pair with a pressure and a second property: temperatures on the side of the
// saturation temperature t_sat (NaN above the critical pressure) that the branch lies on, each
// with the volume of the branch's root at P.
void add_starts_pressure_pair(std::vector<Start>& starts, Branch branch, PhaseDemand demand,
                              double P, double t_estimate, const SaturatedStates* sat,
                              double t_critical) {
  if (sat != nullptr) {
    const double v_sat = branch == Branch::liquid ? sat->v_liquid : sat->v_vapour;
    starts.push_back({sat->t, v_sat, demand});
  }
  const auto add_at = [&](double t) {
    if (!std::isfinite(t) || t < kTriplePointTemperature) return;
    if (sat != nullptr && branch == Branch::liquid && !(t < sat->t)) return;
    if (sat != nullptr && branch == Branch::vapour && !(t > sat->t)) return;
    // At and above the critical temperature only the supercritical branch exists; below it the
    // supercritical choice (a pressure above the critical one) is the compressed liquid.
    Branch on = branch;
    if (!(t < t_critical)) {
      on = Branch::supercritical;
    } else if (branch == Branch::supercritical) {
      on = Branch::liquid;
    }
    starts.push_back(root_start(t, P, on, demand));
  };
  add_at(t_estimate);
  if (sat != nullptr) {
    add_at(sat->t - 10.0);
    add_at(sat->t + 10.0);
    add_at(sat->t + 50.0);
  }
  for (double t : kTemperatureLadder) add_at(t);
}

}  // namespace

std::vector<Start> recovery_starts(const PairDescriptor& row, const NewtonVariables& given,
                                   PhaseDemand demand, double liquid_tcw) {
  std::vector<Start> starts;
  const double t_estimate = given.VO1;
  if (row.fixes_volume) {
    if (std::isfinite(t_estimate) && t_estimate >= 0.0) {
      starts.push_back({t_estimate, given.VI2, PhaseDemand::stable});
    }
    for (double t : kTemperatureLadder) starts.push_back({t, given.VI2, PhaseDemand::stable});
    return starts;
  }

  const double P = given_pressure(row, given.VI1, given.VI2);
  const CriticalPoint cp = equation_critical_point();
  std::vector<BranchChoice> choices;
  if (demand == PhaseDemand::liquid) choices.push_back({Branch::liquid, demand});
  if (demand == PhaseDemand::vapour) choices.push_back({Branch::vapour, demand});

  if (row.second == Given::temperature) {
    const double t = given.VI2;
    const SaturationCurve& curve = SaturationCurve::instance();
    if (t >= cp.t) {
      choices = {{Branch::supercritical, PhaseDemand::stable}};
    } else if (t >= curve.t_min()) {
      const bool liquid = P >= curve.pressure(t);
      choices.push_back({liquid ? Branch::liquid : Branch::vapour, PhaseDemand::stable});
    } else {
      choices.push_back({Branch::liquid, PhaseDemand::stable});
      choices.push_back({Branch::vapour, PhaseDemand::stable});
    }
    for (const BranchChoice& c : choices) {
      add_starts_pt(starts, c.branch, c.demand, P, t, liquid_tcw);
    }
    return starts;
  }

  std::optional<SaturatedStates> sat;
  if (P > triple_point_pressure() && P < cp.p) {
    const SaturatedStates at_p = saturation_at_pressure(P);
    if (at_p.status == SaturationStatus::ok) sat = at_p;
  }
  if (sat) {
    const Given q = placing_quantity(row);
    const double x = placing_value(row, given.VI1, given.VI2);
    if (x <= saturated_value(q, *sat, true)) {
      choices.push_back({Branch::liquid, PhaseDemand::stable});
    } else if (x >= saturated_value(q, *sat, false)) {
      choices.push_back({Branch::vapour, PhaseDemand::stable});
    }
  } else if (P >= cp.p) {
    choices.push_back({Branch::supercritical, PhaseDemand::stable});
  } else {
    choices.push_back({Branch::vapour, PhaseDemand::stable});
    choices.push_back({Branch::liquid, PhaseDemand::stable});
  }
  for (const BranchChoice& c : choices) {
    const SaturatedStates* at = sat ? &*sat : nullptr;
    if (c.branch == Branch::supercritical) at = nullptr;
    add_starts_pressure_pair(starts, c.branch, c.demand, P, t_estimate, at, cp.t);
  }
  return starts;
}

}  // namespace hwprops
