// The ways the fast free energy can form its powers, each returning the same bits: for the tests,
// which hold every way to the arrangement as written whatever the processor running them takes.
#pragma once

#include <hwprops/free_energy.h>

namespace hwprops::free_energy_paths {

enum class Path {
  kFused,    // exact products by fused multiply-add, nearest doubles confirmed afterwards, the
             // temperature powers kept for the thread's last few temperatures
  kSettled,  // exact products by Dekker's splitting, std::pow called for each uncertain power
             // (processors without a fused multiply-add, and the redo when a confirmation fails)
};

// Whether this processor has the fused multiply-add kFused needs (without it, kFused is kSettled).
bool fused_available() noexcept;

// free_energy(t, v) with its powers formed by `path`.
FreeEnergy free_energy_by(Path path, double t, double v) noexcept;

// Empties this thread's kept temperature powers (temperature_powers.h), so that the next
// evaluation at each temperature forms them again.
void forget_temperatures() noexcept;

}  // namespace hwprops::free_energy_paths
