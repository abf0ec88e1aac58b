#include "listing.h"

#include <hwprops/legacy.h>
#include <hwprops/relations.h>

#include <cstddef>

#include "reported_state.h"
#include "selection.h"

namespace hwcalc {
namespace {

// Every record's first character is its carriage control, so 10X indents the printed text by nine
// columns. The ten blanks owed after the second pass of the echo group are dropped at the record
// end that follows, which leaves an empty line before the state block.
constexpr recordio::Format kHeading{R"f((/, 10X, A, /, 10X, "------", /))f"};
constexpr recordio::Format kPhase{R"f((10X, A))f"};
constexpr recordio::Format kState{
    R"f((/, 10X, 2(A, E20.8, /, 10X), /, 10X, " T= ", E20.8, /, 10X, " V= ", E20.8, /, 10X, )f"
    R"f(" Z= ", E20.8, /, 10X, " S= ", E20.8, /, 10X, " P= ", E20.8, /, 10X, " H= ", E20.8, /, )f"
    R"f(10X, " U= ", E20.8, /, /, /))f"};
constexpr recordio::Format kDerivatives{
    R"f((/, 10X, "DVDHCP           = ", E20.8, /, 10X, "DVDPCH           = ", E20.8, /, 10X, )f"
    R"f("DPDTCV           = ", E20.8, /, 10X, "DPDVCT           = ", E20.8, /, 10X, )f"
    R"f("DPDVCS           = ", E20.8, /, 10X, "DSDTCV           = ", E20.8, /, 10X, )f"
    R"f("DSDPCT           = ", E20.8, /, 10X, "DSDPCV           = ", E20.8, /, 10X, )f"
    R"f("DSDVCP           = ", E20.8, /, 10X, "DHDTCP           = ", E20.8, /, 10X, )f"
    R"f("DHDVCT           = ", E20.8, /, 10X, "DHDPCV           = ", E20.8, /, 10X, )f"
    R"f("DTDPCH           = ", E20.8, /, 10X, "ACOUSTIC VELOCITY= ", E20.8, /, 10X, )f"
    R"f("CP               = ", E20.8, /, 10X, "CV               = ", E20.8, /, 10X, )f"
    R"f("Isentropic expansion coefficient = ", E20.8, /, /, /, /))f"};

constexpr std::int32_t kLiquidSelector = 100;

}  // namespace

std::string_view phase_text(std::int32_t LSAVE) noexcept {
  // Only the liquid selector 100 names the liquid; 200 and every other value (0, -5, ...) print
  // the vapour text, whether or not the starting-estimate step looked at the selector.
  return LSAVE == kLiquidSelector ? "LIQUID PHASE " : "VAPOUR PHASE ";
}

void print_listing(recordio::Unit& printer, const ListingInput& in) {
  const auto row = static_cast<std::size_t>(in.selection - 1);
  const Selection& selection = kSelections[row];
  const hwprops::legacy::PairRoutineEntry& solver = *hwprops::legacy::pair_routine(in.selection);

  // The derivative set never uses the given values; U and H do, by the calculator's formulas.
  const hwprops::Relations relations = hwprops::relations(in.t, in.v, in.z);
  const hwprops::StateProperties state =
      calculator_state(in.selection, in.VI1, in.VI2, in.t, in.v, in.z);
  const hwprops::Derivatives& d = relations.derivatives;

  recordio::write(printer, kHeading, {solver.name});
  recordio::write(printer, kPhase, {phase_text(in.LSAVE)});
  recordio::write(printer, kState,
                  {selection.first_label, in.VI1, selection.second_label, in.VI2, in.t, in.v,
                   in.z.Z, state.S, state.P, state.H, state.U});
  recordio::write(
      printer, kDerivatives,
      {d.DVDHCP, d.DVDPCH, d.DPDTCV, d.DPDVCT, d.DPDVCS, d.DSDTCV, d.DSDPCT, d.DSDPCV, d.DSDVCP,
       d.DHDTCP, d.DHDVCT, d.DHDPCV, d.DTDPCH, d.ACVEL, d.CP, d.CV, d.ISENEX});
}

}  // namespace hwcalc
