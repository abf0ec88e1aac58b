// Viscosity of heavy water, IAPWS R17-20, and the correlation length it shares with the
// thermal conductivity of IAPWS R18-21.
#include <array>
#include <cmath>

#include "transport.h"
#include "transport_internal.h"

namespace hwprops::transport_formulas {
namespace {

// Dilute gas: mu0 = sqrt(Tbar) * sum a_i Tbar^i / sum b_i Tbar^i, i = 0..4.
inline constexpr std::array<double, 5> kA = {0.889754, 61.22217, -44.8866, 111.5812, 3.547412};
inline constexpr std::array<double, 5> kB = {0.79637, 2.38127, -0.33463, 2.669, 0.000211366};

// Finite density: H[i][j] multiplies (1/Tbar - 1)^i (rhobar - 1)^j; the 25 published
// coefficients, the other 24 places zero.
inline constexpr std::array<std::array<double, 7>, 7> kH = {{
    {0.510953, 0.275847, -0.228148, 0.0661035, -0.00481265, 0.0, 0.0},
    {0.0, 0.762957, -0.321497, 0.0449393, 0.0, 0.0, 0.0},
    {-0.558947, 0.0, 0.0, 1.46667, -1.54571, 0.55308, -0.0650201},
    {-2.71882, 1.76034, 0.0, 0.0, -0.0570938, 0.0, 0.0},
    {0.48099, 0.0819086, 0.0, 0.0, 0.0, 0.0, 0.0},
    {2.40451, 0.0, -2.3025, 0.938984, -0.0753783, 0.0, 0.0},
    {-1.82432, 1.41775, 0.0, -0.108354, 0.0, 0.0, 0.0},
}};

// Critical enhancement.
inline constexpr double kXMu = 0.068;
inline constexpr double kQC = 1.0 / 1.9;  // 1/nm
inline constexpr double kQD = 1.0 / 0.4;  // 1/nm

// The series of Y for small xi: row k holds D_k, then the coefficients of P_k(a) from the highest
// power of a down (unused places zero-padded at the front, which Horner's scheme ignores).
inline constexpr std::array<std::array<double, 11>, 10> kYSeries = {{
    {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    {14, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6},
    {72, 0, 0, 0, 0, 0, 0, 0, 35, 81, 48},
    {176, 0, 0, 0, 0, 0, 0, 105, 356, 409, 160},
    {1664, 0, 0, 0, 0, 0, 1155, 5135, 8665, 6597, 1920},
    {3840, 0, 0, 0, 0, 3003, 16482, 36522, 40922, 23247, 5376},
    {17408, 0, 0, 0, 15015, 97937, 268142, 394994, 330771, 149653, 28672},
    {38912, 0, 0, 36465, 275336, 896383, 1632720, 1799271, 1201608, 451257, 73728},
    {688128, 0, 692835, 5940603, 22397247, 48533095, 66174345, 58205745, 32301717, 10361133,
     1474560},
    {1507328, 1616615, 15510790, 66425020, 166746514, 270595270, 294647210, 215518820, 102255230,
     28608371, 3604480},
}};

}  // namespace

double viscosity_dilute_gas(double T) noexcept {
  const double tr = T / kTStar;
  double num = kA[4];
  double den = kB[4];
  for (int i = 3; i >= 0; --i) {
    num = num * tr + kA[i];
    den = den * tr + kB[i];
  }
  return std::sqrt(tr) * num / den * 1e-6;
}

double viscosity_background(double T, double rho) noexcept {
  const double tr = T / kTStar;
  const double dr = rho / kRhoStar;
  const double x = 1.0 / tr - 1.0;
  const double y = dr - 1.0;
  // Horner in both variables: the sum over i for each power of (rhobar - 1), then over j.
  double sum = 0.0;
  for (int j = 6; j >= 0; --j) {
    double col = kH[6][j];
    for (int i = 5; i >= 0; --i) col = col * x + kH[i][j];
    sum = sum * y + col;
  }
  return viscosity_dilute_gas(T) * std::exp(dr * sum);
}

double correlation_length(double T, double rho, const CriticalInputs& c) noexcept {
  const double tr = T / kTStar;
  const double dr = rho / kRhoStar;
  // zeta = (p*/rho*) (d rho/d p)_T, the reduced susceptibility.
  const double zeta = kPStar / kRhoStar * c.drho_dp;
  const double zeta_ref = kPStar / kRhoStar * c.drho_dp_reference;
  const double dchi = dr * (zeta - zeta_ref * (kTReference / kTStar) / tr);
  if (std::isnan(dchi)) return dchi;
  if (!(dchi > 0.0)) return 0.0;
  return kXi0 * std::pow(dchi / kGamma0, kNu / kGamma);
}

double viscosity_crossover_y(double xi) noexcept {
  const double a = kQC * xi;  // q_C xi
  const double b = kQD * xi;  // q_D xi
  if (xi < kYSeriesBelow) {
    // The expansion of the closed form below in powers of b, each coefficient exact in a:
    //   Y = a b^5/(1+a) * sum_k (-1)^k P_k(a)/D_k * (b^2/(1+a))^k,
    // P_0 = 1, D_0 = 5; P_1 = 5a + 6, D_1 = 14; P_2 = 35a^2 + 81a + 48, D_2 = 72; ... (kYSeries).
    // The release prints the two-term form (1/5) a b^5 (1 - a + a^2 - (765/504) b^2), whose b^2
    // coefficient is not the expansion's 15/7 and which is 3e-3 off at its switch point
    // (0.0302 nm). Ten terms are good to 2e-9 at 0.13 nm, where the closed form's rounding
    // reaches 1e-8 and falls off as xi^-8: neither side of the switch is worse than that, and
    // there is no step across it.
    const double x = b * b / (1.0 + a);
    double sum = 0.0;
    for (std::size_t k = kYSeries.size(); k-- > 0;) {
      const auto& row = kYSeries[k];
      double pk = 0.0;
      for (std::size_t n = 1; n < row.size(); ++n) pk = pk * a + row[n];
      sum = sum * -x + pk / row[0];
    }
    const double b2 = b * b;
    return a * (b2 * b2 * b) / (1.0 + a) * sum;
  }
  // psi_D = arccos((1 + b^2)^(-1/2)) = arctan(b); its sine and cosine and the half-angle
  // tangent from b by algebra, which keeps psi_D exact where arccos near 1 would lose half its
  // digits.
  const double root = std::sqrt(1.0 + b * b);
  const double psi = std::atan(b);
  const double s1 = b / root;
  const double s2 = 2.0 * b / (1.0 + b * b);
  const double s3 = s1 * (3.0 - 4.0 * s1 * s1);
  const double w = std::sqrt(std::abs((a - 1.0) / (a + 1.0))) * (b / (1.0 + root));
  const double lw = a > 1.0 ? std::log1p(2.0 * w / (1.0 - w)) : 2.0 * std::atan(w);
  const double a2 = a * a;
  const double m = std::abs(a2 - 1.0);
  return s3 / 12.0 - s2 / (4.0 * a) + (1.0 - 1.25 * a2) * s1 / a2 -
         ((1.0 - 1.5 * a2) * psi - m * std::sqrt(m) * lw) / (a2 * a);
}

double viscosity_critical_factor(double T, double rho, const CriticalInputs& c) noexcept {
  return std::exp(kXMu * viscosity_crossover_y(correlation_length(T, rho, c)));
}

double viscosity_at(double T, double rho, double xi) noexcept {
  return viscosity_background(T, rho) * std::exp(kXMu * viscosity_crossover_y(xi));
}

double viscosity(double T, double rho, const CriticalInputs& c) noexcept {
  return viscosity_at(T, rho, correlation_length(T, rho, c));
}

}  // namespace hwprops::transport_formulas
