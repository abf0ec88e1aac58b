// The API's records from the core's: a State from the free energy and relations at (t, v), the
// lever-rule mixture of two saturated states, and the records of a result that has no state.
#pragma once

#include <hwprops/api.h>
#include <hwprops/free_energy.h>

#include <cstdint>
#include <string>

namespace hwprops::api_detail {

// Every number NaN; unstable as given (true for a point where no state is defined).
State nan_state(bool unstable) noexcept;
Saturation no_saturation() noexcept;

// The properties at (t, v), flags false; the second with the free energy there already at hand.
State properties_at(double t, double v) noexcept;
State properties_at(double t, double v, const FreeEnergy& z) noexcept;

// The saturated states with their slopes along the line from the chosen equation's free energy
// at the two saturated volumes (whichever solve found them, the same (t, v) give the same
// slopes); unchanged unless status is ok.
Saturation with_slopes(const Saturation& sat, Equation equation) noexcept;

// The homogeneous mixture of the two saturated states with vapour fraction x: temperature and
// pressure of the line, volume, energies and entropy by the lever rule, and its derivatives
// from the slopes of sat (with_slopes).
State mixture(const Saturation& sat, double x) noexcept;

// The results of a single-phase state and of a mixture (its saturated states given slopes on the
// equation), with the flag of given values that another stable state shares.
Result state_result(const State& state, std::int32_t evaluations, bool multiple_states);
Result mixture_result(const Saturation& sat, double quality, std::int32_t evaluations,
                      bool multiple_states, Equation equation);

// x as printf's %.12g writes it, NUL-terminated.
void general_12(double x, char (&out)[32]) noexcept;

// A result without a state, its message naming the pair, the given values and the reason.
Result failure(Status status, const char* pair_name, double x1, double x2, const char* reason,
               std::int32_t evaluations);

}  // namespace hwprops::api_detail
