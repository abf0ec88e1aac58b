// The C++ API's answers for the agreement tests of the Python package, every double in
// hexadecimal so that a comparison is to the last bit. One request per input line:
//   solve <pair selector> <x1> <x2> <phase selector>   ->  status evaluations quality <state>
//   at <t> <v>                                         ->  <state>
//   saturation_t <t> | saturation_p <p>                ->  status <saturation values>
//   transport_solve <pair> <x1> <x2> <phase> | transport_at <t> <v>
//     -> <transport of the state> <5 values of the liquid> <5 values of the vapour>
// where <state> is every property in the order of kStateFields, then metastable and unstable,
// and <transport> is the status, the five values (viscosity, thermal conductivity, kinematic
// viscosity, thermal diffusivity, Prandtl number) and the three flags (viscosity_in_range,
// conductivity_in_range, releases_definition); the phases' values are NaN unless two-phase.
// Inputs are read as hexadecimal or decimal doubles (strtod).
#include <hwprops/api.h>
#include <hwprops/batch.h>
#include <hwprops/transport.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

double number(std::istringstream& in) {
  std::string word;
  in >> word;
  return std::strtod(word.c_str(), nullptr);
}

void print_state(const hwprops::State& s) {
  for (const auto& f : hwprops::kStateFields) std::printf(" %a", s.*f.member);
  std::printf(" %d %d", s.metastable ? 1 : 0, s.unstable ? 1 : 0);
}

void print_values(const hwprops::Transport& t) {
  std::printf(" %a %a %a %a %a", t.viscosity, t.thermal_conductivity, t.kinematic_viscosity,
              t.thermal_diffusivity, t.prandtl);
}

void print_transport(const hwprops::State& s, const hwprops::Saturation& sat) {
  const hwprops::Transport t = hwprops::transport(s);
  std::printf("%d", static_cast<int>(t.status));
  print_values(t);
  std::printf(" %d %d %d", t.viscosity_in_range ? 1 : 0, t.conductivity_in_range ? 1 : 0,
              t.releases_definition ? 1 : 0);
  const hwprops::TwoPhaseTransport two = hwprops::transport(sat, s.equation);
  print_values(two.liquid);
  print_values(two.vapour);
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string what;
    in >> what;
    if (what == "solve") {
      const int pair = static_cast<int>(number(in));
      const double x1 = number(in), x2 = number(in);
      const int phase = static_cast<int>(number(in));
      const hwprops::Result r = hwprops::solve(static_cast<hwprops::Pair>(pair), x1, x2,
                                               static_cast<hwprops::Phase>(phase));
      std::printf("%d %d %a", static_cast<int>(r.status), r.evaluations, r.quality);
      print_state(r.state);
    } else if (what == "at") {
      const double t = number(in), v = number(in);
      print_state(hwprops::at(t, v));
    } else if (what == "saturation_t" || what == "saturation_p") {
      const double x = number(in);
      const hwprops::Saturation s = what == "saturation_p" ? hwprops::saturation_at_pressure(x)
                                                           : hwprops::saturation_at_temperature(x);
      std::printf("%d", static_cast<int>(s.status));
      for (const auto& f : hwprops::kSaturationFields) std::printf(" %a", s.*f.member);
    } else if (what == "transport_solve") {
      const int pair = static_cast<int>(number(in));
      const double x1 = number(in), x2 = number(in);
      const int phase = static_cast<int>(number(in));
      const hwprops::Result r = hwprops::solve(static_cast<hwprops::Pair>(pair), x1, x2,
                                               static_cast<hwprops::Phase>(phase));
      print_transport(r.state, r.saturation);
    } else if (what == "transport_at") {
      const double t = number(in), v = number(in);
      hwprops::Saturation none{};
      none.status = hwprops::SaturationStatus::invalid_input;
      print_transport(hwprops::at(t, v), none);
    } else {
      std::printf("unknown request");
    }
    std::printf("\n");
  }
  return 0;
}
