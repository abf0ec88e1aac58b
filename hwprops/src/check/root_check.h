// The root check of a converged solve: is the state the solver ended on a state of heavy water,
// and is it the one the given values call for?
//
// The free energy has more roots of p(v) = P on an isotherm than there are states: an unstable
// piece inside the two-phase dome (dP/dv > 0), a mechanically stable artefact piece inside the
// dome below about 260 deg C, and a dense piece beyond the spurious pressure maximum of the
// compressed liquid. The Newton iteration can converge on any of them, and on a metastable
// state of the wrong phase, without noticing. The check sorts a solved state (t, v) into one of
// these, by the free energy's own saturation and spinodals (phase_equilibrium.h).
//
// A state of the solver is judged on the branch of its isotherm and, unless the user forced the
// phase, on its side of the saturation line:
//   - undefined: not finite, at or below 0 K, v <= 0, or a free-energy value not finite;
//   - unstable:  dP/dv >= 0 at constant temperature, or cv <= 0 (Z11 >= 0);
//   - artefact:  on no physical branch (the stable piece inside the dome, or beyond the spurious
//                maximum);
//   - metastable: on the liquid branch above the saturated liquid volume at its temperature, or on
//                the vapour branch below the saturated vapour volume: the other phase is stable;
//   - wrong_branch: the user forced the liquid (L = 100) or the vapour (L = 200) and the state is
//                a metastable state of the other branch;
//   - valid.
// A forced phase may be metastable, never unstable or an artefact; the stable phase is valid
// whatever phase was forced (L only picks the starting estimate, and the stable state is never
// the wrong answer).
#pragma once

#include <hwprops/free_energy.h>
#include <hwprops/phase_equilibrium.h>

#include <cstdint>

namespace hwprops {

// Which side of the saturation line the state has to be on.
enum class PhaseDemand {
  stable,  // the stable phase at the state's temperature (program's own estimate, or L not 100/200)
  liquid,  // L = 100: the stable phase, or the liquid branch metastable included
  vapour,  // L = 200: the stable phase, or the vapour branch metastable included
};

// The demand a phase selector L makes: 100 liquid, 200 vapour, anything else the stable phase.
// The pairs that fix the volume never read L, so for them the demand is always the stable phase.
constexpr PhaseDemand phase_demand(std::int32_t L, bool fixes_volume) noexcept {
  if (fixes_volume) return PhaseDemand::stable;
  if (L == 100) return PhaseDemand::liquid;
  if (L == 200) return PhaseDemand::vapour;
  return PhaseDemand::stable;
}

enum class RootVerdict { valid, undefined, unstable, artefact, metastable, wrong_branch };

struct RootCheck {
  RootVerdict verdict;
  Branch branch;  // the branch of the isotherm through the state (artefact when undefined)
};

// Relative distance in volume from a saturated volume within which a state counts as on the
// saturation line, on both sides: the solvers stop at a relative pressure residual of 1e-6, and
// on the vapour side that moves the volume by about as much.
inline constexpr double kSaturationVolumeMargin = 1e-6;

// The check of the solved state (t deg C, v m3/kg) against the demand.
// near: the free energy of the solve's last evaluation (one Newton step before (t, v), within
// the solver's tolerance), or nullptr. Where the state is clearly on one side of the saturation
// line, its Z22 decides the sign of dP/dv and the fitted saturation curve the side, so the check
// costs two short series and no free-energy evaluation; near the line, inside the dome, below the
// triple point, above 1000 deg C or without near, the isotherm through (t, v) is classified
// exactly (classify of phase_equilibrium.h).
// Examples: (25, 0.00090, stable) -> valid liquid; (25, 1.1698, stable) -> metastable (a vapour
// at 1 bar and 25 deg C, where liquid is stable); (25, 1.1698, vapour) -> valid vapour;
// (25, 1.1698, liquid) -> wrong_branch; (100, 0.000596, liquid) -> artefact (beyond the spurious
// maximum); (50, 0.00332, stable) -> artefact.
RootCheck check_root(double t, double v, const FreeEnergy* near, PhaseDemand demand);

}  // namespace hwprops
