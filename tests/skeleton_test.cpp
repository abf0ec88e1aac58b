#include <hwprops/hwprops.h>

#include <gtest/gtest.h>

TEST(Records, SolverStateStartsZero) {
  EXPECT_EQ(SOLVST.PGIVEN, 0.0);
  EXPECT_EQ(SOLVST.IPAIR, 0);
  EXPECT_EQ(NUMCON.TZERO, 273.15);
}
