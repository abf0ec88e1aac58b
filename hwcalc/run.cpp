#include "run.h"

#include <hwprops/free_energy.h>
#include <hwprops/legacy.h>

#include <cstddef>
#include <cstdint>

#include "devices.h"
#include "listing.h"
#include "selection.h"

namespace hwcalc {
namespace {

constexpr recordio::Format kMenu{
    R"f((/, 10X, "SELECT ONE", /, /, 10X, "1-   P & U ", /, 10X, "2-   P & S ", /, 10X, )f"
    R"f("3-   H & P ", /, 10X, "4-   P & T ", /, 10X, "5-   P & V ", /, 10X, "6-   H & V ", /, )f"
    R"f(10X, "7-   U & V ", /))f"};
// A prompt keeps its line open, so that the answer is typed on the prompt's line.
constexpr recordio::Format kPrompt{R"f((A, \))f"};
// Six record ends and no values: seven empty records between a read and the next prompt.
constexpr recordio::Format kSevenEmpty{R"f((/, /, /, /, /, /))f"};

constexpr std::int32_t kPrinterUnit = 3;
constexpr std::int32_t kMaxPasses = 50;

// The dialogue variables. They live for the whole run and nothing is reset between passes: a value
// left alone by a null input value (a comma) keeps what the previous pass gave it, and zero before
// the first pass, so a first selection typed as a bare comma reads as 0 and stops the program.
struct Dialogue {
  std::int32_t selection = 0;
  double VI1 = 0.0, VI2 = 0.0;
  std::int32_t L = 0;
  std::int32_t LSAVE = 0;
  double T = 0.0, V = 0.0;
  double Z = 0.0, Z1 = 0.0, Z2 = 0.0, Z11 = 0.0, Z12 = 0.0, Z22 = 0.0;
};

// One pass: menu, selection, pair values, phase selector and estimates, solve, listing. Stops the
// program at a selection outside 1 to 7 before anything of the pass reaches the printer.
void run_pass(Dialogue& d) {
  recordio::Unit& console = recordio::console();

  recordio::write(console, kMenu, {});
  recordio::write(console, kPrompt, {kSelectionPrompt});
  recordio::read({&d.selection}, false);
  if (!is_menu_selection(d.selection)) {
    recordio::stop();
  }
  const Selection& selection = kSelections[static_cast<std::size_t>(d.selection - 1)];

  recordio::write(console, kSevenEmpty, {});
  recordio::write(console, kPrompt, {selection.pair_prompt});
  recordio::read({&d.VI1, &d.VI2}, false);

  recordio::write(console, kSevenEmpty, {});
  recordio::write(console, kPrompt, {kEstimatePrompt});
  recordio::read({&d.L, &d.T, &d.V}, false);

  // The solve turns L into its evaluation count; the listing names the phase from the selector
  // as typed.
  d.LSAVE = d.L;
  const hwprops::legacy::PairRoutineEntry& solver = *hwprops::legacy::pair_routine(d.selection);
  solver.solve(d.VI1, d.VI2, d.T, d.V, d.Z, d.Z1, d.Z2, d.Z11, d.Z12, d.Z22, d.L);

  // A solve that gave up has written its report on the console; its listing is printed all the
  // same, from what the solver left in T, V and Z ... Z22.
  print_listing(recordio::unit(kPrinterUnit),
                ListingInput{d.selection, d.VI1, d.VI2, d.LSAVE, d.T, d.V,
                             hwprops::FreeEnergy{d.Z, d.Z1, d.Z2, d.Z11, d.Z12, d.Z22}});
}

// The calculator's reducing temperature of the liquid correlation: 647.3 itself.
constexpr double kLiquidCriticalTemperature = 647.3;

}  // namespace

void body() {
  // The calculator's liquid correlation reduces by 647.3 in full double precision (the table
  // program keeps the single-precision value); set once, before the first solve.
  hwprops::legacy::set_liquid_critical_temperature(kLiquidCriticalTemperature);
  // The printer is opened before any output, so an unusable printer setting is reported before
  // the user types anything.
  recordio::open(kPrinterUnit, "LPT1");

  Dialogue dialogue;
  for (std::int32_t pass = 1; pass <= kMaxPasses; ++pass) {
    run_pass(dialogue);
  }
  // After the fiftieth listing: no further menu.
  recordio::stop();
}

int run(const recordio::Environment& env) {
  // A run is a program start: the solver state starts zero, also for a run after another one in the
  // same process.
  SOLVST = SolvstRecord{};
  return recordio::run_program(with_devices(env), &body);
}

}  // namespace hwcalc
