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
#include <cmath>
#include <utility>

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

constexpr Q quantity(Given g) noexcept {
  switch (g) {
    case Given::pressure: return Q::pressure;
    case Given::temperature: return Q::temperature;
    case Given::volume: return Q::volume;
    case Given::energy: return Q::energy;
    case Given::enthalpy: return Q::enthalpy;
    case Given::entropy: return Q::entropy;
  }
  return Q::quality;
}

constexpr PairInfo info_of(const PairDescriptor& row) noexcept {
  return {row.pair, row.api_name, quantity(row.first), quantity(row.second), &row};
}

// Every pair in the API's order, read off the rows of the pair table (the seven of the programs,
// then the five beyond them); the two quality pairs have no Newton row.
const std::array<PairInfo, 14> kPairInfos = [] {
  std::array<PairInfo, 14> infos{};
  std::size_t k = 0;
  for (const PairDescriptor& row : kPairs) infos[k++] = info_of(row);
  for (const PairDescriptor& row : kMorePairRows) infos[k++] = info_of(row);
  infos[k++] = {Pair::pressure_quality, "pressure_quality", Q::pressure, Q::quality, nullptr};
  infos[k++] = {Pair::temperature_quality, "temperature_quality", Q::temperature, Q::quality,
                nullptr};
  return infos;
}();

}  // namespace

const PairInfo* pair_info(Pair pair) noexcept {
  const auto k = static_cast<std::int32_t>(pair);
  if (k < 1 || k > static_cast<std::int32_t>(kPairInfos.size())) return nullptr;
  return &kPairInfos[static_cast<std::size_t>(k - 1)];
}

bool valid_given_values(const PairInfo& info, double x1, double x2) noexcept {
  if (!std::isfinite(x1) || !std::isfinite(x2)) return false;
  for (const auto& [q, x] : {std::pair{info.q1, x1}, std::pair{info.q2, x2}}) {
    if (q == Q::volume && !(x > kNumbers.ZERO)) return false;
    if (q == Q::temperature && !(x + kNumbers.TZERO > kNumbers.ZERO)) return false;
  }
  return true;
}

}  // namespace hwprops::flash
