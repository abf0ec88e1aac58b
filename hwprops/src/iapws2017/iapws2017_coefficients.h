// Coefficients of the 2017 heavy-water equation, digit for digit as in the release's tables
// (ideal-gas part and the 24 residual terms, numbered i = 1 .. 24 as there).
#pragma once

namespace hwprops::iapws2017::coefficients {

// Ideal-gas part: phi0 = ln delta + kLnTau ln tau + kA1 + kA2 tau + sum v ln(1 - e^(-u tau/Tc)).
// kA1 and kA2 put u and s of the saturated liquid at the triple point to zero.
inline constexpr double kLnTau = 3.0;  // c0 - 1, c0 = 4
inline constexpr double kA1 = -8.670994022646;
inline constexpr double kA2 = 6.96033578458778;

struct PlanckEinstein {
  double v, u;  // u in K
};
inline constexpr PlanckEinstein kPlanckEinstein[] = {
    {0.010633, 308.0}, {0.99787, 1695.0}, {2.1483, 3949.0}, {0.3549, 10317.0}};

// Residual part, i = 1 .. 6: n delta^d tau^t.
struct Polynomial {
  double n, t;
  int d;
};
inline constexpr Polynomial kPolynomial[] = {
    {0.012208206, 1.0, 4},      // 1
    {2.9695687, 0.6555, 1},     // 2
    {-3.7900454, 0.9369, 1},    // 3
    {0.9410896, 0.561, 2},      // 4
    {-0.92246625, 0.7017, 2},   // 5
    {-0.013960419, 1.0672, 3},  // 6
};

// i = 7 .. 12: n delta^d tau^t e^(-delta^l).
struct Exponential {
  double n, t;
  int d, l;
};
inline constexpr Exponential kExponential[] = {
    {-0.12520357, 3.9515, 1, 1},  // 7
    {-5.553915, 4.6, 1, 2},       // 8
    {-4.9300974, 5.159, 3, 2},    // 9
    {-0.035947024, 0.2, 2, 1},    // 10
    {-9.3617287, 5.4644, 2, 2},   // 11
    {-0.69183515, 2.366, 1, 2},   // 12
};

// i = 13 .. 24: n delta^d tau^t e^(-eta (delta - epsilon)^2 - beta (tau - gamma)^2).
struct Gaussian {
  double n, t;
  int d;
  double eta, beta, gamma, epsilon;
};
inline constexpr Gaussian kGaussian[] = {
    {-0.04561106, 3.4553, 1, 0.6014, 0.42, 1.5414, 1.8663},  // 13
    {-2.245133, 1.415, 3, 1.4723, 2.4318, 1.3794, 0.2895},   // 14
    {8.6000607, 1.5745, 1, 1.5305, 1.2888, 1.7385, 0.5803},  // 15
    {-2.4841042, 3.454, 3, 2.4297, 8.271, 1.3045, 0.2236},   // 16
    {16.44769, 3.8106, 1, 1.3086, 0.3673, 2.7242, 0.6815},   // 17
    {2.7039336, 4.895, 1, 1.3528, 0.9504, 3.5321, 0.9495},   // 18
    {37.563747, 1.43, 2, 3.4456, 7.8318, 2.4552, 1.1158},    // 19
    {-1.7760776, 1.587, 2, 1.2645, 3.3281, 0.8319, 0.1607},  // 20
    {2.2092464, 3.79, 2, 2.5547, 7.1753, 1.35, 0.4144},      // 21
    {5.19652, 2.62, 1, 1.2148, 0.9465, 2.5617, 0.9683},      // 22
    {0.4210974, 1.9, 1, 18.738, 1177.0, 1.0491, 0.9488},     // 23
    {-0.3919211, 4.32, 1, 18.677, 1167.0, 1.0486, 0.9487},   // 24
};

}  // namespace hwprops::iapws2017::coefficients
