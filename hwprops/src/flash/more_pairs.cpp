// Rows of the Newton core for the pairs beyond the seven of the programs.
//
// The core pairs each residual with the given value of the same position (F1 with VI1, F2 with
// VI2) and judges it relative to that value. A fixed temperature or volume is x1 of its pair,
// so its residual is F1 = 0 with the unit row, as the pressure-temperature row fixes its
// temperature in the second position; the step then moves only the other variable.
#include "solver/newton_core.h"
#include "solver/pair_core.h"
#include "solver/pairs.h"
#include "numbers.h"
#include "solver/solver_record.h"

#include <array>

#include "more_pairs.h"

namespace hwprops::flash {
namespace {

// Temperature T = VI1 fixed and preset as the result: F1 = 0, the step is -F2 / DF2DV in volume.
void set_up_fixed_temperature(SolverRecord& s, NewtonVariables& n) {
  s.TNEW = n.VI1;
  s.VNEW = n.VO2;
  n.VO1 = n.VI1;
  s.TOL1 = kNumbers.ONE;
  s.TOL2 = kNumbers.TOLPC;
  s.F1 = kNumbers.ZERO;
  s.DF1DT = kNumbers.ONE;
  s.DF1DV = kNumbers.ZERO;
  s.DF2DT = kNumbers.ZERO;
}

void step_th(SolverRecord& s, const NewtonVariables& n, double TK, double V) {
  const FreeEnergy& z = n.z;
  s.F2 = z.Z - V * z.Z2 - TK * z.Z1 - n.VI2;  // h - H
  s.DF2DV = -(V * z.Z22 + TK * z.Z12);
}

void step_ts(SolverRecord& s, const NewtonVariables& n, double /*TK*/, double /*V*/) {
  const FreeEnergy& z = n.z;
  s.F2 = -z.Z1 - n.VI2;  // s - S
  s.DF2DV = -z.Z12;
}

void step_tu(SolverRecord& s, const NewtonVariables& n, double TK, double /*V*/) {
  const FreeEnergy& z = n.z;
  s.F2 = z.Z - TK * z.Z1 - n.VI2;  // u - U
  s.DF2DV = z.Z2 - TK * z.Z12;
}

// Volume V = VI1 fixed and preset as the result: F1 = 0, the step is -F2 / DF2DT in temperature.
void set_up_vs(SolverRecord& s, NewtonVariables& n) {
  s.TNEW = n.VO1;
  s.VNEW = n.VI1;
  n.VO2 = n.VI1;
  s.TOL1 = kNumbers.ONE;
  s.TOL2 = kNumbers.TOLPC;
  s.F1 = kNumbers.ZERO;
  s.DF1DT = kNumbers.ZERO;
  s.DF1DV = kNumbers.ONE;
  s.DF2DV = kNumbers.ZERO;
}

void step_vs(SolverRecord& s, const NewtonVariables& n, double /*TK*/, double /*V*/) {
  const FreeEnergy& z = n.z;
  s.F2 = -z.Z1 - n.VI2;  // s - S
  s.DF2DT = -z.Z11;
}

// Enthalpy H = VI1, entropy S = VI2.
void set_up_hs(SolverRecord& s, NewtonVariables& n) {
  s.TNEW = n.VO1;
  s.VNEW = n.VO2;
  s.TOL1 = kNumbers.TOLPC;
  s.TOL2 = kNumbers.TOLPC;
}

void step_hs(SolverRecord& s, const NewtonVariables& n, double TK, double V) {
  const FreeEnergy& z = n.z;
  s.F1 = z.Z - V * z.Z2 - TK * z.Z1 - n.VI1;  // h - H
  s.F2 = -z.Z1 - n.VI2;                       // s - S
  s.DF1DT = -(V * z.Z12 + TK * z.Z11);
  s.DF1DV = -(V * z.Z22 + TK * z.Z12);
  s.DF2DT = -z.Z11;
  s.DF2DV = -z.Z12;
}

}  // namespace

const std::array<PairDescriptor, 5> kMorePairRows{{
    {"temperature_enthalpy", 9, false, &set_up_fixed_temperature, &step_th,
     Pair::temperature_enthalpy, "temperature_enthalpy", Given::temperature, Given::enthalpy},
    {"temperature_entropy", 10, false, &set_up_fixed_temperature, &step_ts,
     Pair::temperature_entropy, "temperature_entropy", Given::temperature, Given::entropy},
    {"temperature_energy", 11, false, &set_up_fixed_temperature, &step_tu,
     Pair::temperature_energy, "temperature_energy", Given::temperature, Given::energy},
    {"volume_entropy", 12, true, &set_up_vs, &step_vs, Pair::volume_entropy, "volume_entropy",
     Given::volume, Given::entropy},
    {"enthalpy_entropy", 13, false, &set_up_hs, &step_hs, Pair::enthalpy_entropy,
     "enthalpy_entropy", Given::enthalpy, Given::entropy},
}};
namespace {

const std::array<PairSpec, 14> kSpecs{{
    {Pair::pressure_energy, "pressure_energy", Q::pressure, Q::energy, &kPairs[0]},
    {Pair::pressure_entropy, "pressure_entropy", Q::pressure, Q::entropy, &kPairs[1]},
    {Pair::enthalpy_pressure, "enthalpy_pressure", Q::enthalpy, Q::pressure, &kPairs[2]},
    {Pair::pressure_temperature, "pressure_temperature", Q::pressure, Q::temperature,
     &kPairs[3]},
    {Pair::pressure_volume, "pressure_volume", Q::pressure, Q::volume, &kPairs[4]},
    {Pair::enthalpy_volume, "enthalpy_volume", Q::enthalpy, Q::volume, &kPairs[5]},
    {Pair::energy_volume, "energy_volume", Q::energy, Q::volume, &kPairs[6]},
    {Pair::temperature_enthalpy, "temperature_enthalpy", Q::temperature, Q::enthalpy,
     &kMorePairRows[0]},
    {Pair::temperature_entropy, "temperature_entropy", Q::temperature, Q::entropy,
     &kMorePairRows[1]},
    {Pair::temperature_energy, "temperature_energy", Q::temperature, Q::energy,
     &kMorePairRows[2]},
    {Pair::volume_entropy, "volume_entropy", Q::volume, Q::entropy, &kMorePairRows[3]},
    {Pair::enthalpy_entropy, "enthalpy_entropy", Q::enthalpy, Q::entropy, &kMorePairRows[4]},
    {Pair::pressure_quality, "pressure_quality", Q::pressure, Q::quality, nullptr},
    {Pair::temperature_quality, "temperature_quality", Q::temperature, Q::quality, nullptr},
}};

}  // namespace

const PairSpec* pair_spec(Pair pair) noexcept {
  const auto k = static_cast<std::int32_t>(pair);
  if (k < 1 || k > static_cast<std::int32_t>(kSpecs.size())) return nullptr;
  return &kSpecs[static_cast<std::size_t>(k - 1)];
}

}  // namespace hwprops::flash
