// Thermal conductivity of heavy water, IAPWS R18-21.
#include <array>
#include <cmath>
#include <numbers>

#include "transport.h"
#include "transport_internal.h"

namespace hwprops::transport_formulas {
namespace {

// Dilute gas: lambda0 = sqrt(Tbar) * sum L_k Tbar^k / sum D_k Tbar^k, k = 0..3.
inline constexpr std::array<double, 4> kL = {1.0, 3.3620798, -1.0191198, 2.8518117};
inline constexpr std::array<double, 4> kD = {0.10779213, -0.034637234, 0.036603464, 0.0091018912};

// Finite density: L[i][j] multiplies (1/Tbar - 1)^i (rhobar - 1)^j.
inline constexpr std::array<std::array<double, 6>, 5> kLij = {{
    {1.50933576, -0.65831078, 0.111174263, 0.140185152, -0.0656227722, 0.00785155213},
    {2.8414715, -2.9826577, 1.34357932, -0.599233641, 0.28116337, -0.0533292833},
    {4.86095723, -6.19784468, 2.20941867, 0.224691518, -0.322191265, 0.0596204654},
    {2.06156007, -3.48612456, 1.47962309, 0.625101458, -0.56123225, 0.0974446139},
    {-2.06105687, 0.416240028, 2.92524513, -2.81703583, 1.00551476, -0.127884416},
}};

// Critical enhancement.
inline constexpr double kLambda = 175.987;
inline constexpr double kQD = 1.0 / 0.36;  // 1/nm
// The specific gas constant that reduces cp, J/(kg K), as the release's check values use it
// (R/M of the 2017 equation is 415.15198995: 1e-8 apart, far below the printed digits).
inline constexpr double kR = 415.151994;

// x - arctan x, without the cancellation of the difference for small x: below 0.1 its series
// x^3 (1/3 - x^2/5 + x^4/7 - ...), whose first omitted term is under 1e-17 of the sum there.
double x_minus_atan(double x) noexcept {
  if (x < 0.1) {
    const double x2 = x * x;
    double s = 0.0;
    for (int k = 7; k >= 0; --k) s = s * -x2 + 1.0 / (2 * k + 3);
    return x * x2 * s;
  }
  return x - std::atan(x);
}

// u - (1 - exp(-u)) likewise: below 0.1 the series u^2 (1/2! - u/3! + u^2/4! - ...), eleven
// terms.
inline constexpr std::array<double, 11> kInverseFactorials = [] {
  std::array<double, 11> f{};
  double k_factorial = 1.0;
  for (int k = 2; k < 13; ++k) {
    k_factorial *= k;
    f[static_cast<std::size_t>(k - 2)] = 1.0 / k_factorial;
  }
  return f;
}();
double u_minus_one_minus_exp(double u) noexcept {
  if (u < 0.1) {
    double s = 0.0;
    for (int k = 10; k >= 0; --k) s = s * -u + kInverseFactorials[static_cast<std::size_t>(k)];
    return u * u * s;
  }
  return u + std::expm1(-u);
}

}  // namespace

double conductivity_dilute_gas(double T) noexcept {
  const double tr = T / kTStar;
  double num = kL[3];
  double den = kD[3];
  for (int k = 2; k >= 0; --k) {
    num = num * tr + kL[k];
    den = den * tr + kD[k];
  }
  return std::sqrt(tr) * num / den * 1e-3;
}

double conductivity_background(double T, double rho) noexcept {
  const double tr = T / kTStar;
  const double dr = rho / kRhoStar;
  const double x = 1.0 / tr - 1.0;
  const double y = dr - 1.0;
  double sum = 0.0;
  for (int j = 5; j >= 0; --j) {
    double col = kLij[4][j];
    for (int i = 3; i >= 0; --i) col = col * x + kLij[i][j];
    sum = sum * y + col;
  }
  return conductivity_dilute_gas(T) * std::exp(dr * sum);
}

double conductivity_crossover_z(double y, double kappa, double rho_bar) noexcept {
  if (std::isnan(y) || std::isnan(kappa) || std::isnan(rho_bar)) return std::nan("");
  if (!(y > 0.0)) return 0.0;
  // Z = 2/(pi y) * { [(1 - 1/kappa) arctan y + y/kappa] - [1 - exp(-u)] },
  // u = 1/(1/y + y^2/(3 rhobar^2)).
  const double u = 1.0 / (1.0 / y + y * y / (3.0 * rho_bar * rho_bar));
  double braces;
  if (y <= 1.0) {
    // The braces are about y^2/2, the difference of two terms about y: written as the sum of
    // three differences that are each formed without cancellation,
    //   (u - (1 - e^-u)) + (y - u) - (1 - 1/kappa)(y - arctan y),
    // with y - u = y / (1 + 3 rhobar^2 / y^3).
    const double y_minus_u = y / (1.0 + 3.0 * rho_bar * rho_bar / (y * y * y));
    braces = u_minus_one_minus_exp(u) + y_minus_u - (1.0 - 1.0 / kappa) * x_minus_atan(y);
  } else {
    // Near the critical point (y large, kappa large) the release's arrangement has no
    // cancellation, and the one above would.
    braces = (1.0 - 1.0 / kappa) * std::atan(y) + y / kappa + std::expm1(-u);
  }
  return 2.0 / (std::numbers::pi * y) * braces;
}

double conductivity_critical_at(double T, double rho, double xi, const CriticalInputs& c,
                                double mu) noexcept {
  const double tr = T / kTStar;
  const double dr = rho / kRhoStar;
  const double z = conductivity_crossover_z(kQD * xi, c.cp / c.cv, dr);
  // lambda2bar = Lambda rhobar cpbar Tbar Z / mubar, mubar in uPa s, lambda in mW/(m K).
  return kLambda * dr * (c.cp / kR) * tr * z / (mu * 1e6) * 1e-3;
}

double conductivity_critical(double T, double rho, const CriticalInputs& c, double mu) noexcept {
  return conductivity_critical_at(T, rho, correlation_length(T, rho, c), c, mu);
}

double thermal_conductivity(double T, double rho, const CriticalInputs& c) noexcept {
  return viscosity_and_conductivity(T, rho, c).thermal_conductivity;
}

ViscosityConductivity viscosity_and_conductivity(double T, double rho,
                                                 const CriticalInputs& c) noexcept {
  const double xi = correlation_length(T, rho, c);
  const double mu = viscosity_at(T, rho, xi);
  return {mu, conductivity_background(T, rho) + conductivity_critical_at(T, rho, xi, c, mu)};
}

}  // namespace hwprops::transport_formulas
