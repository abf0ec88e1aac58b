// The 2017 free energy keeps the parts of the last temperature it saw, per thread: a value must
// not depend on what was evaluated before it. Each state is evaluated after a state at another
// temperature (its parts new), after one at its own temperature and another volume (its parts
// kept), and by the reduced functions in between; all must agree to the last bit. And threads
// that evaluate different isotherms at once must each get the values of a lone thread.
#include "iapws2017/iapws2017.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

namespace eos = hwprops::iapws2017;
using hwprops::FreeEnergy;

struct TV {
  double t, v;
};
// Liquid, vapour, supercritical, dense, dilute, and near the narrow bells of terms 23 and 24
// (tau near 1.05, about 340 deg C).
constexpr TV kStates[] = {{25.0, 1.0 / 1104.5}, {150.0, 1.0 / 0.574}, {500.0, 1.0 / 150.0},
                          {300.0, 1.0 / 1400.0}, {400.0, 1e3},        {340.5, 1.0 / 340.0},
                          {3.819, 1.0 / 1105.0}, {551.85, 1.0 / 1e-3}};

bool same_bits(const FreeEnergy& a, const FreeEnergy& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Iapws2017KeptTau, ValueIndependentOfThePreviousEvaluation) {
  for (const TV& s : kStates) {
    SCOPED_TRACE(testing::Message() << "t = " << s.t << ", v = " << s.v);
    (void)eos::free_energy(s.t + 17.0, s.v);
    const FreeEnergy fresh = eos::free_energy(s.t, s.v);
    (void)eos::free_energy(s.t, s.v * 1.3);
    const FreeEnergy kept = eos::free_energy(s.t, s.v);
    // The reduced functions at another tau in between, then the state again.
    const double T = s.t + hwprops::kKelvinOffset;
    (void)eos::residual(eos::kTc / (T + 5.0), 1.0);
    (void)eos::ideal(eos::kTc / (T + 5.0), 1.0);
    const FreeEnergy after_reduced = eos::free_energy(s.t, s.v);
    EXPECT_TRUE(same_bits(fresh, kept));
    EXPECT_TRUE(same_bits(fresh, after_reduced));
    // The reduced parts at the state's tau, new and kept.
    const double tau = eos::kTc / T;
    const double delta = 1.0 / (s.v * eos::kRhoc);
    (void)eos::residual(tau * 1.1, delta);
    const eos::Reduced r1 = eos::residual(tau, delta);
    const eos::Reduced r2 = eos::residual(tau, delta);
    EXPECT_EQ(std::memcmp(&r1, &r2, sizeof r1), 0);
  }
}

TEST(Iapws2017KeptTau, ThreadsOnDifferentIsothermsGetTheLoneThreadsValues) {
  constexpr int kThreads = 4;
  constexpr int kVolumes = 400;
  auto volume = [](int k) { return 1e-3 * (1.0 + 0.05 * k); };
  auto temperature = [](int thread) { return 20.0 + 130.0 * thread; };
  std::vector<std::vector<FreeEnergy>> alone(kThreads), together(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    for (int k = 0; k < kVolumes; ++k) alone[i].push_back(eos::free_energy(temperature(i), volume(k)));
  }
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (int k = 0; k < kVolumes; ++k) {
        together[i].push_back(eos::free_energy(temperature(i), volume(k)));
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int i = 0; i < kThreads; ++i) {
    for (int k = 0; k < kVolumes; ++k) {
      EXPECT_TRUE(same_bits(alone[i][k], together[i][k])) << "thread " << i << ", volume " << k;
    }
  }
}

}  // namespace
