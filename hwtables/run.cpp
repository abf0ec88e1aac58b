#include "run.h"

#include <hwprops/hwprops.h>
#include <hwprops/legacy.h>

#include "pages.h"
#include "reported_state.h"
#include "set_table.h"

namespace hwtables {
namespace {

// The table program's reducing temperature of the liquid correlation: 647.3 held in single
// precision, as the program has always computed its starting volumes.
constexpr double kLiquidCriticalTemperature = double(647.3f);

// The routine of selector K: every K outside 1 to 6 is sent to the energy-volume routine (7).
const hwprops::legacy::PairRoutineEntry& routine_of(std::int32_t K) noexcept {
  return *hwprops::legacy::pair_routine((K >= 1 && K <= 6) ? K : 7);
}

// One record with a blank control character. It has no continue item, so on a terminal the input is
// typed on the line after the prompt.
inline constexpr recordio::Format kPrompt{
    R"f((1X, "Please Enter K,L,VI1,VI2,VO1,VO2 (enter ^Z to quit)"))f"};

}  // namespace

void body() {
  // The table program's reducing temperature of the liquid correlation, set on every run so that a
  // run in the same process after a calculator run starts from the same estimates as the program
  // does.
  hwprops::legacy::set_liquid_critical_temperature(kLiquidCriticalTemperature);

  recordio::Unit& console = recordio::console();
  SetTable table;
  print_table1_header(console);

  // The read's destinations live across sets: a null value or a slash leaves a destination as the
  // previous set left it, and after a solve VO1, VO2 and L hold the solved temperature and volume
  // and the evaluation count. Zero before the first read.
  InputSet io{};
  hwprops::FreeEnergy z{};
  for (;;) {
    recordio::write(console, kPrompt, {});
    const recordio::ReadResult result =
        recordio::read({&io.K, &io.L, &io.VI1, &io.VI2, &io.VO1, &io.VO2}, true);
    if (result == recordio::ReadResult::end_of_input) break;

    const InputSet as_read = io;
    // No test of anything the solver returns: a solve that gives up has written its report and
    // comes back with L = 1001, and the set is printed with what it left.
    routine_of(io.K).solve(io.VI1, io.VI2, io.VO1, io.VO2, z.Z, z.Z1, z.Z2, z.Z11, z.Z12, z.Z22,
                           io.L);
    const hwprops::Relations relations = hwprops::relations(io.VO1, io.VO2, z);
    const hwprops::StateProperties state = tables_state(io.K, io.VI1, io.VI2, io.VO1, io.VO2, z);

    const std::int32_t number =
        table.add(SetRecord{as_read, state.T, state.P, z, relations.derivatives});
    print_table1_row(console, Table1Row{state.T, state.P, state.V, state.H, state.U, state.S,
                                        state.A, io.L, number});
  }

  print_remaining_pages(console, table);
  recordio::stop();
}

int run(const recordio::Environment& env) {
  // A run is a program start: the solver state starts zero, also for a run after another one in the
  // same process.
  SOLVST = SolvstRecord{};
  return recordio::run_program(env, &body);
}

}  // namespace hwtables
