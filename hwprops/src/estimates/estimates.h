// Starting estimates: the saturation-line correlation, the two region correlations for starting
// volumes and the starting-estimate selection.
#pragma once

#include <cstdint>

namespace hwprops {

// Saturation pressure psat (Pa) and dpsat = dpsat/dT (Pa/K) at t (deg C). The series is used at
// every temperature where it is defined (1/Tr > 0.95, t below about 404.63 deg C); elsewhere both
// are quiet NaN.
//   saturation_line(100) -> psat = 106424.6188, dpsat = 3773.512415
struct SaturationLine {
  double psat, dpsat;
};
SaturationLine saturation_line(double t) noexcept;

// 647.3 held in single precision and widened: the reducing temperature of the vapour
// correlation, and the library's own choice for the liquid correlation's (the table program's
// value; the calculator reduces the liquid correlation with 647.3 itself).
inline constexpr double kReducingTemperatureSingle = double(647.3f);
static_assert(kReducingTemperatureSingle == 647.2999877929688);

// Vapour and supercritical region: specific volume (m3/kg) at P (Pa), t (deg C), reduced with
// kReducingTemperatureSingle. Quiet NaN for P <= 0 or a non-finite P.
//   vapour_volume(100000, 100) -> 1.695532494
double vapour_volume(double p, double t) noexcept;

// Compressed-liquid region at P (Pa), t (deg C), with the reducing temperature tcw (K) of the
// caller (the two programs differ in its precision). Quiet NaN where the auxiliary quantity Z is
// not positive (from about 431 deg C on, unless the pressure is very high).
//   liquid_volume(100000, 100, 647.2999877929688) -> 0.001043708865
//   liquid_volume(100000, 100, 647.3) -> 0.001043708859
double liquid_volume(double p, double t, double tcw) noexcept;

// Starting volume (m3/kg) for given pressure p (Pa), temperature estimate t (deg C) and phase
// selector L (100 liquid, 200 vapour, anything else: choose), with the liquid tcw. Always finite
// and positive: a pressure that is not a finite positive number, or a non-finite t, gives the fixed
// near-critical volume 0.7336218 (single); an undefined liquid volume gives the vapour choice; a
// vapour correlation without a usable volume gives the fixed volume.
//   starting_volume(1000000, 100, 0, kReducingTemperatureSingle) -> 0.001043235968 (liquid: P above psat)
//   starting_volume(100000, 100, 0, kReducingTemperatureSingle) -> 1.695532494 (vapour: P below psat)
double starting_volume(double p, double t, std::int32_t L, double tcw) noexcept;

}  // namespace hwprops
