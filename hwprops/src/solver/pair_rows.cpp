// The rows of the pair table: each pair's set-up and step entries.
//
// Every entry keeps its own arrangement (the enthalpy residual of ZEPHV1 is Z - Z2 * V - Z1 * TK
// while that of ZEPHP1 is Z - V * Z2 - TK * Z1): the last printed digit depends on it.
#include "solver/newton_core.h"
#include "solver/pair_core.h"
#include "numbers.h"

#include <array>
#include <cstdint>

namespace hwprops {
namespace {

// Pressure P = VI1, internal energy U = VI2.
void set_up_pu(SolverRecord& s, NewtonVariables& n) {
  s.TNEW = n.VO1;
  s.VNEW = n.VO2;
  s.PGIVEN = n.VI1;
  s.TOL1 = kNumbers.TOLPC;
  s.TOL2 = kNumbers.TOLPC;
}

void step_pu(SolverRecord& s, const NewtonVariables& n, double TK, double /*V*/) {
  const FreeEnergy& z = n.z;
  s.F1 = -z.Z2 - n.VI1;            // p - P
  s.F2 = z.Z - z.Z1 * TK - n.VI2;  // u - U
  s.DF1DT = -z.Z12;
  s.DF1DV = -z.Z22;
  s.DF2DT = -z.Z11 * TK;
  s.DF2DV = z.Z2 - z.Z12 * TK;
}

// Pressure P = VI1, entropy S = VI2.
void set_up_ps(SolverRecord& s, NewtonVariables& n) {
  s.TNEW = n.VO1;
  s.VNEW = n.VO2;
  s.PGIVEN = n.VI1;
  s.TOL1 = kNumbers.TOLPC;
  s.TOL2 = kNumbers.TOLPC;
}

void step_ps(SolverRecord& s, const NewtonVariables& n, double /*TK*/, double /*V*/) {
  const FreeEnergy& z = n.z;
  s.F1 = -z.Z2 - n.VI1;  // p - P
  s.F2 = -z.Z1 - n.VI2;  // s - S
  s.DF1DT = -z.Z12;
  s.DF1DV = -z.Z22;
  s.DF2DT = -z.Z11;
  s.DF2DV = s.DF1DT;  // the value just stored: -Z12
}

// Enthalpy H = VI1, pressure P = VI2.
void set_up_hp(SolverRecord& s, NewtonVariables& n) {
  s.PGIVEN = n.VI2;
  s.TNEW = n.VO1;
  s.VNEW = n.VO2;
  s.TOL1 = kNumbers.TOLPC;
  s.TOL2 = kNumbers.TOLPC;
}

void step_hp(SolverRecord& s, const NewtonVariables& n, double TK, double V) {
  const FreeEnergy& z = n.z;
  s.F1 = z.Z - V * z.Z2 - TK * z.Z1 - n.VI1;  // h - H
  s.F2 = -(n.VI2 + z.Z2);                     // p - P
  s.DF1DT = -(V * z.Z12 + TK * z.Z11);
  s.DF1DV = -(V * z.Z22 + TK * z.Z12);
  s.DF2DT = -z.Z12;
  s.DF2DV = -z.Z22;
}

// Pressure P = VI1, temperature T = VI2: the temperature is fixed and preset as the result; the
// constant entries reduce the step to a volume step -F1 / Z22.
void set_up_pt(SolverRecord& s, NewtonVariables& n) {
  s.TNEW = n.VI2;
  s.VNEW = n.VO2;
  n.VO1 = n.VI2;
  s.PGIVEN = n.VI1;
  s.TOL1 = kNumbers.EM4;
  s.TOL2 = kNumbers.EM2;
  s.DF1DT = kNumbers.ONE;
  s.F2 = kNumbers.ZERO;
  s.DF2DT = kNumbers.ONE;
  s.DF2DV = kNumbers.ZERO;
}

void step_pt(SolverRecord& s, const NewtonVariables& n, double /*TK*/, double /*V*/) {
  const FreeEnergy& z = n.z;
  s.F1 = z.Z2 + n.VI1;  // P - p: the opposite sign of the others, matched by DF1DV = Z22
  s.DF1DV = z.Z22;
}

// Pressure P = VI1, volume V = VI2: the volume is fixed and preset as the result; the step is a
// temperature step -F1 / DF1DT.
void set_up_pv(SolverRecord& s, NewtonVariables& n) {
  s.TNEW = n.VO1;
  s.VNEW = n.VI2;
  n.VO2 = n.VI2;
  s.PGIVEN = n.VI1;
  s.TOL1 = kNumbers.TOLPC;
  s.TOL2 = kNumbers.ONE;
  s.DF1DV = kNumbers.ONE;
  s.F2 = kNumbers.ZERO;
  s.DF2DT = kNumbers.ZERO;
  s.DF2DV = kNumbers.ONE;
}

void step_pv(SolverRecord& s, const NewtonVariables& n, double /*TK*/, double /*V*/) {
  const FreeEnergy& z = n.z;
  s.F1 = -z.Z2 - n.VI1;  // p - P
  s.DF1DT = -z.Z12;
}

// Enthalpy H = VI1, volume V = VI2: as the pressure-volume pair, but PGIVEN is left as the last
// pressure-pair solve set it.
void set_up_hv(SolverRecord& s, NewtonVariables& n) {
  s.TNEW = n.VO1;
  s.VNEW = n.VI2;
  n.VO2 = n.VI2;
  s.TOL1 = kNumbers.TOLPC;
  s.TOL2 = kNumbers.ONE;
  s.DF1DV = kNumbers.ZERO;
  s.F2 = kNumbers.ZERO;
  s.DF2DT = kNumbers.ZERO;
  s.DF2DV = kNumbers.ONE;
}

void step_hv(SolverRecord& s, const NewtonVariables& n, double TK, double V) {
  const FreeEnergy& z = n.z;
  s.F1 = z.Z - z.Z2 * V - z.Z1 * TK - n.VI1;  // h - H
  s.DF1DT = -(TK * z.Z11) - z.Z12 * V;
}

// Internal energy U = VI1, volume V = VI2: the volume is fixed but not preset, so a solve that
// gives up returns the caller's volume estimate; the energy tolerance is EM5, ten times tighter
// than TOLPC. PGIVEN is left alone.
void set_up_uv(SolverRecord& s, NewtonVariables& n) {
  s.TNEW = n.VO1;
  s.VNEW = n.VI2;
  s.TOL1 = kNumbers.EM5;
  s.TOL2 = kNumbers.ONE;
  s.DF1DV = kNumbers.ONE;
  s.F2 = kNumbers.ZERO;
  s.DF2DT = kNumbers.ZERO;
  s.DF2DV = kNumbers.ONE;
}

void step_uv(SolverRecord& s, const NewtonVariables& n, double TK, double /*V*/) {
  const FreeEnergy& z = n.z;
  s.F1 = z.Z - z.Z1 * TK - n.VI1;  // u - U
  s.DF1DT = -(z.Z11 * TK);
}

}  // namespace

const std::array<PairDescriptor, 7> kPairs{{
    {"ZEPPU1", 7, false, &set_up_pu, &step_pu, Pair::pressure_energy, "pressure_energy",
     Given::pressure, Given::energy},
    {"ZEPPS1", 2, false, &set_up_ps, &step_ps, Pair::pressure_entropy, "pressure_entropy",
     Given::pressure, Given::entropy},
    {"ZEPHP1", 4, false, &set_up_hp, &step_hp, Pair::enthalpy_pressure, "enthalpy_pressure",
     Given::enthalpy, Given::pressure},
    {"ZEPPT1", 3, false, &set_up_pt, &step_pt, Pair::pressure_temperature, "pressure_temperature",
     Given::pressure, Given::temperature},
    {"ZEPPV1", 6, true, &set_up_pv, &step_pv, Pair::pressure_volume, "pressure_volume",
     Given::pressure, Given::volume},
    {"ZEPHV1", 8, true, &set_up_hv, &step_hv, Pair::enthalpy_volume, "enthalpy_volume",
     Given::enthalpy, Given::volume},
    {"ZEPUV1", 1, true, &set_up_uv, &step_uv, Pair::energy_volume, "energy_volume",
     Given::energy, Given::volume},
}};

}  // namespace hwprops
