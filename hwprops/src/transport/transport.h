// Transport properties of heavy water: viscosity (IAPWS R17-20), thermal conductivity (IAPWS
// R18-21) and the surface tension of the saturated liquid (IAPWS R5-85(1994)).
//
// Units. The formulation functions take the releases' own variables, T in K and rho in kg/m3, so
// that each line of a release's check table is one call; they return SI values: Pa s, W/(m K),
// N/m. The state functions at the end (transport_2017, transport_with) take the library's state
// variables, t in deg C and v in m3/kg, with T = t + 273.15 and rho = 1/v.
//
// The critical enhancements need thermodynamic derivatives. They take them as parameters
// (CriticalInputs), so that the formulas are the same whichever equation of state supplies them;
// the releases define them with the IAPWS-2017 equation, which transport_2017 uses.
#pragma once

#include <hwprops/free_energy.h>

namespace hwprops::transport_formulas {

// Reducing values shared by both releases.
inline constexpr double kTStar = 643.847;    // K
inline constexpr double kRhoStar = 356.0;    // kg/m3
inline constexpr double kPStar = 21.6618e6;  // Pa
// The reference temperature of the critical enhancement, 1.5 T*: far enough from the critical
// point that its susceptibility stands for the background the enhancement is measured against.
inline constexpr double kTReference = 1.5 * kTStar;  // K, 965.7705

// The thermodynamic inputs of both critical enhancements, all at the state (T, rho) except
// drho_dp_reference, which is at T = kTReference and the same rho. Viscosity reads only the two
// compressibilities; conductivity all four.
struct CriticalInputs {
  double drho_dp;            // (d rho/d p)_T at (T, rho), kg/(m3 Pa)
  double drho_dp_reference;  // (d rho/d p)_T at (kTReference, rho), kg/(m3 Pa)
  double cp;                 // isobaric specific heat at (T, rho), J/(kg K)
  double cv;                 // isochoric specific heat at (T, rho), J/(kg K)
};

// ---- Viscosity, IAPWS R17-20: mu = mu0(T) * mu1(T, rho) * mu2(T, rho) ----

// The dilute-gas viscosity mu0, Pa s.   viscosity_dilute_gas(298.15) -> 1.0035938e-05
double viscosity_dilute_gas(double T) noexcept;

// mu0 * mu1, Pa s: the viscosity without the critical enhancement. This is what the release
// recommends for industrial use and what its Table 3 tabulates.
//   viscosity_background(298.15, 1105) -> 1.0926424e-03
double viscosity_background(double T, double rho) noexcept;

// The correlation length xi of both releases, nm; 0 where the susceptibility difference is not
// positive (away from the critical region). NaN inputs give NaN.
double correlation_length(double T, double rho, const CriticalInputs& c) noexcept;

// The crossover function Y of the viscosity enhancement for xi in nm (xi >= 0), from the
// release's closed form; below kYSeriesBelow from its expansion in powers of q_D xi, since there
// the closed form is a difference of terms up to 1e12 times larger than Y. Relative error at
// most about 1e-8 at any xi (worst just above the switch).
//   viscosity_crossover_y(1.0) -> 0.09863509722 (q_C xi = 0.526, q_D xi = 2.5), Y(0) = 0
inline constexpr double kYSeriesBelow = 0.13;  // nm
double viscosity_crossover_y(double xi) noexcept;

// The critical-enhancement factor mu2 = exp(x_mu * Y(xi)) (1 away from the critical region).
double viscosity_critical_factor(double T, double rho, const CriticalInputs& c) noexcept;

// The full viscosity mu0 * mu1 * mu2, Pa s.
//   viscosity(644.101, 345, inputs of the IAPWS-2017 equation there) -> 4.3225016e-05
double viscosity(double T, double rho, const CriticalInputs& c) noexcept;

// ---- Thermal conductivity, IAPWS R18-21: lambda = lambda0(T) * lambda1(T, rho) + lambda2 ----

// The dilute-gas conductivity lambda0, W/(m K).   conductivity_dilute_gas(298.15) -> 1.77498e-02
double conductivity_dilute_gas(double T) noexcept;

// lambda0 * lambda1, W/(m K): the conductivity without the critical enhancement.
//   conductivity_background(298.15, 1104.5) -> 0.599557
double conductivity_background(double T, double rho) noexcept;

// The crossover function Z(y) of the conductivity enhancement, y = q_D xi, kappa = cp/cv,
// rho_bar = rho/kRhoStar. Z(0) = 0 and Z ~ y/pi for small y: the release cuts Z to 0
// below y = 1.2e-7 because its closed form is only noise there; the arrangement here keeps every
// digit down to y = 0, so it needs no cut-off and has no jump there. (The release's Z at its
// cut-off is 3.8e-8; dropping it moves a conductivity by about 1e-8 of itself at most, in
// states just below 1.5 T*.)
double conductivity_crossover_z(double y, double kappa, double rho_bar) noexcept;

// The critical enhancement lambda2, W/(m K), given the full viscosity mu at the state (Pa s,
// with its own critical enhancement, as the release defines it).
double conductivity_critical(double T, double rho, const CriticalInputs& c, double mu) noexcept;

// The full thermal conductivity, W/(m K); computes the viscosity it needs.
//   thermal_conductivity(644.1, 356, inputs of the IAPWS-2017 equation there) -> 1.278423
double thermal_conductivity(double T, double rho, const CriticalInputs& c) noexcept;

// Both full properties at one state, sharing the correlation length: the cheap way to have both.
struct ViscosityConductivity {
  double viscosity;             // Pa s
  double thermal_conductivity;  // W/(m K)
};
ViscosityConductivity viscosity_and_conductivity(double T, double rho,
                                                 const CriticalInputs& c) noexcept;

// ---- Surface tension of the saturated liquid, IAPWS R5-85(1994) ----

// sigma in N/m for T in K; 0 at the critical temperature, NaN above it (no interface) and for a
// NaN T. Below the range (supercooled liquid) the formula's value.
//   surface_tension(373.15) -> 0.05893 (rounded as the release tabulates it)
double surface_tension(double T) noexcept;

// ---- Ranges of validity (T in K, p in Pa) ----
// Each release holds in the stable fluid region above the melting curves of the ices (Ih, III, V,
// VI, as the IAPWS-2017 release gives them) and, below the triple point, in the vapour at
// pressures up to the sublimation curve (down to 210 K, where that curve's equation ends).
// Outside, the formulas still give values; these say whether a value is within the release.

// T, p is a stable fluid state: not in an ice phase.
bool stable_fluid(double T, double p) noexcept;
// R17-20: to 775 K up to 100 MPa, to 473 K up to 200 MPa, to 373 K up to 960 MPa.
bool viscosity_in_range(double T, double p) noexcept;
// R18-21: to 825 K up to 250 MPa.
bool conductivity_in_range(double T, double p) noexcept;
// R5-85: from 276.95 K (3.8 deg C, the release's first tabulated temperature; the 2017 triple
// point is 276.969 K) to the critical temperature.
bool surface_tension_in_range(double T) noexcept;

// ---- Transport properties of a state (t deg C, v m3/kg) ----

// Which equation of state supplied the density and the derivatives. Only iapws2017 is the
// releases' definition; the transport properties at another equation's state are the releases'
// formulas at that equation's density and derivatives.
enum class Basis { iapws2017, other_equation };

struct Transport {
  double viscosity;             // Pa s
  double thermal_conductivity;  // W/(m K)
  double kinematic_viscosity;   // m2/s, viscosity * v
  double thermal_diffusivity;   // m2/s, thermal_conductivity * v / cp
  double prandtl;               // viscosity * cp / thermal_conductivity
  bool viscosity_in_range;      // viscosity_in_range(T, p) at the equation's pressure
  bool conductivity_in_range;   // conductivity_in_range(T, p)
  Basis basis;
};

// The critical-enhancement inputs from a free energy (deg C, m3/kg, as hwprops::free_energy):
// two evaluations, at (t, v) and at (kTReference - 273.15, v); cp and cv by hwprops::relations.
using FreeEnergyFunction = FreeEnergy (*)(double t, double v);
CriticalInputs critical_inputs(double t, double v, FreeEnergyFunction free_energy) noexcept;

// The transport properties at the single-phase state (t, v) of the given equation of state
// (basis other_equation). The caller knows the phase: for a two-phase mixture give each saturated
// state's (t, v). Inside the spinodal, where (dp/dv)_T > 0, the susceptibility excess is negative
// and both enhancements vanish.
//   transport_with(25, 0.0009, hwprops::free_energy) -> viscosity 1.091241778e-3,
//       thermal_conductivity 0.6050669111, prandtl 7.578448729 (the library's cp), both in range
Transport transport_with(double t, double v, FreeEnergyFunction free_energy) noexcept;

// The releases' definition: the same with the IAPWS-2017 equation (basis iapws2017).
//   transport_2017(25, 0.0009) -> the same viscosity and conductivity (no enhancement there),
//       prandtl 7.486243822 (the 2017 equation's cp)
Transport transport_2017(double t, double v) noexcept;

}  // namespace hwprops::transport_formulas
