// Many solves at once: the embedding interface over arrays, for callers that hold their given
// values in columns (NumPy arrays from Python, a simulation's cell arrays from C++).
//
// The outputs are columns too (structure of arrays): one span per property, each either empty
// (the property is not wanted and is not written) or as long as the inputs. Nothing in the output
// holds a string, so a batch allocates nothing per element beyond what one solve does (a failed
// solve formats its reason, which the batch drops: the status column says what failed).
//
// Each element is solved independently by the same call a single solve makes, so the numbers are
// those of solve(), at(), saturation_at_temperature() and saturation_at_pressure() to the last
// bit, whatever the number of threads. Large batches are split over worker threads that take
// blocks of elements in turn; threads = 0 means one per processor.
//
//   std::vector<double> p(n, 1.0e5), t = ..., h(n);
//   std::vector<hwprops::Status> status(n);
//   hwprops::StateColumns columns;
//   columns[hwprops::field_index("enthalpy")] = h;
//   hwprops::solve_many(hwprops::Pair::pressure_temperature, p, t,
//                       {.state = columns, .status = status});
#pragma once

#include <hwprops/api.h>
#include <hwprops/export.h>
#include <hwprops/reference.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace hwprops {

// The numeric properties of State by name, in declaration order, with their units: what a column
// of a batch holds. A property added to State is added here, and every caller of the table (the
// batch, the Python module, its command line) offers it.
struct StateField {
  const char* name;
  double State::*member;
  const char* unit;
};

inline constexpr std::array kStateFields{
    StateField{"temperature", &State::temperature, "deg C"},
    StateField{"pressure", &State::pressure, "Pa"},
    StateField{"volume", &State::volume, "m3/kg"},
    StateField{"density", &State::density, "kg/m3"},
    StateField{"helmholtz_energy", &State::helmholtz_energy, "J/kg"},
    StateField{"entropy", &State::entropy, "J/(kg K)"},
    StateField{"internal_energy", &State::internal_energy, "J/kg"},
    StateField{"enthalpy", &State::enthalpy, "J/kg"},
    StateField{"dv_dh_at_p", &State::dv_dh_at_p, "m3/J"},
    StateField{"dv_dp_at_h", &State::dv_dp_at_h, "m3/(kg Pa)"},
    StateField{"dp_dt_at_v", &State::dp_dt_at_v, "Pa/K"},
    StateField{"dp_dv_at_t", &State::dp_dv_at_t, "Pa kg/m3"},
    StateField{"dp_dv_at_s", &State::dp_dv_at_s, "Pa kg/m3"},
    StateField{"ds_dt_at_v", &State::ds_dt_at_v, "J/(kg K2)"},
    StateField{"ds_dp_at_t", &State::ds_dp_at_t, "m3/(kg K)"},
    StateField{"ds_dp_at_v", &State::ds_dp_at_v, "m3/(kg K)"},
    StateField{"ds_dv_at_p", &State::ds_dv_at_p, "Pa/K"},
    StateField{"dh_dt_at_p", &State::dh_dt_at_p, "J/(kg K)"},
    StateField{"dh_dv_at_t", &State::dh_dv_at_t, "Pa"},
    StateField{"dh_dp_at_v", &State::dh_dp_at_v, "m3/kg"},
    StateField{"joule_thomson", &State::joule_thomson, "K/Pa"},
    StateField{"speed_of_sound", &State::speed_of_sound, "m/s"},
    StateField{"cp", &State::cp, "J/(kg K)"},
    StateField{"cv", &State::cv, "J/(kg K)"},
    StateField{"isentropic_expansion", &State::isentropic_expansion, "1"},
    StateField{"du_dp_at_v", &State::du_dp_at_v, "m3/kg"},
};

inline constexpr std::size_t kStateFieldCount = kStateFields.size();

// The position of a property in kStateFields; kStateFieldCount for an unknown name.
constexpr std::size_t field_index(std::string_view name) noexcept {
  for (std::size_t k = 0; k < kStateFieldCount; ++k) {
    if (name == kStateFields[k].name) return k;
  }
  return kStateFieldCount;
}

// The numeric members of Saturation by name and unit, as kStateFields for State.
struct SaturationField {
  const char* name;
  double Saturation::*member;
  const char* unit;
};

inline constexpr std::array kSaturationFields{
    SaturationField{"t", &Saturation::t, "deg C"},
    SaturationField{"p", &Saturation::p, "Pa"},
    SaturationField{"v_liquid", &Saturation::v_liquid, "m3/kg"},
    SaturationField{"v_vapour", &Saturation::v_vapour, "m3/kg"},
    SaturationField{"h_liquid", &Saturation::h_liquid, "J/kg"},
    SaturationField{"h_vapour", &Saturation::h_vapour, "J/kg"},
    SaturationField{"s_liquid", &Saturation::s_liquid, "J/(kg K)"},
    SaturationField{"s_vapour", &Saturation::s_vapour, "J/(kg K)"},
    SaturationField{"u_liquid", &Saturation::u_liquid, "J/kg"},
    SaturationField{"u_vapour", &Saturation::u_vapour, "J/kg"},
    SaturationField{"dpdt", &Saturation::dpdt, "Pa/K"},
    SaturationField{"dtdp", &Saturation::dtdp, "K/Pa"},
    SaturationField{"dvdp_liquid", &Saturation::dvdp_liquid, "m3/(kg Pa)"},
    SaturationField{"dvdp_vapour", &Saturation::dvdp_vapour, "m3/(kg Pa)"},
    SaturationField{"dhdp_liquid", &Saturation::dhdp_liquid, "m3/kg"},
    SaturationField{"dhdp_vapour", &Saturation::dhdp_vapour, "m3/kg"},
    SaturationField{"dsdp_liquid", &Saturation::dsdp_liquid, "m3/(kg K)"},
    SaturationField{"dsdp_vapour", &Saturation::dsdp_vapour, "m3/(kg K)"},
    SaturationField{"dudp_liquid", &Saturation::dudp_liquid, "m3/kg"},
    SaturationField{"dudp_vapour", &Saturation::dudp_vapour, "m3/kg"},
};

inline constexpr std::size_t kSaturationFieldCount = kSaturationFields.size();

// One column per entry of kStateFields; an empty span is not written.
using StateColumns = std::array<std::span<double>, kStateFieldCount>;
using SaturationColumns = std::array<std::span<double>, kSaturationFieldCount>;

// Where solve_many writes. Every span is empty or as long as the inputs.
struct SolveColumns {
  StateColumns state{};
  std::span<Status> status{};
  std::span<double> quality{};              // two_phase: vapour fraction; NaN otherwise
  std::span<std::int32_t> evaluations{};    // free-energy evaluations of each solve
  std::span<std::uint8_t> metastable{};     // 1: a superheated liquid or subcooled vapour
  std::span<std::uint8_t> unstable{};       // 1: not a state of the fluid
  std::span<std::uint8_t> multiple_states{};  // 1: another stable state has the same values
  // two_phase: the two saturated states of the mixture (NaN otherwise), as solve() reports them.
  SaturationColumns saturation{};
};

// Where at_many writes: the state columns and the two flags.
struct StateOutColumns {
  StateColumns state{};
  std::span<std::uint8_t> metastable{};
  std::span<std::uint8_t> unstable{};
};

// Where saturation_many writes: the numeric members and the status of each element.
struct SaturationOutColumns {
  SaturationColumns values{};
  std::span<SaturationStatus> status{};
};

// Optional per-element starting estimates of solve_many: an empty span is no estimate for any
// element; otherwise it is as long as the inputs and a NaN element is no estimate for that one.
struct BatchEstimates {
  std::span<const double> temperature{};  // deg C
  std::span<const double> volume{};       // m3/kg
};

// solve(pair, x1[i], x2[i], phase, estimates[i]) for every i, into the columns of out.
// x1 and x2 have the same length; phase applies to every element. threads: 0 = one per processor.
// A span of the wrong length throws std::invalid_argument before any element is solved; each
// element's own failure is its status, never an exception.
HWPROPS_API void solve_many(Pair pair, std::span<const double> x1, std::span<const double> x2,
                            const SolveColumns& out, Phase phase = Phase::automatic,
                            const BatchEstimates& estimates = {}, int threads = 0);

// at(t[i], v[i]) for every i (deg C, m3/kg).
HWPROPS_API void at_many(std::span<const double> t, std::span<const double> v,
                         const StateOutColumns& out, int threads = 0);

// saturation_at_temperature(x[i]) (x in deg C) or, with by_pressure, saturation_at_pressure(x[i])
// (x in Pa) for every i.
HWPROPS_API void saturation_many(std::span<const double> x, bool by_pressure,
                                 const SaturationOutColumns& out, int threads = 0);

// The same on a chosen equation of state (by_equation.h); Equation::library is the functions
// above.
HWPROPS_API void solve_many(Equation equation, Pair pair, std::span<const double> x1,
                            std::span<const double> x2, const SolveColumns& out,
                            Phase phase = Phase::automatic, const BatchEstimates& estimates = {},
                            int threads = 0);
HWPROPS_API void at_many(Equation equation, std::span<const double> t, std::span<const double> v,
                         const StateOutColumns& out, int threads = 0);
HWPROPS_API void saturation_many(Equation equation, std::span<const double> x, bool by_pressure,
                                 const SaturationOutColumns& out, int threads = 0);

// The same with energies and entropies in a reference state (reference.h), given and returned;
// Reference{} is the functions above, bit for bit. An unusable reference makes every element
// invalid_input (solve_many), NaN (at_many) or status invalid_input (saturation_many).
HWPROPS_API void solve_many(Equation equation, Pair pair, std::span<const double> x1,
                            std::span<const double> x2, const SolveColumns& out, Phase phase,
                            const BatchEstimates& estimates, int threads,
                            const Reference& reference);
HWPROPS_API void at_many(Equation equation, std::span<const double> t, std::span<const double> v,
                         const StateOutColumns& out, int threads, const Reference& reference);
HWPROPS_API void saturation_many(Equation equation, std::span<const double> x, bool by_pressure,
                                 const SaturationOutColumns& out, int threads,
                                 const Reference& reference);

// The threads of a blocked batch and its stop flag. A caller that must be able to stop a long
// batch (an interactive interrupt) sets *cancel from another thread: no block starts after that,
// the blocks under way finish, and the call returns false.
struct BatchControl {
  int threads = 0;                            // 0: one per processor
  const std::atomic<bool>* cancel = nullptr;  // null: never stopped
};

// body(lo, hi) for consecutive blocks of at most a few hundred elements covering [0, n), on the
// batch's threads (the calling thread is one of them), each block exactly once: the building
// block of the calls above, for a caller that adds its own work per element (the Python module
// computes the transport properties of each block as it is solved). true when every block ran,
// false when control.cancel stopped the batch. An exception thrown by body is rethrown once every
// thread has stopped.
HWPROPS_API bool for_each_block(std::size_t n, const BatchControl& control,
                                const std::function<void(std::size_t, std::size_t)>& body);

// The number of worker threads a batch of n elements uses for a requested count (0: one per
// processor): never more than one per block of elements, at least one.
HWPROPS_API int batch_threads(std::size_t n, int requested) noexcept;

}  // namespace hwprops
