// One fuzz input for the library interface: a solve of any pair, phase, given values and
// estimates, through the C++ entry point and the C one.
//
// Input layout (shorter inputs are padded with zero bytes): byte 0 the pair (0 to 15: the
// fourteen pairs and a number on either side), byte 1 the phase (0 to 3: the three and one
// more), byte 2 the mode and the estimates: bit 0 a temperature estimate, bit 1 a volume
// estimate, bit 2 the given values as raw doubles (any bits: NaN, infinities, subnormals) rather
// than spread over each quantity's range; then x1, x2, the temperature and the volume estimate,
// eight bytes each.
//
// What is checked:
//   - the status is one of the five;
//   - ok: the state has the given values, each within the pair solves' tolerance of 1e-6
//     relative (with the floor of a given value near zero: 1e-3 J/kg, 1e-6 J/(kg K), 1e-3 Pa); its
//     temperature and pressure lie in the range (a pressure at or below zero only for the forced
//     liquid);
//   - two_phase: the quality lies in 0 to 1 (and is the given one for the quality pairs), the
//     state is at the saturation temperature and pressure of its saturated states;
//   - every other status: a message naming the pair, NaN numbers;
//   - the C interface gives the same status, and never lets an exception out.
#pragma once

#include <hwprops/api.h>
#include <hwprops/hwprops_c.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace hwfuzz {

struct ApiInput {
  std::int32_t pair;
  std::int32_t phase;
  double x1, x2;
  std::optional<double> t_estimate, v_estimate;
};

inline double raw_double(const std::uint8_t* p) {
  double x = 0.0;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// A fraction 0 to 1 from eight bytes.
inline double fraction(const std::uint8_t* p) {
  std::uint64_t u = 0;
  std::memcpy(&u, p, sizeof u);
  return static_cast<double>(u >> 11) * (1.0 / 9007199254740992.0);
}

enum class Q { pressure, temperature, volume, energy, enthalpy, entropy, quality };

// The quantities of each pair, in the order of the name (index = pair number).
inline bool quantities(std::int32_t pair, Q& q1, Q& q2) {
  static const Q table[15][2] = {
      {Q::pressure, Q::pressure},    {Q::pressure, Q::energy},      {Q::pressure, Q::entropy},
      {Q::enthalpy, Q::pressure},    {Q::pressure, Q::temperature}, {Q::pressure, Q::volume},
      {Q::enthalpy, Q::volume},      {Q::energy, Q::volume},        {Q::temperature, Q::enthalpy},
      {Q::temperature, Q::entropy},  {Q::temperature, Q::energy},   {Q::volume, Q::entropy},
      {Q::enthalpy, Q::entropy},     {Q::pressure, Q::quality},     {Q::temperature, Q::quality}};
  if (pair < 1 || pair > 14) return false;
  q1 = table[pair][0];
  q2 = table[pair][1];
  return true;
}

// A value spread over (a little beyond) the range of quantity q.
inline double spread(Q q, double f) {
  switch (q) {
    case Q::pressure: return std::exp(std::log(1.0) + f * (std::log(2.0e8) - std::log(1.0)));
    case Q::temperature: return -60.0 + f * 920.0;
    case Q::volume: return std::exp(std::log(4.0e-4) + f * (std::log(1.0e5) - std::log(4.0e-4)));
    case Q::energy: return -3.0e5 + f * 4.5e6;
    case Q::enthalpy: return -3.0e5 + f * 5.0e6;
    case Q::entropy: return -1.0e3 + f * 1.4e4;
    case Q::quality: return -0.2 + f * 1.4;
  }
  return f;
}

inline ApiInput decode(const std::uint8_t* data, std::size_t size) {
  std::uint8_t b[35] = {};
  std::memcpy(b, data, size < sizeof b ? size : sizeof b);
  ApiInput in{};
  in.pair = b[0] % 16;
  in.phase = b[1] % 4;
  const bool raw = (b[2] & 4) != 0;
  Q q1 = Q::pressure;
  Q q2 = Q::pressure;
  const bool known = quantities(in.pair, q1, q2);
  if (raw || !known) {
    in.x1 = raw_double(b + 3);
    in.x2 = raw_double(b + 11);
  } else {
    in.x1 = spread(q1, fraction(b + 3));
    in.x2 = spread(q2, fraction(b + 11));
  }
  if (b[2] & 1) in.t_estimate = raw ? raw_double(b + 19) : spread(Q::temperature, fraction(b + 19));
  if (b[2] & 2) in.v_estimate = raw ? raw_double(b + 27) : spread(Q::volume, fraction(b + 27));
  return in;
}

inline double value_of(Q q, const hwprops::State& s) {
  switch (q) {
    case Q::pressure: return s.pressure;
    case Q::temperature: return s.temperature;
    case Q::volume: return s.volume;
    case Q::energy: return s.internal_energy;
    case Q::enthalpy: return s.enthalpy;
    case Q::entropy: return s.entropy;
    case Q::quality: break;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

// The floor of the tolerance for a given value near zero: the solves judge such a value against
// 1e3 J/kg, 1 J/(kg K) or 1e3 Pa (a liquid's pressure is resolved to about 1e-5 Pa only).
inline double floor_of(Q q) {
  if (q == Q::energy || q == Q::enthalpy) return 1.0e-3;
  if (q == Q::entropy) return 1.0e-6;
  if (q == Q::pressure) return 1.0e-3;
  return 0.0;
}

inline std::string fault(const char* what, const ApiInput& in, const hwprops::Result& r) {
  char text[400];
  std::snprintf(text, sizeof text, "%s: pair %d phase %d x1 %.17g x2 %.17g status %d (%s)", what,
                in.pair, in.phase, in.x1, in.x2, static_cast<int>(r.status), r.message.c_str());
  return text;
}

// The faults of one input, or an empty string.
inline std::string check_api_input(const std::uint8_t* data, std::size_t size) {
  const ApiInput in = decode(data, size);
  const hwprops::Result r =
      hwprops::solve(static_cast<hwprops::Pair>(in.pair), in.x1, in.x2,
                     static_cast<hwprops::Phase>(in.phase), {in.t_estimate, in.v_estimate});
  const int s = static_cast<int>(r.status);
  if (s < 0 || s > static_cast<int>(hwprops::Status::invalid_input)) {
    return fault("status outside the set", in, r);
  }
  Q q1 = Q::pressure;
  Q q2 = Q::pressure;
  const bool known = quantities(in.pair, q1, q2);
  if (r.status == hwprops::Status::ok) {
    if (!known) return fault("ok for an unknown pair", in, r);
    for (const auto& [q, x] : {std::pair{q1, in.x1}, std::pair{q2, in.x2}}) {
      const double got = value_of(q, r.state);
      if (!(std::fabs(got - x) <= 1e-6 * std::fabs(x) + floor_of(q))) {
        return fault("ok state does not have the given values", in, r);
      }
    }
    const bool forced_liquid = in.phase == static_cast<int>(hwprops::Phase::liquid);
    const bool t_in = r.state.temperature >= hwprops::kMinTemperature - 1e-6 &&
                      r.state.temperature <= hwprops::kMaxTemperature + 1e-6;
    const bool p_in = r.state.pressure <= hwprops::kMaxPressure * (1.0 + 1e-6) &&
                      (r.state.pressure > 0.0 || forced_liquid);
    if (!t_in || !p_in) return fault("ok state outside the range", in, r);
  } else if (r.status == hwprops::Status::two_phase) {
    if (!(r.quality >= 0.0 && r.quality <= 1.0)) return fault("quality outside 0 to 1", in, r);
    if (known && q2 == Q::quality && r.quality != in.x2) {
      return fault("quality not the given one", in, r);
    }
    if (r.state.temperature != r.saturation.t || r.state.pressure != r.saturation.p) {
      return fault("mixture off its saturated states", in, r);
    }
  } else {
    if (r.message.empty()) return fault("failure without a message", in, r);
    if (!std::isnan(r.state.temperature) || !std::isnan(r.quality)) {
      return fault("failure with numbers", in, r);
    }
  }
  // The C interface: the same call, the same status.
  hwprops_result c{};
  const double te = in.t_estimate.value_or(0.0);
  const double ve = in.v_estimate.value_or(0.0);
  const int cs = hwprops_solve(in.pair, in.x1, in.x2, in.phase, in.t_estimate ? &te : nullptr,
                               in.v_estimate ? &ve : nullptr, &c);
  const int want[] = {HWPROPS_OK, HWPROPS_TWO_PHASE, HWPROPS_NO_CONVERGENCE, HWPROPS_OUT_OF_RANGE,
                      HWPROPS_INVALID_INPUT};
  if (cs != want[s] || c.status != cs) return fault("the C interface differs", in, r);
  if (c.multiple_states != (r.multiple_states ? 1 : 0)) return fault("C flag differs", in, r);
  return {};
}

}  // namespace hwfuzz
