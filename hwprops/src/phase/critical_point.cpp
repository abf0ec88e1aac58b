// The critical point of the free energy: dP/dv = 0 and d2P/dv2 = 0 on the isotherm.
#include <hwprops/phase_equilibrium.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "numbers.h"
#include "phase/isotherm.h"
#include "phase/phase_equilibrium_core.h"
#include "phase/saturation_curve.h"

namespace hwprops {
namespace detail {
namespace {

// dZ22/drho by a central difference. Z22 is the highest derivative the free energy gives; the
// step 1e-5 g/cm3 keeps truncation (about 1e-11 relative) and rounding (about 1e-9) both small
// against what the critical volume needs.
double z22_slope(double t, double rho) noexcept {
  constexpr double h = 1e-5;
  return (at_density(t, rho + h).Z22 - at_density(t, rho - h).Z22) / (2.0 * h);
}

// The density at which Z22 is smallest on the isotherm near the critical density (a stationary
// point of Z22, found by the secant method on its slope).
double z22_minimum_density(double t, double rho_guess) noexcept {
  double r0 = rho_guess * 0.98;
  double r1 = rho_guess;
  double f0 = z22_slope(t, r0);
  double f1 = z22_slope(t, r1);
  for (int i = 0; i < 60 && f1 != f0; ++i) {
    const double r2 = r1 - f1 * (r1 - r0) / (f1 - f0);
    r0 = r1;
    f0 = f1;
    r1 = r2;
    if (std::fabs(r1 - r0) <= 1e-14 * r1) {
      break;
    }
    f1 = z22_slope(t, r1);
  }
  return r1;
}

}  // namespace

CriticalPoint compute_critical_point() noexcept {
  // At the critical temperature the smallest Z22 of the isotherm near the critical density is 0:
  // negative below (the dome), positive above. The secant method on that minimum, as a function of
  // t, starts from the two sides of the correlation's 370.74 deg C.
  double rho = 0.36;
  auto minimum = [&rho](double t) {
    rho = z22_minimum_density(t, rho);
    return at_density(t, rho).Z22;
  };
  double t0 = 370.0;
  double t1 = 371.0;
  double m0 = minimum(t0);
  double m1 = minimum(t1);
  for (int i = 0; i < 60 && m1 != m0; ++i) {
    const double t2 = t1 - m1 * (t1 - t0) / (m1 - m0);
    t0 = t1;
    m0 = m1;
    t1 = t2;
    m1 = minimum(t1);
    if (std::fabs(t1 - t0) <= 1e-13 * (t1 + kNumbers.TZERO)) {
      break;
    }
  }
  const double v = volume_of(rho);
  return {t1, v, -free_energy(t1, v).Z2};
}

}  // namespace detail

CriticalPoint equation_critical_point() {
  static const CriticalPoint cp = detail::compute_critical_point();
  return cp;
}

}  // namespace hwprops
