// The seven input-pair solvers: the rows of the pair table and the solvers on the global SOLVST.
//
// Every entry keeps its own arrangement (the enthalpy residual of ZEPHV1 is Z - Z2 * V - Z1 * TK
// while that of ZEPHP1 is Z - V * Z2 - TK * Z1): the last printed digit depends on it.
#include <hwprops/checked_solve.h>
#include <hwprops/newton_core.h>
#include <hwprops/pair_core.h>
#include <hwprops/records.h>
#include <hwprops/solver.h>

#include <array>
#include <cstdint>

#include "solver_links.h"

namespace hwprops {
namespace {

// Pressure P = VI1, internal energy U = VI2.
void set_up_pu(SolvstRecord& s, NewtonVariables& n) {
  s.TNEW = n.VO1;
  s.VNEW = n.VO2;
  s.PGIVEN = n.VI1;
  s.IPAIR = 7;
  s.TOL1 = NUMCON.TOLPC;
  s.TOL2 = NUMCON.TOLPC;
}

void step_pu(SolvstRecord& s, const NewtonVariables& n, double TK, double /*V*/) {
  const FreeEnergy& z = n.z;
  s.F1 = -z.Z2 - n.VI1;            // p - P
  s.F2 = z.Z - z.Z1 * TK - n.VI2;  // u - U
  s.DF1DT = -z.Z12;
  s.DF1DV = -z.Z22;
  s.DF2DT = -z.Z11 * TK;
  s.DF2DV = z.Z2 - z.Z12 * TK;
}

// Pressure P = VI1, entropy S = VI2.
void set_up_ps(SolvstRecord& s, NewtonVariables& n) {
  s.TNEW = n.VO1;
  s.VNEW = n.VO2;
  s.PGIVEN = n.VI1;
  s.IPAIR = 2;
  s.TOL1 = NUMCON.TOLPC;
  s.TOL2 = NUMCON.TOLPC;
}

void step_ps(SolvstRecord& s, const NewtonVariables& n, double /*TK*/, double /*V*/) {
  const FreeEnergy& z = n.z;
  s.F1 = -z.Z2 - n.VI1;  // p - P
  s.F2 = -z.Z1 - n.VI2;  // s - S
  s.DF1DT = -z.Z12;
  s.DF1DV = -z.Z22;
  s.DF2DT = -z.Z11;
  s.DF2DV = s.DF1DT;  // the value just stored: -Z12
}

// Enthalpy H = VI1, pressure P = VI2.
void set_up_hp(SolvstRecord& s, NewtonVariables& n) {
  s.PGIVEN = n.VI2;
  s.TNEW = n.VO1;
  s.VNEW = n.VO2;
  s.IPAIR = 4;
  s.TOL1 = NUMCON.TOLPC;
  s.TOL2 = NUMCON.TOLPC;
}

void step_hp(SolvstRecord& s, const NewtonVariables& n, double TK, double V) {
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
void set_up_pt(SolvstRecord& s, NewtonVariables& n) {
  s.TNEW = n.VI2;
  s.VNEW = n.VO2;
  n.VO1 = n.VI2;
  s.PGIVEN = n.VI1;
  s.IPAIR = 3;
  s.TOL1 = NUMCON.EM4;
  s.TOL2 = NUMCON.EM2;
  s.DF1DT = NUMCON.ONE;
  s.F2 = NUMCON.ZERO;
  s.DF2DT = NUMCON.ONE;
  s.DF2DV = NUMCON.ZERO;
}

void step_pt(SolvstRecord& s, const NewtonVariables& n, double /*TK*/, double /*V*/) {
  const FreeEnergy& z = n.z;
  s.F1 = z.Z2 + n.VI1;  // P - p: the opposite sign of the others, matched by DF1DV = Z22
  s.DF1DV = z.Z22;
}

// Pressure P = VI1, volume V = VI2: the volume is fixed and preset as the result; the step is a
// temperature step -F1 / DF1DT.
void set_up_pv(SolvstRecord& s, NewtonVariables& n) {
  s.TNEW = n.VO1;
  s.VNEW = n.VI2;
  n.VO2 = n.VI2;
  s.PGIVEN = n.VI1;
  s.IPAIR = 6;
  s.TOL1 = NUMCON.TOLPC;
  s.TOL2 = NUMCON.ONE;
  s.DF1DV = NUMCON.ONE;
  s.F2 = NUMCON.ZERO;
  s.DF2DT = NUMCON.ZERO;
  s.DF2DV = NUMCON.ONE;
}

void step_pv(SolvstRecord& s, const NewtonVariables& n, double /*TK*/, double /*V*/) {
  const FreeEnergy& z = n.z;
  s.F1 = -z.Z2 - n.VI1;  // p - P
  s.DF1DT = -z.Z12;
}

// Enthalpy H = VI1, volume V = VI2: as the pressure-volume pair, but PGIVEN is left as the last
// pressure-pair solve set it.
void set_up_hv(SolvstRecord& s, NewtonVariables& n) {
  s.TNEW = n.VO1;
  s.VNEW = n.VI2;
  n.VO2 = n.VI2;
  s.IPAIR = 8;
  s.TOL1 = NUMCON.TOLPC;
  s.TOL2 = NUMCON.ONE;
  s.DF1DV = NUMCON.ZERO;
  s.F2 = NUMCON.ZERO;
  s.DF2DT = NUMCON.ZERO;
  s.DF2DV = NUMCON.ONE;
}

void step_hv(SolvstRecord& s, const NewtonVariables& n, double TK, double V) {
  const FreeEnergy& z = n.z;
  s.F1 = z.Z - z.Z2 * V - z.Z1 * TK - n.VI1;  // h - H
  s.DF1DT = -(TK * z.Z11) - z.Z12 * V;
}

// Internal energy U = VI1, volume V = VI2: the volume is fixed but not preset, so a solve that
// gives up returns the caller's volume estimate; the energy tolerance is EM5, ten times tighter
// than TOLPC. PGIVEN is left alone.
void set_up_uv(SolvstRecord& s, NewtonVariables& n) {
  s.TNEW = n.VO1;
  s.VNEW = n.VI2;
  s.IPAIR = 1;
  s.TOL1 = NUMCON.EM5;
  s.TOL2 = NUMCON.ONE;
  s.DF1DV = NUMCON.ONE;
  s.F2 = NUMCON.ZERO;
  s.DF2DT = NUMCON.ZERO;
  s.DF2DV = NUMCON.ONE;
}

void step_uv(SolvstRecord& s, const NewtonVariables& n, double TK, double /*V*/) {
  const FreeEnergy& z = n.z;
  s.F1 = z.Z - z.Z1 * TK - n.VI1;  // u - U
  s.DF1DT = -(z.Z11 * TK);
}

// The links of the library's own solves: ZEPFE1, ZEPES1 on the global SOLVST, and the console.
const SolveLinks& console_links() {
  static const SolveLinks links{detail::zepfe1_values, detail::zepes1_step, write_no_convergence,
                                write_no_valid_state};
  return links;
}

// One of the seven solvers on the global SOLVST: the arguments copied in, the checked solve run,
// the results written last.
void solve_on_solvst(const PairRow& row, const double& VI1, const double& VI2, double& VO1,
                     double& VO2, double& Z, double& Z1, double& Z2, double& Z11, double& Z12,
                     double& Z22, std::int32_t& L) {
  NewtonVariables n{VI1, VI2, VO1, VO2, {Z, Z1, Z2, Z11, Z12, Z22}, L, 0};
  solve_pair_checked(row, SOLVST, n, console_links());
  VO1 = n.VO1;
  VO2 = n.VO2;
  Z = n.z.Z;
  Z1 = n.z.Z1;
  Z2 = n.z.Z2;
  Z11 = n.z.Z11;
  Z12 = n.z.Z12;
  Z22 = n.z.Z22;
  L = n.L;
}

}  // namespace

const std::array<PairRow, 7> kPairRows{{
    {"ZEPPU1", 7, false, &set_up_pu, &step_pu},
    {"ZEPPS1", 2, false, &set_up_ps, &step_ps},
    {"ZEPHP1", 4, false, &set_up_hp, &step_hp},
    {"ZEPPT1", 3, false, &set_up_pt, &step_pt},
    {"ZEPPV1", 6, true, &set_up_pv, &step_pv},
    {"ZEPHV1", 8, true, &set_up_hv, &step_hv},
    {"ZEPUV1", 1, true, &set_up_uv, &step_uv},
}};

}  // namespace hwprops

void ZEPPU1(const double& VI1, const double& VI2, double& VO1, double& VO2, double& Z, double& Z1,
            double& Z2, double& Z11, double& Z12, double& Z22, std::int32_t& L) {
  hwprops::solve_on_solvst(hwprops::kPairRows[0], VI1, VI2, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L);
}

void ZEPPS1(const double& VI1, const double& VI2, double& VO1, double& VO2, double& Z, double& Z1,
            double& Z2, double& Z11, double& Z12, double& Z22, std::int32_t& L) {
  hwprops::solve_on_solvst(hwprops::kPairRows[1], VI1, VI2, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L);
}

void ZEPHP1(const double& VI1, const double& VI2, double& VO1, double& VO2, double& Z, double& Z1,
            double& Z2, double& Z11, double& Z12, double& Z22, std::int32_t& L) {
  hwprops::solve_on_solvst(hwprops::kPairRows[2], VI1, VI2, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L);
}

void ZEPPT1(const double& VI1, const double& VI2, double& VO1, double& VO2, double& Z, double& Z1,
            double& Z2, double& Z11, double& Z12, double& Z22, std::int32_t& L) {
  hwprops::solve_on_solvst(hwprops::kPairRows[3], VI1, VI2, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L);
}

void ZEPPV1(const double& VI1, const double& VI2, double& VO1, double& VO2, double& Z, double& Z1,
            double& Z2, double& Z11, double& Z12, double& Z22, std::int32_t& L) {
  hwprops::solve_on_solvst(hwprops::kPairRows[4], VI1, VI2, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L);
}

void ZEPHV1(const double& VI1, const double& VI2, double& VO1, double& VO2, double& Z, double& Z1,
            double& Z2, double& Z11, double& Z12, double& Z22, std::int32_t& L) {
  hwprops::solve_on_solvst(hwprops::kPairRows[5], VI1, VI2, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L);
}

void ZEPUV1(const double& VI1, const double& VI2, double& VO1, double& VO2, double& Z, double& Z1,
            double& Z2, double& Z11, double& Z12, double& Z22, std::int32_t& L) {
  hwprops::solve_on_solvst(hwprops::kPairRows[6], VI1, VI2, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L);
}
