// The API's records from the core's.
#include "api/state_mapping.h"

#include <hwprops/free_energy.h>
#include <hwprops/relations.h>

#include <charconv>
#include <cstdio>
#include <limits>

#include "common/constants.h"
#include "numbers.h"
#include "phase/isotherm.h"

namespace hwprops::api_detail {
namespace {


std::string describe(const char* pair_name, double x1, double x2, const char* reason) {
  // As long as the C interface's message: a flash's reason names what it tried. The given values
  // as %.12g writes them, by std::to_chars (the same digits, defined so, at a fraction of
  // printf's cost: a refusal costs little more than its message).
  char v1[32];
  char v2[32];
  general_12(x1, v1);
  general_12(x2, v2);
  char text[320];
  std::snprintf(text, sizeof text, "%s x1 = %s, x2 = %s: %s", pair_name, v1, v2, reason);
  return text;
}

}  // namespace

void general_12(double x, char (&out)[32]) noexcept {
  const std::to_chars_result r =
      std::to_chars(out, out + sizeof out - 1, x, std::chars_format::general, 12);
  *r.ptr = '\0';
}

State nan_state(bool unstable) noexcept {
  const double n = kNaN;
  return State{n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, n,
               false, unstable};
}

Saturation no_saturation() noexcept {
  return detail::undefined_states(SaturationStatus::invalid_input, kNaN, kNaN);
}

Result failure(Status status, const char* pair_name, double x1, double x2, const char* reason,
               std::int32_t evaluations) {
  return Result{status, evaluations, describe(pair_name, x1, x2, reason), nan_state(false), kNaN,
                no_saturation()};
}

Result state_result(const State& state, std::int32_t evaluations, bool multiple_states) {
  Result r{Status::ok, evaluations, {}, state, kNaN, no_saturation()};
  r.multiple_states = multiple_states;
  return r;
}

Result mixture_result(const Saturation& sat, double quality, std::int32_t evaluations,
                      bool multiple_states) {
  Result r{Status::two_phase, evaluations, {}, mixture(sat, quality), quality, sat};
  r.multiple_states = multiple_states;
  return r;
}

State mixture(const Saturation& sat, double x) noexcept {
  State m = nan_state(false);
  const double T = sat.t + kNumbers.TZERO;
  const double a_liquid = sat.u_liquid - T * sat.s_liquid;
  const double a_vapour = sat.u_vapour - T * sat.s_vapour;
  m.temperature = sat.t;
  m.pressure = sat.p;
  m.volume = sat.v_liquid + x * (sat.v_vapour - sat.v_liquid);
  m.density = kNumbers.ONE / m.volume;
  m.helmholtz_energy = a_liquid + x * (a_vapour - a_liquid);
  m.entropy = sat.s_liquid + x * (sat.s_vapour - sat.s_liquid);
  m.internal_energy = sat.u_liquid + x * (sat.u_vapour - sat.u_liquid);
  m.enthalpy = sat.h_liquid + x * (sat.h_vapour - sat.h_liquid);
  return m;
}

State properties_at(double t, double v) noexcept { return properties_at(t, v, free_energy(t, v)); }

State properties_at(double t, double v, const FreeEnergy& z) noexcept {
  const Relations r = relations(t, v, z);
  const StateProperties& p = r.state;
  const Derivatives& d = r.derivatives;
  State s{};
  s.temperature = t;
  s.pressure = p.P;
  s.volume = v;
  s.density = kNumbers.ONE / v;
  s.helmholtz_energy = p.A;
  s.entropy = p.S;
  s.internal_energy = p.U;
  s.enthalpy = p.H;
  s.dv_dh_at_p = d.DVDHCP;
  s.dv_dp_at_h = d.DVDPCH;
  s.dp_dt_at_v = d.DPDTCV;
  s.dp_dv_at_t = d.DPDVCT;
  s.dp_dv_at_s = d.DPDVCS;
  s.ds_dt_at_v = d.DSDTCV;
  s.ds_dp_at_t = d.DSDPCT;
  s.ds_dp_at_v = d.DSDPCV;
  s.ds_dv_at_p = d.DSDVCP;
  s.dh_dt_at_p = d.DHDTCP;
  s.dh_dv_at_t = d.DHDVCT;
  s.dh_dp_at_v = d.DHDPCV;
  s.joule_thomson = d.DTDPCH;
  s.speed_of_sound = d.ACVEL;
  s.cp = d.CP;
  s.cv = d.CV;
  s.isentropic_expansion = d.ISENEX;
  s.metastable = false;
  s.unstable = false;
  return s;
}

}  // namespace hwprops::api_detail
