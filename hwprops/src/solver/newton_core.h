// The Newton driver's core: one phase (start or step) of the reverse-communication iteration in
// temperature and specific volume, on an explicit solver state record, with the free energy, the
// starting-estimate step and the no-convergence report handed in as parameters.
//
// NEWTON is this core on the global SOLVST with ZEPFE1, ZEPES1 and the console report; tests drive
// it with a local record and fakes, so the evaluation count, the iteration limit, the volume floor
// and the strict tolerance test can be pinned exactly.
//
// The parameters:
//   evaluate(t, v) -> FreeEnergy          the six values at t (deg C), v (m3/kg)
//   estimate(s, VI1, VI2, L)              writes a starting volume into s.VNEW (it may also set
//                                         s.TOLD); L is the phase selector
//   report(const NoConvergenceReport&)    writes the no-convergence report
#pragma once

#include <hwprops/free_energy.h>
#include "common/constants.h"
#include "numbers.h"
#include "solver/solver_record.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace hwprops {

// A solve may evaluate the free energy this many times: the start evaluation and 999 more.
inline constexpr std::int32_t kEvaluationLimit = 1000;
// The count of a solve that gave up, returned in L and printed in the report.
inline constexpr std::int32_t kGivenUpCount = 1001;

// The caller's variables that one driver call reads and writes besides the solver state record;
// NEWTON's arguments 2 to 13 in their order.
struct NewtonVariables {
  double VI1 = 0.0;       // first given value: scale of the first relative residual
  double VI2 = 0.0;       // second given value: scale of the second relative residual
  double VO1 = 0.0;       // temperature result, deg C: written only on convergence
  double VO2 = 0.0;       // specific volume result, m3/kg: written only on convergence
  FreeEnergy z{};         // the six values of the last evaluation, at (TOLD, VOLD)
  std::int32_t L = 0;     // start call: the phase selector; afterwards evaluations + 1
  std::int32_t MORE = 0;  // 1: form the residuals at (TOLD, VOLD) and step again; 0: finished
};

// The items of the no-convergence report, in the order they are printed.
struct NoConvergenceReport {
  std::int32_t L;
  double VI1, VI2, VO1, VO2, TNEW, VNEW;
};

// The free-energy set of a solve that left the domain of the free energy: no value exists there.
inline constexpr FreeEnergy kNoFreeEnergy{
    kNaN, kNaN,
    kNaN, kNaN,
    kNaN, kNaN};

// The starting-estimate step of a pair that fixes the volume: it never runs, so a negative
// temperature estimate cannot replace the given volume.
inline constexpr auto kNoEstimateStep = [](SolverRecord&, double, double, std::int32_t) {};

// Relative residual in percent of the given value: |F * 100 / VI|. A given value of 0 has no
// size to scale by, so its residual is judged against 1 in that quantity's unit, |F * 100|; an
// exactly zero residual therefore always meets its tolerance (the pressure-temperature pair at
// 0 deg C, whose temperature residual is identically 0, or a given energy of 0, stay solvable).
// Example: relative_residual(-2.0, 4.0e6) -> 5.0e-5; relative_residual(3.0e-7, 0.0) -> 3.0e-5.
inline double relative_residual(double F, double VI) noexcept {
  if (VI != kNumbers.ZERO) {
    const double scaled = F * kNumbers.E2 / VI;
    return std::fabs(scaled);
  }
  const double unscaled = F * kNumbers.E2;
  return std::fabs(unscaled);
}

// Whether a point lies where the free energy is defined: finite, above 0 K, positive volume.
inline bool start_point_in_domain(double t, double v) noexcept {
  return std::isfinite(t) && t + kNumbers.TZERO > kNumbers.ZERO && std::isfinite(v) && v > kNumbers.ZERO;
}

namespace detail {

// The common tail of the start and step phases: evaluate at (TOLD, VOLD), count, ask for a step.
template <class Evaluate>
void evaluate_and_ask(const SolverRecord& s, NewtonVariables& n, Evaluate& evaluate) {
  n.z = evaluate(s.TOLD, s.VOLD);
  n.L = n.L + 1;
  n.MORE = 1;
}

// Giving up because the iterate left the domain of the free energy. The caller sees it as any
// other give-up (the report, L = 1001, MORE = 0, VO1 and VO2 as they were at the start call),
// while the six values are NaN so that nothing is mistaken for a state. TOLD and VOLD follow the
// point that was not evaluated, as after an ordinary give-up; the report's TNEW and VNEW show
// that point: the start point (after the estimate step) when the start is outside the domain,
// else the new step point after the volume floor, NaN or infinite as the step produced it.
template <class Report>
void give_up_outside_domain(SolverRecord& s, NewtonVariables& n, Report& report) {
  s.TOLD = s.TNEW;
  s.VOLD = s.VNEW;
  n.z = kNoFreeEnergy;
  n.L = kGivenUpCount;
  n.MORE = 0;
  report(NoConvergenceReport{n.L, n.VI1, n.VI2, n.VO1, n.VO2, s.TNEW, s.VNEW});
}

}  // namespace detail

// Start phase (MODE 1). Reads TNEW, VNEW (and, through the estimate step, PGIVEN); writes TOLD,
// VOLD, n.z, n.L = 2 and n.MORE = 1 after the one evaluation at the start point.
// The estimate step runs when TNEW < 0.0 or VNEW <= 0.0 (0.0 is a valid temperature estimate but
// not a valid volume). A start point outside the domain (after the estimate step) is not
// evaluated: the solve gives up at once.
// Example: TNEW = 300, VNEW = 0.05, any n.L -> one evaluation at (300, 0.05), n.L = 2, MORE = 1.
template <class Evaluate, class Estimate, class Report>
void newton_start(SolverRecord& s, NewtonVariables& n, Evaluate&& evaluate, Estimate&& estimate,
                  Report&& report) {
  if (s.TNEW < kNumbers.ZERO || s.VNEW <= kNumbers.ZERO) estimate(s, n.VI1, n.VI2, n.L);
  if (!start_point_in_domain(s.TNEW, s.VNEW)) {
    detail::give_up_outside_domain(s, n, report);
    return;
  }
  s.TOLD = s.TNEW;
  s.VOLD = s.VNEW;
  n.L = 1;
  detail::evaluate_and_ask(s, n, evaluate);
}

// Step phase (MODE 3). Takes the full Newton step from (TOLD, VOLD) with the residuals F1, F2 and
// the Jacobian that the solver stored, floors the volume at EM4, then judges the residuals of the
// point before the step: converged when TOL1 > r1 and TOL2 > r2 (strictly), and then the new point
// is the result (VO1, VO2) without a further evaluation. Otherwise it gives up with the report
// once L exceeds the evaluation limit, or evaluates at the new point.
// A singular or non-finite Jacobian, a non-finite step, or a new temperature that is not finite or
// at or below 0 K ends the solve as given up before the convergence test.
// Example: TOLD = 100, VOLD = 0.5, Jacobian rows (2, 1) and (1, 4), F1 = -0.375, F2 = 0.25,
// VI1 = VI2 = 1e6, TOL1 = TOL2 = 1e-4 -> converged, VO1 = 100.25, VO2 = 0.375, L unchanged.
template <class Evaluate, class Report>
void newton_step(SolverRecord& s, NewtonVariables& n, Evaluate&& evaluate, Report&& report) {
  n.MORE = 0;
  const double det = s.DF1DT * s.DF2DV - s.DF1DV * s.DF2DT;
  // IEEE quotients: a zero det gives infinities or NaN, which the domain test below catches.
  const double dT = -(s.F1 * s.DF2DV - s.F2 * s.DF1DV) / det;
  const double dV = -(s.F2 * s.DF1DT - s.F1 * s.DF2DT) / det;
  s.TNEW = s.TOLD + dT;
  s.VNEW = s.VOLD + dV;
  if (s.VNEW < kNumbers.EM4) s.VNEW = kNumbers.EM4;
  if (det == kNumbers.ZERO || !std::isfinite(det) || !std::isfinite(dT) || !std::isfinite(dV) ||
      !std::isfinite(s.TNEW) || s.TNEW + kNumbers.TZERO <= kNumbers.ZERO) {
    detail::give_up_outside_domain(s, n, report);
    return;
  }
  const double r1 = relative_residual(s.F1, n.VI1);
  const double r2 = relative_residual(s.F2, n.VI2);
  s.TOLD = s.TNEW;
  s.VOLD = s.VNEW;
  if (s.TOL1 > r1 && s.TOL2 > r2) {
    n.VO1 = s.TNEW;
    n.VO2 = s.VNEW;
    return;
  }
  if (n.L > kEvaluationLimit) {
    report(NoConvergenceReport{n.L, n.VI1, n.VI2, n.VO1, n.VO2, s.TNEW, s.VNEW});
    return;
  }
  detail::evaluate_and_ask(s, n, evaluate);
}

// One driver call by its MODE: 1 start, 3 step. Any other MODE moves nothing and only sets
// MORE = 0, so a stray call ends the caller's loop instead of stepping from a stale point.
template <class Evaluate, class Estimate, class Report>
void newton(std::int32_t mode, SolverRecord& s, NewtonVariables& n, Evaluate&& evaluate,
            Estimate&& estimate, Report&& report) {
  if (mode == 1) {
    newton_start(s, n, evaluate, estimate, report);
  } else if (mode == 3) {
    newton_step(s, n, evaluate, report);
  } else {
    n.MORE = 0;
  }
}

// Writes the no-convergence report on the console through the record writer: an empty record,
// then one record per line, each with ten leading columns (a blank carriage control and nine
// printed blanks), then an empty record. The count is I5, VI1 and VI2 are F14.4, VO1, VO2, TNEW
// and VNEW are F14.6. Example: {1001, 4196985.38917, ..., VNEW = 0.05} prints the lines
//   "         NO CONVERGENCE AFTER  1001 ITERATIONS"
//   "         VI1 =  4196985.3892"
//   ...
//   "         VNEW=       .050000"
void write_no_convergence(const NoConvergenceReport& report);

}  // namespace hwprops
