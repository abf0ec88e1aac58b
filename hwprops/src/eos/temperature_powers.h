// The powers of the free energy that depend on the temperature alone, and a small per-thread
// record of them for the temperatures that are asked for again and again.
//
// Of the seventeen distinct powers of one evaluation, fifteen are powers of T, of tau = 1000/T,
// of tau - 2.53, of tau - 1.553 or of dtau/dT: they are the same at every volume of an isotherm.
// The fast evaluation takes the nearest double of each power and asks std::pow afterwards about
// those near a rounding midpoint; std::pow is not correctly rounded there, and where it rounds one
// the other way the whole evaluation is done again on std::pow's powers. At a temperature where
// that happens, it happens at every call: at exactly 300 C, (tau - 2.53)^2 lies 0.499 ulp from
// the nearest double and std::pow returns the one beyond the midpoint, so every evaluation there
// cost two. Round temperatures are the ones users ask for (an isotherm in a table, a
// pressure-temperature solve, whose Newton steps move only the volume).
//
// So each thread keeps std::pow's temperature powers for its last few temperatures: the first
// evaluation at a temperature leaves them here once std::pow has confirmed the uncertain ones (or
// once the evaluation redone on std::pow's powers has formed them), and the evaluations after it
// at that temperature take them as they are, without forming or confirming them again (an
// isotherm then costs about two thirds of a spread of temperatures, whose calls each form their
// own). What is kept is exactly what std::pow returns for that temperature, so an evaluation gives
// the same bits whether its temperature was kept or not, in whatever order and on whichever thread
// the states come: the record changes the cost of a call, never its result.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "eos/exact_power.h"

namespace hwprops::temperature_powers {

// std::pow's results for one temperature T (K), tau = 1000/T, dtau = tau - 2.53,
// dtau1 = tau - 1.553 and tau_T = -1000/T^2 (formed from T2 as the evaluation forms it).
struct Powers {
  double T2;                    // T^2
  std::array<double, 8> rtau;   // tau^0 .. tau^-7
  std::array<double, 6> pdtau;  // dtau^0 .. dtau^5
  double rdtau1;                // dtau1^-1
  double tau2;                  // tau^2
  double tau_T2;                // tau_T^2
};

// The powers from `source` (see exact_power: Settled calls std::pow on the spot for an uncertain
// one, Speculative takes the nearest double and notes it). `em3` and `e3` are the written
// constants 1e-3 and 1e3.
template <class Source>
[[gnu::always_inline]] inline Powers formed(Source& source, double T, double tau, double dtau,
                                            double dtau1, double e3, double em3) noexcept {
  namespace xp = exact_power;
  Powers p;
  p.T2 = xp::square(source, T);
  const double tau_T = -e3 / p.T2;
  // T/1000 is within two ulp of 1/tau (tau = 1000/T rounded once).
  p.rtau = xp::reciprocal_powers<8>(source, tau, T * em3);
  p.pdtau = xp::powers<6>(source, dtau);
  p.rdtau1 = xp::reciprocal_powers<2>(source, dtau1)[1];
  p.tau2 = xp::square(source, tau);
  p.tau_T2 = xp::square(source, tau_T);
  return p;
}

// A few temperatures' powers, one slot per temperature by a hash of its bits (a later temperature
// with the same hash takes the slot over). An empty slot holds T = 0, which no state has (T > 0 K
// wherever the powers are formed).
class Record {
 public:
  static constexpr std::size_t kSlots = 8;

  struct Slot {
    double T;
    Powers powers;
  };

  Slot& slot(double T) noexcept {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(T);
    // Fibonacci hashing: the round temperatures differ in their leading bits, others anywhere.
    return slots_[(bits * 0x9E3779B97F4A7C15ull) >> 61];
  }
  void forget() noexcept { slots_ = {}; }

 private:
  static_assert(kSlots == 8, "the hash takes the top three bits");
  std::array<Slot, kSlots> slots_{};
};

}  // namespace hwprops::temperature_powers
