// The nodes of a property table: the region grids' boundaries (saturation line, the cut through
// the supercritical fluid, the isobars of the range's ends) and every field at every node, as
// the equation computes them, with the slopes the Hermite patches need.
#include <hwprops/by_equation.h>
#include <hwprops/transport.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "table/table_data.h"

namespace hwprops::table_detail {

void slopes(const double* f, int n, std::ptrdiff_t stride, double* out,
            std::ptrdiff_t out_stride) {
  auto F = [&](int i) { return f[i * stride]; };
  for (int i = 0; i < n; ++i) {
    double d;
    if (i >= 2 && i <= n - 3) {
      d = (F(i - 2) - 8.0 * F(i - 1) + 8.0 * F(i + 1) - F(i + 2)) / 12.0;
    } else if (i == 0) {
      d = (-25.0 * F(0) + 48.0 * F(1) - 36.0 * F(2) + 16.0 * F(3) - 3.0 * F(4)) / 12.0;
    } else if (i == 1) {
      d = (-3.0 * F(0) - 10.0 * F(1) + 18.0 * F(2) - 6.0 * F(3) + F(4)) / 12.0;
    } else if (i == n - 2) {
      d = (3.0 * F(n - 1) + 10.0 * F(n - 2) - 18.0 * F(n - 3) + 6.0 * F(n - 4) - F(n - 5)) / 12.0;
    } else {
      d = (25.0 * F(n - 1) - 48.0 * F(n - 2) + 36.0 * F(n - 3) - 16.0 * F(n - 4) +
           3.0 * F(n - 5)) / 12.0;
    }
    out[i * out_stride] = d;
  }
}

namespace {

std::string text(const char* format, double x) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, x);
  return buffer;
}

// The volume of the stable state at (t, p), or NaN with the reason.
double volume_at(Equation equation, double p, double t, std::string& error) {
  const Result r = solve(equation, Pair::pressure_temperature, p, t);
  if (r.status != Status::ok) {
    error = "no state at " + text("%.9g Pa", p) + text(" and %.9g deg C: ", t) + r.message;
    return std::nan("");
  }
  return r.state.volume;
}

// The saturated volumes and pressure of the subcritical z node i (the critical point at i = 0).
struct Boundary {
  double v_liquid, v_vapour, p;
};

// Fills the boundary curves of every grid; empty string or the reason.
std::string boundaries(TableData& d, std::vector<Boundary>& sat) {
  const TableOptions& o = d.options;
  Grid& liquid = d.grid[kLiquid];
  Grid& vapour = d.grid[kVapour];
  sat.assign(liquid.nz, {});
  std::string error;
  for (int i = 0; i < liquid.nz; ++i) {
    const double z = i * liquid.dz;
    // The last node is the range's end itself (tc - z^2 may round below the triple point).
    const double t = std::max(d.tc - z * z, o.min_temperature);
    if (i == 0) {
      sat[i] = {d.vc, d.vc, d.pc};
    } else {
      const SaturatedStates s = saturation_at_temperature(t, o.equation);
      if (s.status != SaturationStatus::ok) return text("no saturation at %.9g deg C", t);
      sat[i] = {s.v_liquid, s.v_vapour, s.p};
    }
    const double va = volume_at(o.equation, o.max_pressure, t, error);
    const double vb = volume_at(o.equation, o.min_pressure, t, error);
    if (!error.empty()) return error;
    if (!(va < sat[i].v_liquid) || !(vb > sat[i].v_vapour)) {
      return text("the range's pressures do not enclose the saturation pressure at %.9g deg C", t);
    }
    liquid.lnvb[i] = std::log(sat[i].v_liquid);
    liquid.lnve[i] = std::log(va);
    vapour.lnvb[i] = std::log(sat[i].v_vapour);
    vapour.lnve[i] = std::log(vb);
  }
  // The cut above the critical temperature keeps the share theta of the way in ln v from the
  // p_max isobar to the p_min isobar that the critical volume has at Tc: it starts at the
  // critical point and stays between the range's ends at every temperature.
  Grid& dense = d.grid[kDense];
  Grid& light = d.grid[kLight];
  const double theta = (std::log(d.vc) - liquid.lnve[0]) / (vapour.lnve[0] - liquid.lnve[0]);
  for (int i = 0; i < dense.nz; ++i) {
    const double z = i * dense.dz;
    const double t = std::min(d.tc + z * z, o.max_temperature);
    double la = liquid.lnve[0], lb = vapour.lnve[0];
    if (i > 0) {
      la = std::log(volume_at(o.equation, o.max_pressure, t, error));
      lb = std::log(volume_at(o.equation, o.min_pressure, t, error));
      if (!error.empty()) return error;
    }
    const double cut = i == 0 ? std::log(d.vc) : (1.0 - theta) * la + theta * lb;
    dense.lnvb[i] = light.lnvb[i] = cut;
    dense.lnve[i] = la;
    light.lnve[i] = lb;
  }
  for (Grid& g : d.grid) {
    slopes(g.lnvb.data(), g.nz, 1, g.lnvb_a.data(), 1);
    slopes(g.lnve.data(), g.nz, 1, g.lnve_a.data(), 1);
  }
  return {};
}

// The fields of the state (t, v). Where the equation or the transport gives no finite value
// (cp and the conductivity at the critical point itself), the state 1 mK warmer stands in:
// its cells are the critical region's, whose looser accuracy the README states.
bool node_fields(Equation equation, double t, double v, bool log_p, double* f) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const double tt = attempt == 0 ? t : t + 1e-3;
    const State s = at(tt, v, equation);
    const Transport tr = transport(s);
    const double fields[kFieldCount] = {log_p ? std::log(s.pressure) : s.pressure, s.internal_energy, s.entropy,
                                        1.0 / s.cp, s.cv, s.speed_of_sound, tr.viscosity,
                                        tr.thermal_conductivity};
    bool finite = tr.status == TransportStatus::ok;
    for (int k = 0; k < kFieldCount; ++k) finite = finite && std::isfinite(fields[k]);
    if (attempt == 0) {
      for (int k = 0; k < kFieldCount; ++k) f[k * 4] = fields[k];
      if (finite) return true;
    } else {
      if (!finite) return false;
      for (int k = kInvCp; k < kFieldCount; ++k) {
        if (!std::isfinite(f[k * 4]) || tr.status != TransportStatus::ok) f[k * 4] = fields[k];
      }
      return true;
    }
  }
  return false;
}

// The nodes of rows [i0, i1) of a grid; false with the state named if one fails.
bool fill_rows(const TableData& d, Grid& g, int i0, int i1, const std::vector<Boundary>& sat,
               bool subcritical, std::string& error) {
  for (int i = i0; i < i1; ++i) {
    const double z = i * g.dz;
    const double t = g.above ? std::min(d.tc + z * z, d.options.max_temperature)
                             : std::max(d.tc - z * z, d.options.min_temperature);
    for (int j = 0; j < g.ne; ++j) {
      const double eta = static_cast<double>(j) / (g.ne - 1);
      const double lnv = g.lnvb[i] + std::pow(eta, g.q) * (g.lnve[i] - g.lnvb[i]);
      double* f = g.at(i, j);
      if (!node_fields(d.options.equation, t, std::exp(lnv), g.log_p, f)) {
        error = text("no finite properties at %.9g deg C", t) + text(" and %.9g m3/kg", std::exp(lnv));
        return false;
      }
      // Both edges of the saturation line carry the saturation pressure itself, so that the
      // liquid, the vapour and the mixture between them meet at one pressure.
      if (subcritical && j == 0) f[kLnP * 4] = g.log_p ? std::log(sat[i].p) : sat[i].p;
    }
  }
  return true;
}

void fill_slopes(Grid& g) {
  const std::ptrdiff_t node = kFieldCount * 4;
  for (int k = 0; k < kFieldCount; ++k) {
    for (int j = 0; j < g.ne; ++j) {  // along z: f_a
      double* base = g.node.data() + j * node + k * 4;
      slopes(base, g.nz, g.ne * node, base + 1, g.ne * node);
    }
    for (int i = 0; i < g.nz; ++i) {  // along eta: f_b and f_ab
      double* base = g.node.data() + static_cast<std::ptrdiff_t>(i) * g.ne * node + k * 4;
      slopes(base, g.ne, node, base + 2, node);
      slopes(base + 1, g.ne, node, base + 3, node);
    }
  }
}

}  // namespace

std::string build_grids(TableData& d) {
  const TableOptions& o = d.options;
  const int counts[kRegionCount] = {o.subcritical_nodes, o.subcritical_nodes,
                                    o.supercritical_nodes, o.supercritical_nodes};
  for (int r = 0; r < kRegionCount; ++r) {
    Grid& g = d.grid[r];
    g.nz = counts[r];
    g.ne = o.volume_nodes;
    g.above = r >= kDense;
    g.q = (r == kVapour || r == kLight) ? 2 : 1;
    g.log_p = r == kVapour || r == kLight;
    const double span = g.above ? o.max_temperature - d.tc : d.tc - o.min_temperature;
    g.dz = std::sqrt(span) / (g.nz - 1);
    g.lnvb.assign(g.nz, 0.0);
    g.lnvb_a.assign(g.nz, 0.0);
    g.lnve.assign(g.nz, 0.0);
    g.lnve_a.assign(g.nz, 0.0);
    g.node.assign(static_cast<std::size_t>(g.nz) * g.ne * kFieldCount * 4, 0.0);
  }
  std::vector<Boundary> sat;
  if (std::string e = boundaries(d, sat); !e.empty()) return e;

  // Rows in blocks, taken in turn by the workers.
  struct Block {
    int region, i0, i1;
  };
  std::vector<Block> blocks;
  for (int r = 0; r < kRegionCount; ++r) {
    for (int i = 0; i < d.grid[r].nz; i += 8) {
      blocks.push_back({r, i, std::min(i + 8, d.grid[r].nz)});
    }
  }
  unsigned threads = o.threads ? o.threads : std::max(1u, std::thread::hardware_concurrency());
  threads = std::min<unsigned>(threads, static_cast<unsigned>(blocks.size()));
  std::vector<std::string> errors(threads);
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < threads; ++w) {
    workers.emplace_back([&, w] {
      for (std::size_t b = w; b < blocks.size(); b += threads) {
        const Block& k = blocks[b];
        if (!fill_rows(d, d.grid[k.region], k.i0, k.i1, sat, k.region < kDense, errors[w])) {
          return;
        }
      }
    });
  }
  for (std::thread& t : workers) t.join();
  for (const std::string& e : errors) {
    if (!e.empty()) return e;
  }
  for (Grid& g : d.grid) fill_slopes(g);
  return {};
}

}  // namespace hwprops::table_detail
