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

// Vapour and supercritical region: specific volume (m3/kg) at P (Pa), t (deg C), reduced with
// 647.2999877929688 K in both programs. Quiet NaN for P <= 0 or a non-finite P.
//   vapour_volume(100000, 100) -> 1.695532494
double vapour_volume(double p, double t) noexcept;

// Compressed-liquid region at P (Pa), t (deg C), with the reducing temperature tcw (K) of the
// program that asks (the two programs differ in its precision). Quiet NaN where the auxiliary
// quantity Z is not positive (from about 431 deg C on, unless the pressure is very high).
//   liquid_volume(100000, 100, kTcwTables) -> 0.001043708865
//   liquid_volume(100000, 100, kTcwCalculator) -> 0.001043708859
double liquid_volume(double p, double t, double tcw) noexcept;

// 647.3 held in single precision and widened: the table program's value, and the library default.
inline constexpr double kTcwTables = double(647.3f);
static_assert(kTcwTables == 647.2999877929688);
// The calculator's value in the liquid correlation.
inline constexpr double kTcwCalculator = 647.3;

// The liquid correlation's reducing temperature, chosen once by a program at start.
void set_liquid_critical_temperature(double tcw) noexcept;
double liquid_critical_temperature() noexcept;

// Starting volume (m3/kg) for given pressure p (Pa), temperature estimate t (deg C) and phase
// selector L (100 liquid, 200 vapour, anything else: choose), with the liquid tcw. Always finite
// and positive: a pressure that is not a finite positive number, or a non-finite t, gives the fixed
// near-critical volume 0.7336218 (single); an undefined liquid volume gives the vapour choice; a
// vapour correlation without a usable volume gives the fixed volume.
//   starting_volume(1000000, 100, 0, kTcwTables) -> 0.001043235968 (liquid: P above psat)
//   starting_volume(100000, 100, 0, kTcwTables) -> 1.695532494 (vapour: P below psat)
double starting_volume(double p, double t, std::int32_t L, double tcw) noexcept;

}  // namespace hwprops

// ZEPSA1(psat, t, dpsat).
void ZEPSA1(double& PSAT, const double& T, double& DPSAT);
// ZEPVV1(P, t) and ZEPVL1(P, t): specific volume in m3/kg. ZEPVL1 reduces with
// liquid_critical_temperature().
double ZEPVV1(const double& P, const double& T);
double ZEPVL1(const double& P, const double& T);
// ZEPES1(VI1, VI2, TNEW, VNEW, L): writes the starting volume into VNEW from PGIVEN of SOLVST,
// the temperature TNEW and the phase selector L; copies TNEW into TOLD of SOLVST.
void ZEPES1(const double& VI1, const double& VI2, const double& TNEW, double& VNEW,
            const std::int32_t& L);
