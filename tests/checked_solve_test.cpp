// The checked pair solve: every solve ends on the stable state of the free energy (references
// from an independent search of the isotherm), rejected results are recovered or reported, a
// solve whose first result passes is left exactly as the plain solve leaves it.
#include <gtest/gtest.h>
#include "check/checked_solve.h"
#include "check/two_phase.h"
#include "estimates/estimates.h"
#include <hwprops/free_energy.h>
#include "solver/newton_core.h"
#include "legacy_reports.h"
#include "solver/pair_core.h"
#include <hwprops/phase_equilibrium.h>
#include <hwprops/legacy.h>
#include <hwprops/legacy.h>
#include <recordio/recordio.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "root_reference.h"

namespace {

using hwprops::kPairs;
using hwprops::NewtonVariables;
using hwprops::SolveOutcome;

const hwprops::PairDescriptor& kPU = kPairs[0];
const hwprops::PairDescriptor& kPS = kPairs[1];
const hwprops::PairDescriptor& kHP = kPairs[2];
const hwprops::PairDescriptor& kPT = kPairs[3];
const hwprops::PairDescriptor& kPV = kPairs[4];
const hwprops::PairDescriptor& kHV = kPairs[5];
const hwprops::PairDescriptor& kUV = kPairs[6];

std::string console_output_of(const std::function<void()>& body) {
  recordio::MemoryStreams io;
  const int status = recordio::run_program(recordio::memory_environment(io), body);
  EXPECT_EQ(status, 0);
  return io.output;
}

struct Solved {
  hwprops::CheckedSolve result;
  NewtonVariables n;
  hwprops::SolverRecord s;
  std::vector<std::string> reports;  // "no convergence" or the cause of a no-valid-state report
};

// A checked solve on a local record with the pure links, the reports collected.
Solved solve(const hwprops::PairDescriptor& row, double VI1, double VI2, double VO1, double VO2,
             std::int32_t L) {
  Solved out{};
  hwprops::SolveLinks links = hwprops::quiet_links();
  links.report = [&](const hwprops::NoConvergenceReport&) {
    out.reports.push_back("no convergence");
  };
  links.report_no_valid_state = [&](const hwprops::NoValidStateReport& r) {
    out.reports.emplace_back(r.cause);
  };
  out.n = NewtonVariables{VI1, VI2, VO1, VO2, {}, L, 0};
  out.result = hwprops::solve_pair_checked(row, out.s, out.n, links);
  return out;
}

// The properties of the state (t, v) that the pairs give.
struct State {
  double t, v, p, h, u, s;
};

State state_at(double t, double v) {
  const hwprops::FreeEnergy z = hwprops::free_energy(t, v);
  const double TK = t + 273.15;
  const double u = z.Z - TK * z.Z1;
  return {t, v, -z.Z2, u - v * z.Z2, u, -z.Z1};
}

void expect_state(const Solved& got, double t, double v) {
  EXPECT_TRUE(got.result.outcome == SolveOutcome::accepted ||
              got.result.outcome == SolveOutcome::recovered);
  EXPECT_LT(got.n.L, hwprops::kGivenUpCount);
  EXPECT_NEAR(got.n.VO1, t, 1e-6);
  EXPECT_NEAR(got.n.VO2 / v, 1.0, 1e-6);
  EXPECT_TRUE(got.reports.empty());
}

// The grid of the ordinary states: pressures 0.05 to 50 MPa, temperatures 5 to 500 deg C, away
// from the saturation line (3 % in pressure) and from the critical point. The reference state of
// each point is the independent search's stable root; the pressure-temperature pair is solved
// with the program's own estimate (L = 0, and L = 100 or 200 by the reference's phase), the three
// pairs of a pressure with an energy or entropy from a temperature estimate 10 K off and volume
// estimate 0.
TEST(SolvePairChecked, EveryGridPointEndsOnTheStableState) {
  const double pressures[] = {0.05e6, 0.1e6, 0.2e6, 0.5e6, 1e6,  2e6,  5e6,
                              10e6,   15e6,  20e6,  25e6,  30e6, 40e6, 50e6};
  const hwprops::CriticalPoint cp = hwprops::equation_critical_point();
  int points = 0;
  for (double P : pressures) {
    for (double t = 5.0; t <= 500.0; t += 15.0) {
      if (t < cp.t) {
        const double psat = hwprops::saturation_at_temperature(t).p;
        if (std::fabs(P - psat) < 0.03 * psat) continue;
      }
      if (std::fabs(t - cp.t) < 5.0 && std::fabs(P - cp.p) < 3e6) continue;
      const root_reference::Isotherm iso = root_reference::search(t, P);
      SCOPED_TRACE(std::to_string(P) + " Pa, " + std::to_string(t) + " C");
      ASSERT_FALSE(std::isnan(iso.stable_v));
      const State ref = state_at(t, iso.stable_v);
      const std::int32_t forced = iso.stable_kind == root_reference::Kind::liquid ? 100 : 200;
      for (std::int32_t L : {0, forced}) {
        SCOPED_TRACE("P,T with L = " + std::to_string(L));
        expect_state(solve(kPT, P, t, 0.0, 0.0, L), t, iso.stable_v);
      }
      {
        SCOPED_TRACE("H,P");
        expect_state(solve(kHP, ref.h, P, t + 10.0, 0.0, 0), t, iso.stable_v);
      }
      {
        SCOPED_TRACE("P,S");
        expect_state(solve(kPS, P, ref.s, t + 10.0, 0.0, 0), t, iso.stable_v);
      }
      {
        SCOPED_TRACE("P,U");
        expect_state(solve(kPU, P, ref.u, t + 10.0, 0.0, 0), t, iso.stable_v);
      }
      ++points;
    }
  }
  EXPECT_GT(points, 300);
}

// The shared reference grid: its rho_stable column is the stable density from an independent
// search; every pressure-temperature solve with the program's own estimate must give it.
TEST(SolvePairChecked, SharedGridDensitiesWithTheProgramsEstimate) {
  std::ifstream in(std::string(HW_SHARED_DATA) + "/pt_grid.csv");
  ASSERT_TRUE(in) << "pt_grid.csv not found";
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("P_MPa", 0) == 0) continue;
    std::stringstream fields(line);
    std::string p_mpa, t_c, phase, rho;
    std::getline(fields, p_mpa, ',');
    std::getline(fields, t_c, ',');
    std::getline(fields, phase, ',');
    std::getline(fields, rho, ',');
    const double P = std::stod(p_mpa) * 1e6;
    const double t = std::stod(t_c);
    const double rho_stable = std::stod(rho);
    SCOPED_TRACE(line);
    const Solved got = solve(kPT, P, t, 0.0, 0.0, 0);
    EXPECT_LT(got.n.L, hwprops::kGivenUpCount);
    // The column holds eight significant digits.
    EXPECT_NEAR(1.0 / got.n.VO2 / rho_stable, 1.0, 1e-7);
    ++rows;
  }
  EXPECT_GT(rows, 100);
}

// The five solves of the fault as filed, through ZEPPT1 on the global SOLVST as the programs
// call it: each ends on the stable state of the independent search, with no report, and L is the
// count of the recovering solve (2 to 1000).
TEST(ZEPPT1, TheFiledFaultsEndOnTheStableState) {
  struct Case {
    double P, t;
    std::int32_t L;
    double wrong_v;  // where the plain iteration ends
    const char* what;
  };
  const Case cases[] = {
      {1e5, 25.0, 0, 1.1698, "a vapour root, from the ordinary-water liquid estimate"},
      {1e5, 50.0, 0, 0.00332, "the artefact root inside the dome"},
      {1e5, 100.0, 0, 1.5249, "the metastable vapour, chosen by the correlation's saturation"},
      {1e5, 100.0, 100, 0.000596, "liquid asked for, a root where pressure rises with volume"},
      {30e6, 350.0, 0, 0.0007675, "compressed liquid, a root beyond the spurious maximum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const root_reference::Isotherm iso = root_reference::search(c.t, c.P);
    // The plain iteration really ends there: on a root of the search other than the stable one.
    hwprops::SolverRecord plain{};
    NewtonVariables pn{c.P, c.t, 0.0, 0.0, {}, c.L, 0};
    hwprops::solve_pair(kPT, plain, pn, hwprops::free_energy, hwprops::quiet_links().estimate,
                        [](const hwprops::NoConvergenceReport&) {});
    EXPECT_NEAR(pn.VO2 / c.wrong_v, 1.0, 2e-3);
    EXPECT_GT(std::fabs(pn.VO2 / iso.stable_v - 1.0), 0.1);

    double VO1 = 0.0, VO2 = 0.0, Z = 0, Z1 = 0, Z2 = 0, Z11 = 0, Z12 = 0, Z22 = 0;
    std::int32_t L = c.L;
    const std::string out =
        console_output_of([&] { ZEPPT1(c.P, c.t, VO1, VO2, Z, Z1, Z2, Z11, Z12, Z22, L); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(VO1, c.t);
    EXPECT_NEAR(VO2 / iso.stable_v, 1.0, 1e-7);
    EXPECT_GE(L, 2);
    EXPECT_LT(L, hwprops::kGivenUpCount);
    // Z ... Z22 are those of the recovering solve's last evaluation: its pressure is P.
    EXPECT_NEAR(-Z2 / c.P, 1.0, 1e-5);
    EXPECT_GT(Z22, 0.0);
    // The recovering solve is the plain iteration from the first liquid start, the liquid
    // correlation's volume scaled to heavy water (1.1 times denser); the count returned is that
    // solve's own, not the sum over the attempts.
    hwprops::SolverRecord retry{};
    const double v0 = hwprops::liquid_volume(c.P, c.t, hwprops::legacy::liquid_critical_temperature());
    NewtonVariables rn{c.P, c.t, 0.0, v0 / 1.1, {}, 0, 0};
    hwprops::solve_pair(kPT, retry, rn, hwprops::free_energy, hwprops::kNoEstimateStep,
                        [](const hwprops::NoConvergenceReport&) {});
    EXPECT_EQ(L, rn.L);
    EXPECT_EQ(VO2, rn.VO2);
    EXPECT_EQ(Z22, rn.z.Z22);
  }
}

// A solve whose first result passes the check is the plain solve, field for field: the
// reference states of the pair solvers, each pair with its reference estimates.
TEST(SolvePairChecked, AcceptedSolveIsThePlainSolveExactly) {
  struct Case {
    double t, v, t_est, v_est;
    std::int32_t L;
  };
  const Case cases[] = {{300.0, 0.05, 290.0, 0.045, 200},
                        {250.0, 0.0011, 240.0, 0.00105, 100},
                        {300.0, 0.05, 290.0, 0.045, 0}};
  for (const Case& c : cases) {
    const State st = state_at(c.t, c.v);
    const double given[7][2] = {{st.p, st.u}, {st.p, st.s}, {st.h, st.p}, {st.p, c.t},
                                {st.p, c.v},  {st.h, c.v},  {st.u, c.v}};
    for (std::size_t k = 0; k < kPairs.size(); ++k) {
      SCOPED_TRACE(std::string(kPairs[k].name) + " at " + std::to_string(c.t));
      hwprops::SolverRecord plain_s{};
      NewtonVariables plain{given[k][0], given[k][1], c.t_est, c.v_est, {}, c.L, 0};
      hwprops::solve_pair(kPairs[k], plain_s, plain, hwprops::free_energy,
                          hwprops::quiet_links().estimate,
                          [](const hwprops::NoConvergenceReport&) {});
      const Solved got = solve(kPairs[k], given[k][0], given[k][1], c.t_est, c.v_est, c.L);
      EXPECT_EQ(got.result.outcome, SolveOutcome::accepted);
      EXPECT_EQ(got.result.solves, 1);
      EXPECT_EQ(std::memcmp(&got.n, &plain, sizeof plain), 0);
      EXPECT_EQ(std::memcmp(&got.s, &plain_s, sizeof plain_s), 0);
    }
  }
}

// A forced phase may be metastable: 1 bar at 110 deg C is a vapour, but with L = 100 the
// superheated liquid of the search is the answer; at 1 MPa and 330 deg C no liquid exists at all
// (its spinodal pressure is about 5 MPa), so the forced liquid falls back to the stable vapour.
TEST(SolvePairChecked, ForcedPhaseKeepsItsMetastableState) {
  struct Case {
    double P, t;
    std::int32_t L;
    root_reference::Kind kind;
  };
  const Case cases[] = {
      {1e5, 110.0, 100, root_reference::Kind::liquid},
      {1e5, 110.0, 0, root_reference::Kind::vapour},
      {1e5, 25.0, 200, root_reference::Kind::vapour},
      {1e6, 330.0, 100, root_reference::Kind::vapour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.t) + " C, L = " + std::to_string(c.L));
    const root_reference::Isotherm iso = root_reference::search(c.t, c.P);
    const double v = root_reference::root_of_kind(iso, c.kind);
    ASSERT_FALSE(std::isnan(v));
    expect_state(solve(kPT, c.P, c.t, 0.0, 0.0, c.L), c.t, v);
  }
}

// Given values inside the free energy's own two-phase region have no single-phase state: the
// solve ends with L = 1001, VO1 and VO2 as after the set-up, the report's cause says why. The
// saturated states at 1 MPa bound the pair values: h between about 0.75e6 and 2.67e6 J/kg.
TEST(SolvePairChecked, GivenValuesInsideTheTwoPhaseRegion) {
  const hwprops::SaturatedStates sat = hwprops::saturation_at_pressure(1e6);
  ASSERT_EQ(sat.status, hwprops::SaturationStatus::ok);
  const double mid_h = 0.5 * (sat.h_liquid + sat.h_vapour);
  const double mid_s = 0.5 * (sat.s_liquid + sat.s_vapour);
  const double mid_u = 0.5 * (sat.u_liquid + sat.u_vapour);
  const double mid_v = 0.5 * (sat.v_liquid + sat.v_vapour);
  const hwprops::SaturatedStates at200 = hwprops::saturation_at_temperature(200.0);
  const double v200 = 0.3 * at200.v_liquid + 0.7 * at200.v_vapour;
  const double h200 = 0.7 * at200.h_liquid + 0.3 * at200.h_vapour;
  const double u200 = 0.7 * at200.u_liquid + 0.3 * at200.u_vapour;
  struct Case {
    const hwprops::PairDescriptor* row;
    double VI1, VI2, VO1, VO2;
    bool two_phase;
    const char* what;
  };
  const Case cases[] = {
      {&kHP, mid_h, 1e6, 150.0, 0.0, true, "H,P: enthalpy between the saturated ones"},
      {&kPS, 1e6, mid_s, 150.0, 0.0, true, "P,S: entropy between"},
      {&kPU, 1e6, mid_u, 150.0, 0.0, true, "P,U: energy between"},
      {&kPV, 1e6, mid_v, 150.0, 0.0, true, "P,V: volume between"},
      {&kHV, h200, v200, 150.0, 0.0, true, "H,V: a 200 C mixture's enthalpy"},
      {&kUV, u200, v200, 150.0, 0.0, true, "U,V: a 200 C mixture's energy"},
      {&kHP, sat.h_liquid - 1e4, 1e6, 150.0, 0.0, false, "H,P: just below the liquid's"},
      {&kHP, sat.h_vapour + 1e4, 1e6, 150.0, 0.0, false, "H,P: just above the vapour's"},
      {&kPT, 1e6, sat.t, 150.0, 0.0, false, "P,T is never two-phase"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hwprops::given_values_two_phase(*c.row, c.VI1, c.VI2), c.two_phase);
    if (!c.two_phase) continue;
    const Solved got = solve(*c.row, c.VI1, c.VI2, c.VO1, c.VO2, 0);
    EXPECT_EQ(got.result.outcome, SolveOutcome::two_phase);
    EXPECT_EQ(got.n.L, hwprops::kGivenUpCount);
    EXPECT_EQ(got.n.MORE, 0);
    ASSERT_EQ(got.reports.size(), 1u);
    EXPECT_EQ(got.reports[0], hwprops::kTwoPhaseCause);
    // The preset outputs of the set-up, else the caller's estimates.
    const bool fixes_volume = c.row->fixes_volume;
    EXPECT_EQ(got.n.VO1, c.VO1);
    EXPECT_EQ(got.n.VO2, (fixes_volume && c.row != &kUV) ? c.VI2 : c.VO2);
  }
}

// A rejected state without a valid one: a given pressure of -4.59 MPa at 0.0018 m3/kg is met
// only at 300 deg C inside the dome, where dP/dv > 0 (the unstable state of the calculator's
// fixture); no temperature gives a stable state of that volume and pressure. The six values are
// NaN so that no listing shows the unstable state as one.
TEST(SolvePairChecked, UnstableStateWithoutRecoveryIsReported) {
  const Solved got = solve(kPV, -4594929.022, 0.0018, 290.0, 0.0, 0);
  EXPECT_EQ(got.result.outcome, SolveOutcome::rejected_no_valid_state);
  EXPECT_EQ(got.result.first.verdict, hwprops::RootVerdict::unstable);
  ASSERT_EQ(got.reports.size(), 1u);
  EXPECT_EQ(got.reports[0], "UNSTABLE STATE");
  EXPECT_EQ(got.n.L, hwprops::kGivenUpCount);
  EXPECT_EQ(got.n.VO1, 290.0);
  EXPECT_EQ(got.n.VO2, 0.0018);
  EXPECT_TRUE(std::isnan(got.n.z.Z));
  EXPECT_TRUE(std::isnan(got.n.z.Z22));
}

// A free energy on which no start converges (a constant set with Z22 = 0: every step divides by
// a zero det): the solve gives up with the first solve's own no-convergence report, once, and its
// outputs. From the caller's own volume estimate nothing else is tried; from the program's own
// estimate (volume 0) the recovery starts run, and fail, first.
TEST(SolvePairChecked, GiveUpWithoutRecoveryKeepsTheFirstReport) {
  struct Case {
    double VO2;
    bool retried;
  };
  const Case cases[] = {{0.001, false}, {0.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.VO2);
    hwprops::SolveLinks links = hwprops::quiet_links();
    links.evaluate = [](double, double) {
      return hwprops::FreeEnergy{1.0, 2.0, -3.0, 4.0, 5.0, 0.0};
    };
    std::vector<hwprops::NoConvergenceReport> reports;
    int no_valid = 0;
    links.report = [&](const hwprops::NoConvergenceReport& r) { reports.push_back(r); };
    links.report_no_valid_state = [&](const hwprops::NoValidStateReport&) { ++no_valid; };
    hwprops::SolverRecord s{};
    NewtonVariables n{1e5, 25.0, 0.0, c.VO2, {}, 0, 0};
    const hwprops::CheckedSolve r = hwprops::solve_pair_checked(kPT, s, n, links);
    EXPECT_EQ(r.outcome, SolveOutcome::gave_up);
    EXPECT_EQ(r.solves > 1, c.retried);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(no_valid, 0);
    EXPECT_EQ(reports[0].VO1, 25.0);
    EXPECT_EQ(reports[0].VO2, c.VO2);
    EXPECT_EQ(reports[0].VNEW, s.VNEW);
    EXPECT_EQ(n.L, hwprops::kGivenUpCount);
    EXPECT_EQ(n.VO2, c.VO2);
  }
}

// The report on the console, in the no-convergence report's layout: an empty first record, the
// heading, the cause as typed, then the six fields (F14.4 for the given values, F14.6 for the
// rest), and a last empty record. F14.4 of -4594929.022 is "-4594929.0220" (13 characters);
// F14.4 of 0.0018 ".0018"; F14.6 of 300 "300.000000"; of 0.0018 ".001800".
TEST(NoValidStateReport, BytesOnTheConsole) {
  const std::string out = console_output_of([] {
    hwprops::legacy::write_no_valid_state(
        {"UNSTABLE STATE", -4594929.022, 0.0018, 290.0, 0.0018, 300.0, 0.0018});
  });
  EXPECT_EQ(out,
            "\r\n         NO VALID STATE FOUND"
            "\r\n         CAUSE: UNSTABLE STATE"
            "\r\n         VI1 = -4594929.0220"
            "\r\n         VI2 =         .0018"
            "\r\n         VO1 =    290.000000"
            "\r\n         VO2 =       .001800"
            "\r\n         TNEW=    300.000000"
            "\r\n         VNEW=       .001800"
            "\r\n"
            "\r\n");
}

}  // namespace
