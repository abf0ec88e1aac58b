// Where a state of the 1995 equation lies on its isotherm, and the root check in the equation's
// own terms.
//
// The 1995 isotherms (a scan of dP/drho from 1e-4 to 1400 kg/m3 every 2 K from the triple point
// to Tc and every 10 K on to 1273 K) have a vapour branch from zero density to the vapour
// spinodal, a liquid branch from the liquid spinodal upwards without a pressure maximum, and
// inside the dome, from the triple point to about 645 K, a mechanically stable artefact piece
// between two unstable loops (279 to 381 kg/m3 below 470 K, with pressures of order 1e23 Pa at
// 300 K, where the terms in tau^44 .. tau^50 are of order 1e16; 323 to 347 kg/m3 at 643 K); from
// 499 to 533 K cv < 0 in part of the dome (274 to 591 kg/m3 at 520 K), never on a branch. Above
// Tc no unstable state at all. So a state with dP/dv < 0
// and cv > 0 is a state of the fluid only if it lies on the liquid or the vapour branch:
//   - denser than the saturated liquid, or less dense than the saturated vapour: on a branch, and
//     the stable phase;
//   - between a saturated state and its spinodal: on that branch, metastable;
//   - elsewhere inside the dome: the artefact piece.
// Below the triple point, where the equation has no saturation line of its own, a branch is told
// by its connection: a liquid state to the dense liquid, a vapour state to the dilute gas.
#pragma once

#include <hwprops/free_energy.h>
#include <hwprops/phase_equilibrium.h>

#include "check/branch_placement.h"
#include "check/root_check.h"

namespace hwprops::iapws95 {

// Where a state lies on its isotherm (check/branch_placement.h).
using Placement = hwprops::detail::Placement;

// z: the 1995 free energy at (t, v).
Placement place(double t, double v, const FreeEnergy& z);

// The verdicts of root_check.h for the 1995 equation: undefined, unstable, artefact, metastable
// (demand stable, a branch's state beyond saturation), wrong_branch (a metastable state of the
// branch the demand did not ask for), valid.
RootVerdict check_root(double t, double v, const FreeEnergy& z, PhaseDemand demand);

}  // namespace hwprops::iapws95
