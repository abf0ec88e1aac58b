// Where a state lies on its isotherm, for an equation whose branches are told by its own
// saturated states and spinodals, and the root check's verdict from that place: written once for
// the multiparameter equations (each keeps only its screens of the cheap cases).
#pragma once

#include <hwprops/free_energy.h>
#include <hwprops/phase_equilibrium.h>

#include <cmath>

#include "check/root_check.h"
#include "common/constants.h"

namespace hwprops::detail {

struct Placement {
  Branch branch;    // unstable (dP/dv >= 0 or cv <= 0), artefact (the piece inside the dome or
                    // an undefined state), liquid, vapour or supercritical
  bool metastable;  // on the liquid or vapour branch beyond saturation
};

inline bool all_finite(const FreeEnergy& z) noexcept {
  return std::isfinite(z.Z) && std::isfinite(z.Z1) && std::isfinite(z.Z2) &&
         std::isfinite(z.Z11) && std::isfinite(z.Z12) && std::isfinite(z.Z22);
}

// A mechanically and thermally stable state at t below the critical temperature by the
// equation's own line: denser than its saturated liquid or lighter than its saturated vapour (to
// the check's volume margin) the stable phase; between a saturated state and its spinodal that
// branch, metastable; elsewhere in the dome (or where the line or the spinodals are not found)
// the artefact piece.
template <class Saturation, class SpinodalsAt>
Placement place_by_the_line(double t, double v, Saturation saturation_at_temperature,
                            SpinodalsAt spinodals_at_temperature) {
  const SaturatedStates s = saturation_at_temperature(t);
  if (s.status != SaturationStatus::ok) return {Branch::artefact, false};
  if (v <= s.v_liquid * (1.0 + kSaturationVolumeMargin)) return {Branch::liquid, false};
  if (v >= s.v_vapour * (1.0 - kSaturationVolumeMargin)) return {Branch::vapour, false};
  const Spinodals sp = spinodals_at_temperature(t);
  if (!sp.ok) return {Branch::artefact, false};
  if (v <= sp.v_liquid) return {Branch::liquid, true};
  if (v >= sp.v_vapour) return {Branch::vapour, true};
  return {Branch::artefact, false};
}

// The verdicts of root_check.h from a state's place: undefined, unstable, artefact, metastable
// (demand stable, a branch's state beyond saturation), wrong_branch (a metastable state of the
// branch the demand did not ask for), valid.
inline RootVerdict verdict_of(const Placement& p, double t, double v, const FreeEnergy& z,
                              PhaseDemand demand) {
  switch (p.branch) {
    case Branch::unstable: return RootVerdict::unstable;
    case Branch::artefact:
      return all_finite(z) && std::isfinite(t) && std::isfinite(v) && v > 0.0 &&
                     t + kKelvinOffset > 0.0
                 ? RootVerdict::artefact
                 : RootVerdict::undefined;
    case Branch::supercritical: return RootVerdict::valid;
    case Branch::liquid:
    case Branch::vapour: break;
  }
  if (!p.metastable) return RootVerdict::valid;
  // A metastable state is the answer only where the caller forced its phase.
  if (demand == PhaseDemand::liquid && p.branch == Branch::liquid) return RootVerdict::valid;
  if (demand == PhaseDemand::vapour && p.branch == Branch::vapour) return RootVerdict::valid;
  return demand == PhaseDemand::stable ? RootVerdict::metastable : RootVerdict::wrong_branch;
}

}  // namespace hwprops::detail
