// An independent search for the states of the free energy at a given pressure and temperature,
// for the tests of the root check and the checked solve. It uses nothing of the solver or of the
// phase equilibrium: a fine scan of the isotherm in density, bisection of every sign change of
// p - P, and the stable state chosen among the roots on the two physical branches by Gibbs energy.
#pragma once

#include <hwprops/free_energy.h>

#include <cmath>
#include <limits>
#include <vector>

namespace root_reference {

// Where a root of p(v) = P lies on its isotherm.
enum class Kind {
  vapour,     // on the mechanically stable piece that starts at zero density
  liquid,     // on the mechanically stable piece that holds 1.1 g/cm3 (and is not the vapour's)
  artefact,   // on another mechanically stable piece
  unstable,   // dP/dv >= 0 at a density below the liquid piece's end
  overdense,  // dP/dv >= 0 beyond the liquid piece's spurious pressure maximum
};

struct Root {
  double v;  // m3/kg
  double g;  // Gibbs energy Z + P v, J/kg
  Kind kind;
};

struct Isotherm {
  std::vector<Root> roots;
  double stable_v = std::numeric_limits<double>::quiet_NaN();  // lowest g of vapour and liquid
  Kind stable_kind = Kind::artefact;
};

inline double pressure_at_density(double t, double rho) {
  return -hwprops::free_energy(t, 1.0 / (1000.0 * rho)).Z2;
}

inline bool stable_at_density(double t, double rho) {
  return hwprops::free_energy(t, 1.0 / (1000.0 * rho)).Z22 > 0.0;
}

// Densities of the scan, g/cm3: logarithmic up to 0.05, then in steps of 0.0005 up to 2.0.
inline const std::vector<double>& scan_densities() {
  static const std::vector<double> grid = [] {
    std::vector<double> d;
    for (int i = 0; i < 600; ++i) d.push_back(1e-8 * std::pow(0.05 / 1e-8, i / 600.0));
    for (double rho = 0.05; rho <= 2.0; rho += 0.0005) d.push_back(rho);
    return d;
  }();
  return grid;
}

// Every root of p = P on the isotherm t (deg C), P in Pa, in the scanned range.
inline Isotherm search(double t, double P) {
  const std::vector<double>& rho = scan_densities();
  const std::size_t n = rho.size();
  std::vector<double> p(n);
  std::vector<int> piece(n, -1);  // index of the stable piece, -1 where dP/dv >= 0
  int pieces = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const hwprops::FreeEnergy z = hwprops::free_energy(t, 1.0 / (1000.0 * rho[i]));
    p[i] = -z.Z2;
    if (z.Z22 > 0.0) {
      if (i == 0 || piece[i - 1] < 0) ++pieces;
      piece[i] = pieces - 1;
    }
  }
  int liquid_piece = -1;
  std::size_t liquid_end = n;
  for (std::size_t i = 0; i < n; ++i) {
    if (rho[i] >= 1.1) {
      liquid_piece = piece[i];
      break;
    }
  }
  if (liquid_piece >= 0) {
    for (std::size_t i = 0; i < n; ++i) {
      if (piece[i] == liquid_piece) liquid_end = i;
    }
  }
  Isotherm out;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if ((p[i] - P) * (p[i + 1] - P) > 0.0) continue;
    if (p[i] == P && i > 0) continue;  // counted at the interval before
    double lo = rho[i];
    double hi = rho[i + 1];
    const double sign_lo = p[i] - P;
    for (int k = 0; k < 100; ++k) {
      const double mid = 0.5 * (lo + hi);
      if ((pressure_at_density(t, mid) - P) * sign_lo > 0.0) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    const double r = 0.5 * (lo + hi);
    const double v = 1.0 / (1000.0 * r);
    const hwprops::FreeEnergy z = hwprops::free_energy(t, v);
    Kind kind;
    if (z.Z22 > 0.0) {
      const int at = piece[i] >= 0 ? piece[i] : piece[i + 1];
      kind = at == 0 ? Kind::vapour : at == liquid_piece ? Kind::liquid : Kind::artefact;
    } else {
      kind = i + 1 > liquid_end ? Kind::overdense : Kind::unstable;
    }
    out.roots.push_back({v, z.Z + P * v, kind});
  }
  double best_g = std::numeric_limits<double>::infinity();
  for (const Root& root : out.roots) {
    if ((root.kind == Kind::vapour || root.kind == Kind::liquid) && root.g < best_g) {
      best_g = root.g;
      out.stable_v = root.v;
      out.stable_kind = root.kind;
    }
  }
  return out;
}

// The root of the given kind, NaN if there is none.
inline double root_of_kind(const Isotherm& iso, Kind kind) {
  for (const Root& root : iso.roots) {
    if (root.kind == kind) return root.v;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace root_reference
