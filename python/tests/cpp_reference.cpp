// The C++ API's answers for the agreement tests of the Python package, every double in
// hexadecimal so that a comparison is to the last bit. One request per input line:
//   solve <pair selector> <x1> <x2> <phase selector>   ->  status evaluations quality <state>
//   at <t> <v>                                         ->  <state>
//   saturation_t <t> | saturation_p <p>                ->  status <saturation values>
// where <state> is every property in the order of kStateFields, then metastable and unstable.
// Inputs are read as hexadecimal or decimal doubles (strtod).
#include <hwprops/api.h>
#include <hwprops/batch.h>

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
    } else {
      std::printf("unknown request");
    }
    std::printf("\n");
  }
  return 0;
}
