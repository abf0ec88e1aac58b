// The two program-wide records: the 26 named constants in their fixed order, and the solver state
// that is zero at program start.
#include <hwprops/hwprops.h>
#include <hwprops/legacy.h>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>

namespace {

TEST(NUMCON, TwentySixConstantsInTheirFixedOrder) {
  constexpr std::array<double, 26> kExpected{
      0.0,    1.0,    2.0,    3.0,    4.0,    5.0,    6.0,    7.0,  8.0,         9.0,
      100.0,  1000.0, 1.0e4,  1.0e5,  1.0e6,  0.01,   0.001,  1e-4, 1e-5,        1e-6,
      0.1,    10.0,   273.15, 3.141592654, 9.81, 1.0e-4};
  static_assert(sizeof(NumconRecord) == sizeof(kExpected), "no padding, no extra entries");
  std::array<double, 26> got{};
  std::memcpy(got.data(), &NUMCON, sizeof got);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i], kExpected[i]) << "entry " << i + 1;
  }
  // Named spot checks, so that the names and not only the positions are pinned.
  EXPECT_EQ(NUMCON.E2, 100.0);
  EXPECT_EQ(NUMCON.EM4, 1.0e-4);
  EXPECT_EQ(NUMCON.TZERO, 273.15);
  EXPECT_EQ(NUMCON.PI, 3.141592654);
  EXPECT_EQ(NUMCON.TOLPC, 1.0e-4);
}

// The order of the fields is part of the record; the two off-diagonal Jacobian entries are not
// adjacent.
TEST(SOLVST, FieldsInOrderAndZeroAtStart) {
  static_assert(offsetof(SolvstRecord, F1) == 0 * sizeof(double));
  static_assert(offsetof(SolvstRecord, F2) == 1 * sizeof(double));
  static_assert(offsetof(SolvstRecord, DF1DT) == 2 * sizeof(double));
  static_assert(offsetof(SolvstRecord, DF1DV) == 3 * sizeof(double));
  static_assert(offsetof(SolvstRecord, DF2DV) == 4 * sizeof(double));
  static_assert(offsetof(SolvstRecord, DF2DT) == 5 * sizeof(double));
  static_assert(offsetof(SolvstRecord, TOL1) == 6 * sizeof(double));
  static_assert(offsetof(SolvstRecord, TOL2) == 7 * sizeof(double));
  static_assert(offsetof(SolvstRecord, TNEW) == 8 * sizeof(double));
  static_assert(offsetof(SolvstRecord, VNEW) == 9 * sizeof(double));
  static_assert(offsetof(SolvstRecord, TOLD) == 10 * sizeof(double));
  static_assert(offsetof(SolvstRecord, VOLD) == 11 * sizeof(double));
  static_assert(offsetof(SolvstRecord, PGIVEN) == 12 * sizeof(double));
  static_assert(offsetof(SolvstRecord, IPAIR) == 13 * sizeof(double));

  const SolvstRecord& s = SOLVST;
  for (const double field : {s.F1, s.F2, s.DF1DT, s.DF1DV, s.DF2DV, s.DF2DT, s.TOL1, s.TOL2,
                             s.TNEW, s.VNEW, s.TOLD, s.VOLD, s.PGIVEN}) {
    EXPECT_EQ(field, 0.0);
  }
  EXPECT_EQ(s.IPAIR, 0);
  EXPECT_STREQ(PAIRTX, "UVPSPTHPTPPVPUHV");
}

}  // namespace
