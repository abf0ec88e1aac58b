// The named numbers of the property core: the constants that the equation, the estimates, the
// solvers and the phase code write by name. Their values are the legacy layer's NUMCON record,
// which is checked against them where it is defined.
#pragma once

#include "common/constants.h"

namespace hwprops {

// The record in its fixed order, a group of constants a line.
// clang-format off
struct Numbers {
  double ZERO, ONE, TWO, THREE, FOUR, FIVE, SIX, SEVEN, EIGHT, NINE;
  double E2, E3, E4, E5, E6;
  double EM2, EM3, EM4, EM5, EM6;
  double TENTH, TEN;
  double TZERO;  // absolute temperature in K = Celsius temperature + TZERO
  double PI;     // 3.141592654 exactly as this decimal, not the full-precision constant
  double GRAV;
  double TOLPC;  // default convergence tolerance of the pair solves, in percent
};

inline constexpr Numbers kNumbers{
    0.0,    1.0,    2.0,   3.0,  4.0,    5.0,  6.0,  7.0,    8.0, 9.0,
    100.0,  1000.0, 1.0e4, 1.0e5, 1.0e6,
    0.01,   0.001,  1.0e-4, 1.0e-5, 1.0e-6,
    0.1,    10.0,
    kKelvinOffset,
    3.141592654,
    9.81,
    1.0e-4};
// clang-format on

}  // namespace hwprops
