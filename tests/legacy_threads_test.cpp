// The legacy layer's one setting, the liquid correlation's reducing temperature, changed on one
// thread while others compute: the routines that read it see one of the values set, never a torn
// or stale mixture within a call, and the API, which never reads it, is not moved at all. Run
// under ThreadSanitizer by `make tsan`.
#include <gtest/gtest.h>
#include <hwprops/hwprops.h>
#include <hwprops/legacy.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr double kSingle = 647.2999877929688;  // 647.3 held in single precision
constexpr double kDouble = 647.3;

TEST(LegacySetting, ChangedWhileOtherThreadsSolve) {
  const double saved = hwprops::legacy::liquid_critical_temperature();
  // The two answers of the liquid correlation at 1 bar and 100 deg C, one per setting.
  hwprops::legacy::set_liquid_critical_temperature(kSingle);
  const double v_single = ZEPVL1(1.0e5, 100.0);
  hwprops::legacy::set_liquid_critical_temperature(kDouble);
  const double v_double = ZEPVL1(1.0e5, 100.0);
  ASSERT_NE(v_single, v_double);
  const hwprops::Result reference =
      hwprops::solve(hwprops::Pair::pressure_temperature, 1.0e5, 25.0);
  ASSERT_EQ(reference.status, hwprops::Status::ok);

  std::atomic<bool> done{false};
  std::thread setter([&] {
    for (int i = 0; i < 20000; ++i) {
      hwprops::legacy::set_liquid_critical_temperature((i % 2) ? kSingle : kDouble);
    }
    done = true;
  });
  std::atomic<int> wrong{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&] {
      do {
        const double v = ZEPVL1(1.0e5, 100.0);
        if (v != v_single && v != v_double) ++wrong;
        const hwprops::Result r = hwprops::solve(hwprops::Pair::pressure_temperature, 1.0e5, 25.0);
        if (r.state.volume != reference.state.volume) ++wrong;
      } while (!done);
    });
  }
  setter.join();
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(wrong, 0);
  hwprops::legacy::set_liquid_critical_temperature(saved);
}

}  // namespace
