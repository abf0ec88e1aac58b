// Where the transport releases hold: the stable fluid region, bounded below by the melting
// curves of the ices and the sublimation curve, and above by each release's T and p limits.
#include <cmath>

#include "transport.h"

namespace hwprops::transport {
namespace {

// The melting and sublimation equations of the IAPWS-2017 release, p in Pa:
// melting p/p_ref = 1 + sum a_i (1 - theta^t_i), sublimation ln(p/p_ref) = the same sum,
// theta = T/T_ref.
inline constexpr double kTTriple = 276.969;  // K
inline constexpr double kPTriple = 661.59;   // Pa

double melting_ih(double T) noexcept {
  const double th = T / kTTriple;
  return kPTriple *
         (1.0 - 30153.0 * (1.0 - std::pow(th, 5.5)) + 692503.0 * (1.0 - std::pow(th, 8.2)));
}
double melting_iii(double T) noexcept {
  return 222.41e6 * (1.0 - 0.802871 * (1.0 - std::pow(T / 254.415, 33.0)));
}
double melting_v(double T) noexcept {
  return 352.19e6 * (1.0 - 1.280388 * (1.0 - std::pow(T / 258.661, 7.6)));
}
double melting_vi(double T) noexcept {
  return 634.53e6 * (1.0 - 1.276026 * (1.0 - std::pow(T / 275.748, 4.0)));
}
double sublimation(double T) noexcept {
  const double th = T / kTTriple;
  return kPTriple *
         std::exp(-13.14226 * (1.0 - std::pow(th, -1.73)) + 32.12969 * (1.0 - std::pow(th, -1.42)));
}

}  // namespace

bool stable_fluid(double T, double p) noexcept {
  if (!(T > 0.0) || !(p > 0.0)) return false;
  // Each ice bounds the liquid over its own temperature interval: ice Ih from below in pressure
  // (its melting pressure rises as T falls), ices III, V and VI from above. Below the triple
  // point the vapour is stable up to the sublimation pressure; below 254.415 K no liquid is.
  const bool vapour = T < kTTriple && T >= 210.0 && p <= sublimation(T);
  if (vapour) return true;
  if (T < 254.415) return false;
  if (T < kTTriple && p < melting_ih(T)) return false;
  if (T <= 258.661 && p > melting_iii(T)) return false;
  if (T > 258.661 && T <= 275.748 && p > melting_v(T)) return false;
  if (T > 275.748 && T <= 315.0 && p > melting_vi(T)) return false;
  return true;
}

bool viscosity_in_range(double T, double p) noexcept {
  const bool below = (T <= 775.0 && p <= 100e6) || (T <= 473.0 && p <= 200e6) ||
                     (T <= 373.0 && p <= 960e6);
  return below && stable_fluid(T, p);
}

bool conductivity_in_range(double T, double p) noexcept {
  return T <= 825.0 && p <= 250e6 && stable_fluid(T, p);
}

}  // namespace hwprops::transport
