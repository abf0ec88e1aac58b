// The legacy routines over the pure core: ZEPFE1, ZEPDR1 and the estimates ZEPSA1, ZEPVV1,
// ZEPVL1, ZEPES1. Each reads its inputs into locals first: a caller may pass one variable as an
// input and an output.
#include <hwprops/free_energy.h>
#include <hwprops/legacy.h>

#include "eos/relations_body.h"
#include "estimates/estimates.h"
#include "legacy_records.h"

void ZEPFE1(const double& T, const double& V, double& Z, double& Z1, double& Z2, double& Z11,
            double& Z12, double& Z22) {
  const double t = T;
  const double v = V;
  const hwprops::FreeEnergy f = hwprops::free_energy(t, v);
  Z = f.Z;
  Z1 = f.Z1;
  Z2 = f.Z2;
  Z11 = f.Z11;
  Z12 = f.Z12;
  Z22 = f.Z22;
}

void ZEPDR1(const double& T, const double& V, const double& Z, const double& Z1, const double& Z2,
            const double& Z11, const double& Z12, const double& Z22, double& TS, double& P,
            double& VS, double& A, double& S, double& U, double& H, double& DVDHCP, double& DVDPCH,
            double& DPDTCV, double& DPDVCT, double& DPDVCS, double& DSDTCV, double& DSDPCT,
            double& DSDPCV, double& DSDVCP, double& DHDTCP, double& DHDVCT, double& DHDPCV,
            double& DTDPCH, double& ACVEL, double& CP, double& CV, double& ISENEX) {
  // The inputs are read once, before any output is written: an output may be an input too.
  const double t = T;
  const double v = V;
  const hwprops::FreeEnergy z{Z, Z1, Z2, Z11, Z12, Z22};
  hwprops::detail::evaluate(t, v, z,
                            {TS,     P,      VS,     A,      S,      U,      H,      DVDHCP,
                             DVDPCH, DPDTCV, DPDVCT, DPDVCS, DSDTCV, DSDPCT, DSDPCV, DSDVCP,
                             DHDTCP, DHDVCT, DHDPCV, DTDPCH, ACVEL,  CP,     CV,     ISENEX});
}

void ZEPSA1(double& PSAT, const double& T, double& DPSAT) {
  const double t = T;
  const hwprops::SaturationLine s = hwprops::saturation_line(t);
  PSAT = s.psat;
  DPSAT = s.dpsat;
}

double ZEPVV1(const double& P, const double& T) {
  const double p = P;
  const double t = T;
  return hwprops::vapour_volume(p, t);
}

double ZEPVL1(const double& P, const double& T) {
  const double p = P;
  const double t = T;
  return hwprops::liquid_volume(p, t, hwprops::legacy::liquid_critical_temperature());
}

void ZEPES1(const double& VI1, const double& VI2, const double& TNEW, double& VNEW,
            const std::int32_t& L) {
  // The two given values play no part in the estimate.
  static_cast<void>(VI1);
  static_cast<void>(VI2);
  const double t = TNEW;
  const std::int32_t selector = L;
  const double p = SOLVST.PGIVEN;
  const double v =
      hwprops::starting_volume(p, t, selector, hwprops::legacy::liquid_critical_temperature());
  SOLVST.TOLD = t;
  VNEW = v;
}
