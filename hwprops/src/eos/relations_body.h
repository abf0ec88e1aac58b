// The relations written once for both of their callers: relations(), which returns them as a
// set, and the legacy routine ZEPDR1, which writes them through its output references. Inline in
// a header so that each caller gets them inline in its own translation unit (both are compiled at
// -O3 without errno; see hwprops/CMakeLists.txt).
#pragma once

#include <hwprops/free_energy.h>

#include <cmath>

#include "numbers.h"

namespace hwprops::detail {

// Where the relations go: one reference per quantity, in the order of ZEPDR1's outputs. ZEPDR1
// binds them to its outputs, relations() to the fields of the set it returns.
struct Outputs {
  double &TS, &P, &VS, &A, &S, &U, &H;
  double &DVDHCP, &DVDPCH, &DPDTCV, &DPDVCT, &DPDVCS, &DSDTCV, &DSDPCT, &DSDPCV, &DSDVCP, &DHDTCP,
      &DHDVCT, &DHDPCV, &DTDPCH, &ACVEL, &CP, &CV, &ISENEX;
};

// The relations themselves, local to this file so that ZEPDR1 gets them inline. Each quantity is
// written into its output as soon as it is formed, in the order of the outputs (so ZEPDR1 stores
// them in that order, and holds few values at a time); every quantity is formed from the inputs
// and earlier quantities held here, never read back from an output, which may be the same
// variable as another.
inline void evaluate(double t, double v, const FreeEnergy& z, const Outputs& o) noexcept {
  const Numbers& k = kNumbers;
  const double Z = z.Z;
  const double Z1 = z.Z1;
  const double Z2 = z.Z2;
  const double Z11 = z.Z11;
  const double Z12 = z.Z12;
  const double Z22 = z.Z22;

  const double T = t + k.TZERO;
  const double D = (Z12 * Z12 - Z11 * Z22) * T;

  const double P = -Z2;
  const double S = -Z1;
  const double A = Z;
  const double U = A + T * S;
  o.TS = t;
  o.P = P;
  o.VS = v;
  o.A = A;
  o.S = S;
  o.U = U;
  o.H = U + P * v;

  // Each quotient that several quantities share is formed once, in the one arrangement they all
  // write it in: Z12/Z11 (DPDVCS, w2), Z22/Z12 (DPDVCS, w2), Z11/Z12 (DSDPCV, DSDVCP) and Z12/Z22
  // (DSDPCT, DSDVCP). Where a divisor is zero a shared quotient may go unused; it costs nothing and
  // changes no result.
  const double Z12_Z11 = Z12 / Z11;
  const double Z22_Z12 = Z22 / Z12;
  const double Z11_Z12 = Z11 / Z12;
  const double Z12_Z22 = Z12 / Z22;

  // Where a divisor is exactly zero and the quantity itself stays finite (DPDVCS and w2 at
  // Z12 = 0, DSDVCP and DTDPCH at Z22 = 0), the quantity is taken from an algebraically
  // equivalent arrangement without that divisor; where the quantity is truly infinite (DSDPCV at
  // Z12 = 0, CP at Z22 = 0, DVDHCP at D = 0, ...) the IEEE result of the usual arrangement stands.
  o.DVDHCP = -(Z12 / D);
  o.DVDPCH = (T * Z11 + v * Z12) / D;
  o.DPDTCV = -Z12;
  o.DPDVCT = -Z22;
  const double DPDVCS = Z12 == k.ZERO ? Z12 * Z12 / Z11 - Z22 : (Z12_Z11 - Z22_Z12) * Z12;
  o.DPDVCS = DPDVCS;
  o.DSDTCV = -Z11;
  o.DSDPCT = Z12_Z22;
  o.DSDPCV = Z11_Z12;
  o.DSDVCP = Z22 == k.ZERO ? Z11 * Z22 / Z12 - Z12 : (Z11_Z12 - Z12_Z22) * Z22;
  const double CP = D / Z22;
  o.DHDTCP = CP;
  o.DHDVCT = -(T * Z12 + v * Z22);
  o.DHDPCV = T * Z11 / Z12 + v;
  o.DTDPCH = Z22 == k.ZERO ? -((T * Z12 + v * Z22) / D) : -((T * Z12 / Z22 + v) / CP);

  const double w2 =
      (Z12 == k.ZERO) ? (Z22 - Z12 * Z12 / Z11) * v * v : (Z22_Z12 - Z12_Z11) * v * v * Z12;
  // A mechanically unstable state (w2 <= 0) has no sound speed and reports 0. A NaN w2 comes from
  // an undefined state (NaN free energy) and stays NaN: printing 0 would make it look valid.
  if (w2 > k.ZERO) {
    o.ACVEL = std::sqrt(w2);
  } else if (std::isnan(w2)) {
    o.ACVEL = w2;
  } else {
    o.ACVEL = k.ZERO;
  }
  o.CP = CP;
  o.CV = -Z11 * T;
  o.ISENEX = DPDVCS / Z2 * v;
}

}  // namespace hwprops::detail
