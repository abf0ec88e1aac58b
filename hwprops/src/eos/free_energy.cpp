// The Helmholtz free energy of heavy water: psi(T, rho) = psi0(T) + R*T*(ln rho + rho*Q(rho, tau)),
// evaluated with its first and second derivatives and turned into (T, v) and SI units.
//
// This is the evaluation every solve runs. It returns, bit for bit, what the arrangement as
// written returns (free_energy_as_written.cpp, the reference it is tested against): every output
// is the result of the same operations on the same operands in the same order, with only the work
// that cannot change a bit taken away or done side by side:
//   - every std::pow(x, n) is exact_power's, which returns std::pow's result at a fraction of the
//     cost, and each distinct power is formed once (T^2 and rho^2 enter three times each, the
//     powers of 1/tau two or three times). Where the processor has a fused multiply-add, the
//     evaluation takes the nearest double for each power at once and asks std::pow afterwards
//     about the few near a rounding midpoint; in the rare case that std::pow rounds one of them
//     the other way, the evaluation is done again with std::pow's powers throughout, so the
//     result is always the one built on std::pow's. Elsewhere std::pow is asked on the spot;
//   - the fifteen powers of the temperature alone, once std::pow's (confirmed, or formed by the
//     redo), are kept for the thread's last few temperatures and taken from there at the next
//     evaluation at the same temperature (temperature_powers.h): an isotherm forms them once, and
//     a temperature where std::pow rounds one of them the other way (exactly 300 C) is redone
//     once, not at every call;
//   - the density polynomial skips what adds an exact zero: rows 5 to 8 of columns 3 to 7, whose
//     coefficients are zero (except where such a column shares a vector with column 1 or 2, which
//     take all eight rows), the first derivative of row 1 and the second of rows 1 and 2, whose
//     factors (i - 1) and (i - 2) are zero; adding a zero to a sum that is not a negative zero
//     changes no bit, and none of these sums starts as one;
//   - columns 2 to 7 form the same running power drho^(i-1) from the same drho, so it is formed
//     once for all six;
//   - the seven columns are evaluated two or four at a time, each in its own lane of a vector: a
//     lane of a vector operation is the scalar IEEE operation on that lane's operands, so each
//     column's sums are those of the written loop, only formed beside other columns'; the six
//     sums over the columns are then added column by column in column order, as written.
// The exact products behind the powers use a fused multiply-add where the processor has one
// (decided when the library runs) and Dekker's splitting elsewhere; both give the same bits. The
// columns go four to a vector where the processor fuses (it has the wide vectors too), else two.
// Where the density is so large that the running power of the polynomial overflows (the written
// arrangement then answers NaN through 0 * infinity), or tau is exactly 1.553 or 2.53 (where
// columns are taken by their limits), the written arrangement itself is called.
// One named intermediate per line; no contraction, no fast-math (the build's flags).
#include <hwprops/free_energy.h>
#include "numbers.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>

#include "eos/exact_power.h"
#include "eos/free_energy_paths.h"
#include "eos/free_energy_coefficients.h"
#include "eos/temperature_powers.h"

#include "eos/free_energy_formulae.h"

namespace hwprops {
namespace {

using namespace free_energy_constants;
using namespace free_energy_detail;

// The evaluation on std::pow's powers, for the rare state where the nearest double was not it.
// `keep`, if given, receives the temperature's powers.
[[gnu::noinline]] FreeEnergy settled_evaluation(double T, double rho, double tau,
                                                temperature_powers::Record::Slot* keep =
                                                    nullptr) noexcept {
  exact_power::Settled<> source;
  const temperature_powers::Powers tp = formed_powers(T, tau, source);
  if (keep) *keep = {T, tp};
  return evaluate(T, rho, tau, tp, source);
}

// Each thread's temperature powers for the temperatures it was asked about again and again (see
// temperature_powers.h); constant-initialised, so reaching it needs no guard.
thread_local temperature_powers::Record thread_temperatures;

// Exact products by one fused multiply-add where the processor has it. On x86-64 that is decided
// when the library runs (the build targets every x86-64, most of which have one), and the
// evaluation that uses them is compiled for such processors; where the compiler knows a fast
// fused multiply-add is always there, it is used throughout.
#if !defined(FP_FAST_FMA) && defined(__x86_64__) && defined(__GNUC__)
#define HWPROPS_FUSED_AT_RUN_TIME 1
#define HWPROPS_FUSED_TARGET [[gnu::target("fma")]]
bool processor_fuses() noexcept {
  // Detection first: the answer is kept for the process, and a first evaluation may come from a
  // static constructor that runs before the run-time library has looked at the processor.
  static const bool fuses = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") && __builtin_cpu_supports("fma");
  }();
  return fuses;
}
#else
#define HWPROPS_FUSED_TARGET
#if defined(FP_FAST_FMA)
constexpr bool kAlwaysFused = true;
#else
constexpr bool kAlwaysFused = false;
#endif
#endif

// The evaluation on the temperature's kept powers, or on the nearest doubles from fused exact
// products; `confirmed` tells whether the nearest doubles were std::pow's, and the temperature's
// powers are then kept in `slot`. Two copies of the evaluation, so that neither takes its
// temperature powers through memory when they were just formed in registers.
HWPROPS_FUSED_TARGET FreeEnergy fused_evaluation(double T, double rho, double tau,
                                                 temperature_powers::Record::Slot& slot,
                                                 bool& confirmed) noexcept {
  exact_power::Speculative<true> source;
  if (slot.T == T) {
    const FreeEnergy f = evaluate(T, rho, tau, slot.powers, source);
    confirmed = !source.any_noted() || source.confirmed();
    return f;
  }
  const temperature_powers::Powers tp = formed_powers(T, tau, source);
  const FreeEnergy f = evaluate(T, rho, tau, tp, source);
  confirmed = !source.any_noted() || source.confirmed();
  if (confirmed) slot = {T, tp};
  return f;
}

// The whole evaluation with the powers formed one given way.
FreeEnergy evaluate_by(free_energy_paths::Path path, double t, double v) noexcept {
  // Reduced variables, with the written domain test: the same states are undefined.
  const std::optional<ReducedState> state = reduced_state(t, v);
  if (!state) return kUndefined;
  const double T = state->T;
  const double rho = state->rho;
  const double tau = state->tau;
  if (!(std::fabs(rho - kRhoA[0]) < kLargestDensityDifference) || tau == kTauA[0] ||
      tau == kTauA[1]) {
    return free_energy_as_written(t, v);
  }
  // Without a fused multiply-add the nearest doubles cost more to check afterwards than std::pow
  // costs on the spot (Dekker's products are dearer, and there are no wide vectors): there, and
  // where the arithmetic is not plain double, the powers are std::pow's from the start.
  if (path == free_energy_paths::Path::kSettled || !exact_power::kPlainDouble) {
    return settled_evaluation(T, rho, tau);
  }
  temperature_powers::Record::Slot& slot = thread_temperatures.slot(T);
  bool confirmed = false;
  const FreeEnergy f = fused_evaluation(T, rho, tau, slot, confirmed);
  return confirmed ? f : settled_evaluation(T, rho, tau, &slot);
}

}  // namespace

bool free_energy_paths::fused_available() noexcept {
#ifdef HWPROPS_FUSED_AT_RUN_TIME
  return processor_fuses();
#else
  return kAlwaysFused;
#endif
}

void free_energy_paths::forget_temperatures() noexcept { thread_temperatures.forget(); }

FreeEnergy free_energy_paths::free_energy_by(Path path, double t, double v) noexcept {
  return evaluate_by(fused_available() ? path : Path::kSettled, t, v);
}

FreeEnergy free_energy(double t, double v) noexcept {
  return evaluate_by(free_energy_paths::fused_available() ? free_energy_paths::Path::kFused
                                                           : free_energy_paths::Path::kSettled,
                     t, v);
}

}  // namespace hwprops
