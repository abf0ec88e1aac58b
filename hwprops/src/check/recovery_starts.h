// The recovery starts of the checked solve: where to start again when the first solve of a pair
// was rejected or gave up, on the branch the phase demand and the given values call for.
#pragma once

#include <hwprops/phase_equilibrium.h>

#include <vector>

#include "check/root_check.h"
#include "solver/newton_core.h"
#include "solver/pairs.h"

namespace hwprops {

struct Start {
  double t;  // deg C
  double v;  // m3/kg; ignored by the pairs that fix the volume
  PhaseDemand demand;
  // A start on the free energy's own root of p(v) = root_pressure on root_branch at t: its volume
  // is found only when the start is tried, since that search of the isotherm costs far more than
  // a solve and the first starts usually succeed.
  bool root = false;
  Branch root_branch = Branch::liquid;
  double root_pressure = 0.0;
};

// The start's volume: its own, or the root it names, searched for only now.
double start_volume(const Start& start);

// Whether a start lies where the free energy is defined.
bool usable(double t, double v) noexcept;

// The starts, in the order they are tried (see solve_pair_checked in checked_solve.h), for the
// given values and estimates in given, the phase demand and the liquid correlation's reducing
// temperature liquid_tcw (K).
std::vector<Start> recovery_starts(const PairDescriptor& row, const NewtonVariables& given,
                                   PhaseDemand demand, double liquid_tcw);

}  // namespace hwprops
