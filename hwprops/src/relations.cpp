// Thermodynamic relations: the state properties and the derivative set of a solved state, from its
// temperature, volume and the six free-energy values. Every quantity keeps its evaluation order
// and arrangement, because both programs print them to the last digit.
#include <hwprops/relations.h>
#include <hwprops/records.h>

#include <cmath>

namespace hwprops {
namespace {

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
  const NumconRecord& k = NUMCON;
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

}  // namespace

Relations relations(double t, double v, const FreeEnergy& z) noexcept {
  Relations r{};
  StateProperties& s = r.state;
  Derivatives& d = r.derivatives;
  evaluate(t, v, z,
           {s.T, s.P, s.V, s.A, s.S, s.U, s.H, d.DVDHCP, d.DVDPCH, d.DPDTCV, d.DPDVCT, d.DPDVCS,
            d.DSDTCV, d.DSDPCT, d.DSDPCV, d.DSDVCP, d.DHDTCP, d.DHDVCT, d.DHDPCV, d.DTDPCH,
            d.ACVEL, d.CP, d.CV, d.ISENEX});
  return r;
}

StateProperties tables_state(std::int32_t K, double X1, double X2, double t, double v,
                             const FreeEnergy& z) noexcept {
  const NumconRecord& k = NUMCON;
  const double T = t + k.TZERO;
  StateProperties s{};
  s.T = t;
  s.A = z.Z;
  switch (K) {
    case 1:  // P, U
      s.P = X1;
      s.V = v;
      s.S = -z.Z1;
      s.U = X2;
      s.H = X1 * v + X2;
      break;
    case 2:  // P, S
      s.P = X1;
      s.V = v;
      s.S = X2;
      s.U = T * X2 + z.Z;
      s.H = X1 * v + s.U;
      break;
    case 3:  // H, P
      s.P = X2;
      s.V = v;
      s.S = -z.Z1;
      s.U = X1 - X2 * v;
      s.H = X1;
      break;
    case 4:  // P, T: the given temperature, not the solved one, forms U
      s.P = X1;
      s.V = v;
      s.S = -z.Z1;
      s.U = (X2 + k.TZERO) * s.S + z.Z;
      s.H = X1 * v + s.U;
      break;
    case 5:  // P, V
      s.P = X1;
      s.V = X2;
      s.S = -z.Z1;
      s.U = T * s.S + z.Z;
      s.H = X1 * X2 + s.U;
      break;
    case 6:  // H, V
      s.P = -z.Z2;
      s.V = X2;
      s.S = -z.Z1;
      s.U = T * s.S + z.Z;
      s.H = X1;
      break;
    default:  // U, V: the table program sends every selector outside 1 to 6 to this pair
      s.P = -z.Z2;
      s.V = X2;
      s.S = -z.Z1;
      s.U = X1;
      s.H = -z.Z2 * X2 + s.U;
      break;
  }
  return s;
}

StateProperties calculator_state(std::int32_t K, double X1, double X2, double t, double v,
                                 const FreeEnergy& z) noexcept {
  const NumconRecord& k = NUMCON;
  const double T = t + k.TZERO;
  StateProperties s{};
  s.T = t;
  s.V = v;
  s.S = -z.Z1;
  s.P = -z.Z2;
  s.A = z.Z;
  switch (K) {
    case 1:  // P, U
      s.U = X2;
      s.H = X1 * v + X2;
      break;
    case 2:  // P, S
      s.U = z.Z - T * z.Z1;
      s.H = X1 * v + s.U;
      break;
    case 3:  // H, P
      s.U = X1 - X2 * v;
      s.H = X1;
      break;
    case 4:  // P, T: the given temperature forms U
      s.U = z.Z - (X2 + k.TZERO) * z.Z1;
      s.H = X1 * v + s.U;
      break;
    case 5:  // P, V
      s.U = z.Z - T * z.Z1;
      s.H = X1 * X2 + s.U;
      break;
    case 6:  // H, V
      s.U = X1 + z.Z2 * X2;
      s.H = X1;
      break;
    case 7:  // U, V
      s.U = X1;
      s.H = X1 - z.Z2 * X2;
      break;
    default:
      // The calculator stops before solving a selection outside 1 to 7; should one arrive, the
      // state is reported as the free energy gives it, without given values.
      s.U = s.A + T * s.S;
      s.H = s.U + s.P * v;
      break;
  }
  return s;
}

}  // namespace hwprops

void ZEPDR1(const double& T, const double& V, const double& Z, const double& Z1, const double& Z2,
            const double& Z11, const double& Z12, const double& Z22, double& TS, double& P,
            double& VS, double& A, double& S, double& U, double& H, double& DVDHCP,
            double& DVDPCH, double& DPDTCV, double& DPDVCT, double& DPDVCS, double& DSDTCV,
            double& DSDPCT, double& DSDPCV, double& DSDVCP, double& DHDTCP, double& DHDVCT,
            double& DHDPCV, double& DTDPCH, double& ACVEL, double& CP, double& CV,
            double& ISENEX) {
  // The inputs are read once, before any output is written: an output may be an input too.
  const double t = T;
  const double v = V;
  const hwprops::FreeEnergy z{Z, Z1, Z2, Z11, Z12, Z22};
  hwprops::evaluate(t, v, z,
                    {TS,     P,      VS,     A,      S,      U,      H,      DVDHCP,
                     DVDPCH, DPDTCV, DPDVCT, DPDVCS, DSDTCV, DSDPCT, DSDPCV, DSDVCP,
                     DHDTCP, DHDVCT, DHDPCV, DTDPCH, ACVEL,  CP,     CV,     ISENEX});
}
