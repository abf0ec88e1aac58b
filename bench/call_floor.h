#pragma once

// ZEPDR1's calling convention with nothing computed (see call_floor.cpp).
void relations_call_floor(const double& T, const double& V, const double& Z, const double& Z1,
                          const double& Z2, const double& Z11, const double& Z12,
                          const double& Z22, double& TS, double& P, double& VS, double& A,
                          double& S, double& U, double& H, double& DVDHCP, double& DVDPCH,
                          double& DPDTCV, double& DPDVCT, double& DPDVCS, double& DSDTCV,
                          double& DSDPCT, double& DSDPCV, double& DSDVCP, double& DHDTCP,
                          double& DHDVCT, double& DHDPCV, double& DTDPCH, double& ACVEL,
                          double& CP, double& CV, double& ISENEX);
