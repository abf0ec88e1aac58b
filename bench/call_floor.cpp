// The cost of the relations' calling convention alone: a function with ZEPDR1's 32 arguments by
// reference that reads its eight inputs and writes its 24 outputs, with nothing computed between.
// Kept in a file of its own so the benchmark cannot inline it, as it cannot inline ZEPDR1.
#include "call_floor.h"

void relations_call_floor(const double& T, const double& V, const double& Z, const double& Z1,
                          const double& Z2, const double& Z11, const double& Z12,
                          const double& Z22, double& TS, double& P, double& VS, double& A,
                          double& S, double& U, double& H, double& DVDHCP, double& DVDPCH,
                          double& DPDTCV, double& DPDVCT, double& DPDVCS, double& DSDTCV,
                          double& DSDPCT, double& DSDPCV, double& DSDVCP, double& DHDTCP,
                          double& DHDVCT, double& DHDPCV, double& DTDPCH, double& ACVEL,
                          double& CP, double& CV, double& ISENEX) {
  const double t = T, v = V, z = Z, z1 = Z1, z2 = Z2, z11 = Z11, z12 = Z12, z22 = Z22;
  TS = t;
  P = z2;
  VS = v;
  A = z;
  S = z1;
  U = z;
  H = z;
  DVDHCP = z12;
  DVDPCH = z11;
  DPDTCV = z12;
  DPDVCT = z22;
  DPDVCS = z22;
  DSDTCV = z11;
  DSDPCT = z12;
  DSDPCV = z11;
  DSDVCP = z22;
  DHDTCP = z11;
  DHDVCT = z12;
  DHDPCV = v;
  DTDPCH = t;
  ACVEL = z22;
  CP = z11;
  CV = z11;
  ISENEX = z2;
}
