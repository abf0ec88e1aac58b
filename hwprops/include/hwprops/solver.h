// The state solver: the Newton driver and the seven input-pair solvers.
#pragma once

#include <array>
#include <cstdint>

// NEWTON(MODE, VI1, VI2, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L, MORE): reverse-communication
// Newton iteration in temperature and volume on SOLVST. MODE 1 starts, MODE 3 steps.
void NEWTON(const std::int32_t& MODE, const double& VI1, const double& VI2, double& VO1,
            double& VO2, double& Z, double& Z1, double& Z2, double& Z11, double& Z12, double& Z22,
            std::int32_t& L, std::int32_t& MORE);

// The seven pair solvers: (VI1, VI2, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L).
#define HWPROPS_PAIR_SOLVER(name)                                                            \
  void name(const double& VI1, const double& VI2, double& VO1, double& VO2, double& Z,       \
            double& Z1, double& Z2, double& Z11, double& Z12, double& Z22, std::int32_t& L)
HWPROPS_PAIR_SOLVER(ZEPPU1);
HWPROPS_PAIR_SOLVER(ZEPPS1);
HWPROPS_PAIR_SOLVER(ZEPHP1);
HWPROPS_PAIR_SOLVER(ZEPPT1);
HWPROPS_PAIR_SOLVER(ZEPPV1);
HWPROPS_PAIR_SOLVER(ZEPHV1);
HWPROPS_PAIR_SOLVER(ZEPUV1);
#undef HWPROPS_PAIR_SOLVER

namespace hwprops {

using PairSolver = void (*)(const double&, const double&, double&, double&, double&, double&,
                            double&, double&, double&, double&, std::int32_t&);

// One row per selector 1 to 7 (K of hwtables, the menu choice of hwcalc).
struct PairEntry {
  const char* name;     // the solver's six-character name, printed as the listing heading
  PairSolver solve;
  std::int32_t ipair;   // the code the solver stores in IPAIR
};

inline constexpr std::array<PairEntry, 7> kPairTable{{
    {"ZEPPU1", &ZEPPU1, 7},
    {"ZEPPS1", &ZEPPS1, 2},
    {"ZEPHP1", &ZEPHP1, 4},
    {"ZEPPT1", &ZEPPT1, 3},
    {"ZEPPV1", &ZEPPV1, 6},
    {"ZEPHV1", &ZEPHV1, 8},
    {"ZEPUV1", &ZEPUV1, 1},
}};

// The row for a selector; every selector outside 1 to 6 takes the (U, V) row, as the table
// program sends it there.
constexpr const PairEntry& pair_entry(std::int32_t selector) noexcept {
  return (selector >= 1 && selector <= 6) ? kPairTable[static_cast<std::size_t>(selector - 1)]
                                          : kPairTable[6];
}

}  // namespace hwprops
