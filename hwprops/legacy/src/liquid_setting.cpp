// The legacy layer's one setting: the liquid correlation's reducing temperature. Atomic, so a
// program may change it on one thread while others solve; each routine reads it once per call.
#include <hwprops/legacy.h>

#include <atomic>

#include "estimates/estimates.h"

namespace hwprops::legacy {
namespace {

std::atomic<double> g_liquid_tcw{kReducingTemperatureSingle};

}  // namespace

void set_liquid_critical_temperature(double tcw) noexcept {
  g_liquid_tcw.store(tcw, std::memory_order_relaxed);
}

double liquid_critical_temperature() noexcept {
  return g_liquid_tcw.load(std::memory_order_relaxed);
}

}  // namespace hwprops::legacy
