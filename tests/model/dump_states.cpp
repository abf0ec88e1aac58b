// Evaluates requests read from standard input with the property library and writes the results,
// every double as %.17g (which reads back to the same bits), to the file named by argv[1].
// The model's cross-check feeds it and compares the two computations bit for bit.
//
// Requests, one per line (doubles in any form strtod reads, integers in decimal):
//   FE t v                          free energy as ZEPFE1 evaluates it: Z Z1 Z2 Z11 Z12 Z22
//   FW t v                          the same in the arrangement as written
//                                   (free_energy_as_written); both must equal the model's
//   DR t v                          free energy, then the relations: T P V A S U H and the
//                                   derivative set in listing order
//   DZ t v Z Z1 Z2 Z11 Z12 Z22      the relations at given free-energy values
//   ST K X1 X2 t v                  the table row state, then the calculator state (K 1..7 only),
//                                   each T P V A S U H
//   SA t                            saturation line: psat dpsat
//   VV p t                          vapour correlation
//   VL p t tcw                      liquid correlation with the given critical temperature
//   ES p t L tcw                    starting volume
//   SO K VI1 VI2 VO1 VO2 L tcw      one plain solve on the global solver state (solves accumulate):
//                                   VO1 VO2 Z Z1 Z2 Z11 Z12 Z22 L, then the solver state record
// Each output line starts with the request's tag and its sequence number.
#include <hwprops/hwprops.h>
#include "estimates/estimates.h"
#include <hwprops/legacy.h>
#include "solver/pair_core.h"
#include "legacy_records.h"
#include "legacy_reports.h"
#include "../../hwtables/reported_state.h"
#include "../../hwcalc/reported_state.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

double real(const std::string& s) { return std::strtod(s.c_str(), nullptr); }
std::int32_t integer(const std::string& s) {
  return static_cast<std::int32_t>(std::strtol(s.c_str(), nullptr, 10));
}

class Writer {
 public:
  explicit Writer(std::FILE* f) : f_(f) {}
  void begin(const std::string& tag, long n) { std::fprintf(f_, "%s %ld", tag.c_str(), n); }
  void put(double x) { std::fprintf(f_, " %.17g", x); }
  void put(std::int32_t i) { std::fprintf(f_, " %ld", static_cast<long>(i)); }
  void end() { std::fputc('\n', f_); }

 private:
  std::FILE* f_;
};

void put_state(Writer& w, const hwprops::StateProperties& s) {
  for (double x : {s.T, s.P, s.V, s.A, s.S, s.U, s.H}) w.put(x);
}

void put_relations(Writer& w, double t, double v, const double (&z)[6]) {
  double T, P, V, A, S, U, H;
  double d[17];
  ZEPDR1(t, v, z[0], z[1], z[2], z[3], z[4], z[5], T, P, V, A, S, U, H, d[0], d[1], d[2], d[3],
         d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11], d[12], d[13], d[14], d[15], d[16]);
  for (double x : {T, P, V, A, S, U, H}) w.put(x);
  for (double x : d) w.put(x);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dump_states OUTPUT-FILE < requests\n");
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "w");
  if (f == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  Writer w(f);
  std::string line;
  long n = 0;
  while (std::getline(std::cin, line)) {
    const auto a = split(line);
    if (a.empty()) continue;
    ++n;
    const std::string& tag = a[0];
    w.begin(tag, n);
    if (tag == "FE" && a.size() == 3) {
      const double t = real(a[1]), v = real(a[2]);
      double z[6];
      ZEPFE1(t, v, z[0], z[1], z[2], z[3], z[4], z[5]);
      for (double x : z) w.put(x);
    } else if (tag == "FW" && a.size() == 3) {
      const hwprops::FreeEnergy z = hwprops::free_energy_as_written(real(a[1]), real(a[2]));
      for (double x : {z.Z, z.Z1, z.Z2, z.Z11, z.Z12, z.Z22}) w.put(x);
    } else if (tag == "DR" && a.size() == 3) {
      const double t = real(a[1]), v = real(a[2]);
      double z[6];
      ZEPFE1(t, v, z[0], z[1], z[2], z[3], z[4], z[5]);
      put_relations(w, t, v, z);
    } else if (tag == "DZ" && a.size() == 9) {
      const double t = real(a[1]), v = real(a[2]);
      const double z[6] = {real(a[3]), real(a[4]), real(a[5]), real(a[6]), real(a[7]), real(a[8])};
      put_relations(w, t, v, z);
    } else if (tag == "ST" && a.size() == 6) {
      const std::int32_t K = integer(a[1]);
      const double X1 = real(a[2]), X2 = real(a[3]), t = real(a[4]), v = real(a[5]);
      const hwprops::FreeEnergy z = hwprops::free_energy(t, v);
      put_state(w, hwtables::tables_state(K, X1, X2, t, v, z));
      if (K >= 1 && K <= 7) put_state(w, hwcalc::calculator_state(K, X1, X2, t, v, z));
    } else if (tag == "SA" && a.size() == 2) {
      const double t = real(a[1]);
      double psat = 0, dpsat = 0;
      ZEPSA1(psat, t, dpsat);
      w.put(psat);
      w.put(dpsat);
    } else if (tag == "VV" && a.size() == 3) {
      const double p = real(a[1]), t = real(a[2]);
      w.put(ZEPVV1(p, t));
    } else if (tag == "VL" && a.size() == 4) {
      w.put(hwprops::liquid_volume(real(a[1]), real(a[2]), real(a[3])));
    } else if (tag == "ES" && a.size() == 5) {
      w.put(hwprops::starting_volume(real(a[1]), real(a[2]), integer(a[3]), real(a[4])));
    } else if (tag == "SO" && a.size() == 8) {
      const std::int32_t K = integer(a[1]);
      const double VI1 = real(a[2]), VI2 = real(a[3]);
      double VO1 = real(a[4]), VO2 = real(a[5]);
      std::int32_t L = integer(a[6]);
      hwprops::legacy::set_liquid_critical_temperature(real(a[7]));
      double z[6] = {0, 0, 0, 0, 0, 0};
      // The plain iteration of the pair solvers (no root check and recovery, whose starts come from
      // the library's own saturation): the pair core on a copy of SOLVST with ZEPFE1, the estimate step of ZEPES1 and
      // the console report.
      const std::size_t row = (K >= 1 && K <= 6) ? static_cast<std::size_t>(K - 1) : 6;
      hwprops::NewtonVariables n{VI1, VI2, VO1, VO2, {z[0], z[1], z[2], z[3], z[4], z[5]}, L, 0};
      hwprops::SolverRecord record = hwprops::legacy::to_core(SOLVST);
      const double tcw = hwprops::legacy::liquid_critical_temperature();
      hwprops::solve_pair(
          hwprops::kPairs[row], record, n,
          [](double t, double v) {
            hwprops::FreeEnergy e{};
            ZEPFE1(t, v, e.Z, e.Z1, e.Z2, e.Z11, e.Z12, e.Z22);
            return e;
          },
          [tcw](hwprops::SolverRecord& s, double vi1, double vi2, std::int32_t l) {
            hwprops::legacy::estimate_step(s, vi1, vi2, l, tcw);
          },
          hwprops::legacy::write_no_convergence);
      hwprops::legacy::from_core(record, SOLVST);
      w.put(n.VO1);
      w.put(n.VO2);
      for (double x : {n.z.Z, n.z.Z1, n.z.Z2, n.z.Z11, n.z.Z12, n.z.Z22}) w.put(x);
      w.put(n.L);
      const SolvstRecord& s = SOLVST;
      for (double x : {s.F1, s.F2, s.DF1DT, s.DF1DV, s.DF2DV, s.DF2DT, s.TOL1, s.TOL2, s.TNEW,
                       s.VNEW, s.TOLD, s.VOLD, s.PGIVEN})
        w.put(x);
      w.put(s.IPAIR);
    } else {
      std::fprintf(f, " BAD-REQUEST");
    }
    w.end();
  }
  std::fclose(f);
  return 0;
}
