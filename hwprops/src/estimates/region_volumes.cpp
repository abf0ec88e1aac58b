// Explicit region correlations for starting volumes, in reduced variables with the critical
// constants of ordinary water (647.3 K, 22.12 MPa, 0.00317 m3/kg) applied to heavy water as they
// stand: their results only seed the Newton iteration.
#include "common/constants.h"
#include "estimates/estimates.h"
#include "numbers.h"

#include <cmath>
#include <limits>

namespace hwprops {
namespace {

constexpr double kPcw = 22120000.0;  // reducing pressure, Pa
constexpr double kVcw = 0.00317;     // reducing volume, m3/kg

// The vapour correlation.
constexpr double I1 = 4.260321148;
constexpr double b = 0.76333333333;
constexpr double B11 = 0.06670375918;
constexpr double B12 = 1.388983801;
constexpr double B21 = 0.08390104328;
constexpr double B22 = 0.02614670893;
constexpr double B23 = -0.03373439453;
constexpr double B31 = 0.4520918904;
constexpr double B32 = 0.1069036614;
constexpr double B41 = -0.5975336707;
constexpr double B42 = -0.08847535804;
constexpr double B51 = 0.5958051609;
constexpr double B52 = -0.5159303373;
constexpr double B53 = 0.2075021122;
constexpr double B61 = 0.1190610271;
constexpr double B62 = -0.09867174132;
constexpr double b61 = 0.4006073948;
constexpr double B71 = 0.1683998803;
constexpr double B72 = -0.05809438001;
constexpr double b71 = 0.08636081627;
constexpr double B81 = 0.006522390126;
constexpr double B82 = 0.0005710218649;
constexpr double b81 = -0.8532322921;
constexpr double b82 = 0.3460208861;
constexpr double B90 = 193.6587558;
constexpr double B91 = -1388.522425;
constexpr double B92 = 4126.607219;
constexpr double B93 = -6508.211677;
constexpr double B94 = 5745.984054;
constexpr double B95 = -2693.088365;
constexpr double B96 = 523.5718623;
constexpr double L0 = 15.74373327;
constexpr double L1 = -34.17061978;
constexpr double L2 = 19.31380707;

// The liquid correlation.
constexpr double A11 = 7.982692717;
constexpr double A12 = -0.02616571843;
constexpr double A13 = 0.00152241179;
constexpr double A14 = 0.02284279054;
constexpr double A15 = 242.1647003;
constexpr double A16 = 1.269716088e-10;
constexpr double A17 = 2.074838328e-7;
constexpr double A18 = 2.174020353e-8;
constexpr double A19 = 1.105710498e-9;
constexpr double A20 = 12.93441934;
constexpr double A21 = 1.308119072e-5;
constexpr double A22 = 6.047626338e-14;
constexpr double a1 = 0.8438375405;
constexpr double a2 = 0.0005362162162;
constexpr double a3 = 1.72;
constexpr double a4 = 0.07342278489;
constexpr double a5 = 0.0497585887;
constexpr double a6 = 0.65371543;
constexpr double a7 = 1.15e-6;
constexpr double a8 = 1.5108e-5;
constexpr double a9 = 0.14188;
constexpr double a10 = 7.002753165;
constexpr double a11 = 0.0002995284926;
constexpr double a12 = 0.204;

double power(double x, int n) noexcept { return std::pow(x, static_cast<double>(n)); }

// The reducing temperature of the liquid correlation, set once by a program at start.
}  // namespace

double vapour_volume(double p, double t) noexcept {
  const Numbers& k = kNumbers;
  // The correlation divides by the pressure and raises it to negative powers: it is undefined
  // for P <= 0 (and for a non-finite P), and then returns a quiet NaN.
  if (!(std::isfinite(p) && p > k.ZERO)) {
    return kNaN;
  }
  const double theta = (t + k.TZERO) / kReducingTemperatureSingle;
  const double beta = p / kPcw;
  const double X = std::exp(b * (k.ONE - theta));
  const double betaL = (theta * L2 + L1) * theta + L0;

  const double S1 = B11 * power(X, 13) + B12 * power(X, 3);
  const double S2 = B21 * power(X, 18) + B22 * power(X, 2) + B23 * X;
  const double S3 = B31 * power(X, 18) + B32 * power(X, 10);
  const double S4 = B41 * power(X, 25) + B42 * power(X, 14);
  const double S5 = B51 * power(X, 32) + B52 * power(X, 28) + B53 * power(X, 24);
  const double Sa =
      (((k.FIVE * beta * S5 + k.FOUR * S4) * beta + k.THREE * S3) * beta + k.TWO * S2) * beta + S1;

  const double S6 = B61 * power(X, 12) + B62 * power(X, 11);
  const double D6 = power(power(beta, -4) + b61 * power(X, 14), 2);
  const double S7 = B71 * power(X, 24) + B72 * power(X, 18);
  const double D7 = power(power(beta, -5) + b71 * power(X, 19), 2);
  const double S8 = B81 * power(X, 24) + B82 * power(X, 14);
  const double D8 = power(power(beta, -6) + b81 * power(X, 54) + b82 * power(X, 27), 2);
  const double Sb = k.FOUR * S6 / (power(beta, 5) * D6) + k.FIVE * S7 / (power(beta, 6) * D7) +
                    k.SIX * S8 / (power(beta, 7) * D8);

  const double Sc = B90 + B91 * X + B92 * power(X, 2) + B93 * power(X, 3) + B94 * power(X, 4) +
                    B95 * power(X, 5) + B96 * power(X, 6);

  const double chi = I1 * theta / beta - Sa - Sb + 11.0 * power(beta / betaL, 10) * Sc;
  return chi * kVcw;
}

double liquid_volume(double p, double t, double tcw) noexcept {
  const Numbers& k = kNumbers;
  const double theta = (t + k.TZERO) / tcw;
  const double beta = p / kPcw;
  const double Y = k.ONE - a1 * power(theta, 2) - a2 / power(theta, 6);
  const double q = a3 * power(Y, 2) - k.TWO * a4 * theta + k.TWO * a5 * beta;
  if (!std::isfinite(q)) {
    return kNaN;
  }
  const double Z = (q < k.ZERO) ? Y : Y + std::sqrt(q);
  // Z^(5/17) needs Z > 0. From about 431 deg C on, Z falls to zero or below unless the pressure
  // makes up for it; there the correlation is undefined and returns a quiet NaN.
  if (!(Z > k.ZERO)) {
    return kNaN;
  }

  const double term1 = A11 * a5 / std::pow(Z, k.FIVE / 17.0);
  const double term2 = A15 * power(a6 - theta, 10);
  const double term3 = A16 / (power(theta, 19) + a7);
  const double term4 = A14 * power(theta, 2);
  const double term5 = A13 * theta;
  const double term6 = ((k.THREE * beta * A19 + k.TWO * A18) * beta + A17) / (power(theta, 11) + a8);
  const double term7 =
      (a11 - k.THREE / power(a10 + beta, 4)) * (power(theta, 2) + a9) * power(theta, 18) * A20;
  const double term8 = k.THREE * A21 * (a12 - theta) * power(beta, 2);
  const double term9 = k.FOUR * A22 * power(beta, 3) / power(theta, 20);
  const double chi = term1 + term2 + term3 + term4 + term5 + A12 - term6 - term7 + term8 + term9;
  return chi * kVcw;
}

}  // namespace hwprops
