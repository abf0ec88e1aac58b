// Where each cell of a table lies in the plane of each given pair, so that a look-up tries only
// the few cells whose extent holds its given values.
#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "table/table_data.h"

namespace hwprops::table_detail {

namespace {

constexpr int kSlabs = 512;
constexpr int kBuckets = 256;

struct Box {
  std::uint32_t cell;
  double lo1, hi1, lo2, hi2;
};

// The extent of a cell in the pair's plane from 3 x 3 points of the spline (corners, edge
// midpoints, centre), widened by a fifth of its size on each side: a cubic patch bulges beyond
// its sampled points by far less than that.
Box extent(const TableData& d, TableInput input, std::uint32_t cell) {
  Box b{cell, HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
  for (int ia = 0; ia <= 2; ++ia) {
    for (int ib = 0; ib <= 2; ++ib) {
      const Pair2 p = pair_of(input, d.point(cell, 0.5 * ia, 0.5 * ib), false);
      b.lo1 = std::min(b.lo1, p.x1);
      b.hi1 = std::max(b.hi1, p.x1);
      b.lo2 = std::min(b.lo2, p.x2);
      b.hi2 = std::max(b.hi2, p.x2);
    }
  }
  const double w1 = 0.2 * (b.hi1 - b.lo1) + 1e-12 * std::max(std::fabs(b.lo1), std::fabs(b.hi1));
  const double w2 = 0.2 * (b.hi2 - b.lo2) + 1e-12 * std::max(std::fabs(b.lo2), std::fabs(b.hi2));
  b.lo1 -= w1;
  b.hi1 += w1;
  b.lo2 -= w2;
  b.hi2 += w2;
  return b;
}

std::vector<std::uint32_t> cells_of(const TableData& d, TableInput input) {
  std::vector<std::uint32_t> cells;
  for (int r = 0; r < kRegionCount; ++r) {
    const Grid& g = d.grid[r];
    for (int i = 0; i + 1 < g.nz; ++i) {
      for (int j = 0; j + 1 < g.ne; ++j) cells.push_back(cell_code(r, i, j));
    }
  }
  // A mixture's pressure and temperature are both the saturation line's: no two-phase cell has
  // a (p, T) of its own.
  if (input != TableInput::pt) {
    for (int i = 0; i + 1 < d.grid[kLiquid].nz; ++i) {
      for (int m = 0; m < kMixCells; ++m) cells.push_back(cell_code(kTwoPhase, i, m));
    }
  }
  return cells;
}

void build_index(const TableData& d, TableInput input, CellIndex& x) {
  const std::vector<std::uint32_t> cells = cells_of(d, input);
  std::vector<Box> boxes;
  boxes.reserve(cells.size());
  for (std::uint32_t c : cells) boxes.push_back(extent(d, input, c));

  std::vector<double> centres;
  centres.reserve(boxes.size());
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (const Box& b : boxes) {
    centres.push_back(0.5 * (b.lo1 + b.hi1));
    lo = std::min(lo, b.lo1);
    hi = std::max(hi, b.hi1);
  }
  std::sort(centres.begin(), centres.end());
  x.breaks.clear();
  x.breaks.push_back(lo);
  for (int k = 1; k < kSlabs; ++k) {
    const double q = centres[centres.size() * k / kSlabs];
    if (q > x.breaks.back()) x.breaks.push_back(q);
  }
  if (hi > x.breaks.back()) x.breaks.push_back(hi);
  const int slabs = static_cast<int>(x.breaks.size()) - 1;
  auto slab_of = [&](double y) {
    const auto it = std::upper_bound(x.breaks.begin(), x.breaks.end(), y);
    return std::clamp(static_cast<int>(it - x.breaks.begin()) - 1, 0, slabs - 1);
  };
  std::vector<double> lo2(slabs, HUGE_VAL), hi2(slabs, -HUGE_VAL);
  for (const Box& b : boxes) {
    for (int s = slab_of(b.lo1); s <= slab_of(b.hi1); ++s) {
      lo2[s] = std::min(lo2[s], b.lo2);
      hi2[s] = std::max(hi2[s], b.hi2);
    }
  }
  x.buckets = kBuckets;
  x.lo2.assign(slabs, 0.0);
  x.step2.assign(slabs, 1.0);
  for (int s = 0; s < slabs; ++s) {
    if (hi2[s] > lo2[s]) {
      x.lo2[s] = lo2[s];
      x.step2[s] = (hi2[s] - lo2[s]) / kBuckets;
    }
  }
  auto bucket_of = [&](int s, double y) {
    return std::clamp(static_cast<int>(std::floor((y - x.lo2[s]) / x.step2[s])), 0, kBuckets - 1);
  };
  const std::size_t total = static_cast<std::size_t>(slabs) * kBuckets;
  std::vector<std::uint32_t> count(total + 1, 0);
  for (int pass = 0; pass < 2; ++pass) {
    for (const Box& b : boxes) {
      for (int s = slab_of(b.lo1); s <= slab_of(b.hi1); ++s) {
        for (int k = bucket_of(s, b.lo2); k <= bucket_of(s, b.hi2); ++k) {
          const std::size_t at = static_cast<std::size_t>(s) * kBuckets + k;
          if (pass == 0) {
            ++count[at + 1];
          } else {
            x.cells[count[at]++] = b.cell;
          }
        }
      }
    }
    if (pass == 0) {
      for (std::size_t k = 0; k < total; ++k) count[k + 1] += count[k];
      x.start = count;
      x.cells.assign(count[total], 0);
    }
  }
  // The first cell of each bucket is where a look-up starts: the one whose bilinear estimate of
  // the bucket's centre lies closest to the cell.
  for (int s = 0; s < slabs; ++s) {
    const double y1 = 0.5 * (x.breaks[s] + x.breaks[s + 1]);
    for (int k = 0; k < kBuckets; ++k) {
      const double y2 = x.lo2[s] + (k + 0.5) * x.step2[s];
      const std::size_t at = static_cast<std::size_t>(s) * kBuckets + k;
      double best = HUGE_VAL;
      for (std::uint32_t c = x.start[at]; c < x.start[at + 1]; ++c) {
        double a, b;
        if (!estimate(d, input, x.cells[c], solved_first(input, x.cells[c], y1), y2, a, b)) {
          continue;
        }
        const double miss = std::max({-a, a - 1.0, -b, b - 1.0, 0.0});
        if (miss < best) {
          best = miss;
          std::swap(x.cells[c], x.cells[x.start[at]]);
        }
      }
    }
  }
}

}  // namespace

void fill_mix_corners(TableData& d);

void fill_corners(TableData& d) {
  fill_mix_corners(d);
  for (int r = 0; r < kRegionCount; ++r) {
    Grid& g = d.grid[r];
    g.corner.assign(static_cast<std::size_t>(g.nz) * g.ne * 2 * kTableInputCount, 0.0);
    for (int i = 0; i < g.nz; ++i) {
      for (int j = 0; j < g.ne; ++j) {
        const int ci = std::min(i, g.nz - 2), cj = std::min(j, g.ne - 2);
        const Point pt = d.point(cell_code(r, ci, cj), i - ci, j - cj);
        double* c = g.corner.data() + (static_cast<std::size_t>(i) * g.ne + j) * 2 * kTableInputCount;
        for (int k = 0; k < kTableInputCount; ++k) {
          const Pair2 q = pair_of(static_cast<TableInput>(k), pt, !g.log_p);
          c[2 * k] = q.x1;
          c[2 * k + 1] = q.x2;
        }
      }
    }
  }
}

void fill_mix_corners(TableData& d) {
  const int nz = d.grid[kLiquid].nz;
  d.mix_corner.assign(static_cast<std::size_t>(nz) * (kMixCells + 1) * 2 * kTableInputCount, 0.0);
  for (int i = 0; i < nz; ++i) {
    for (int m = 0; m <= kMixCells; ++m) {
      const int ci = std::min(i, nz - 2), cm = std::min(m, kMixCells - 1);
      const Point pt = d.point(cell_code(kTwoPhase, ci, cm), i - ci, m - cm);
      double* c = d.mix_corner.data() + (static_cast<std::size_t>(i) * (kMixCells + 1) + m) * 2 *
                                            kTableInputCount;
      for (int k = 0; k < kTableInputCount; ++k) {
        const Pair2 q = pair_of(static_cast<TableInput>(k), pt, true);
        c[2 * k] = q.x1;
        c[2 * k + 1] = q.x2;
      }
    }
  }
}

void build_indexes(TableData& d) {
  fill_corners(d);
  std::vector<std::thread> workers;
  for (int k = 0; k < kTableInputCount; ++k) {
    workers.emplace_back([&d, k] { build_index(d, static_cast<TableInput>(k), d.index[k]); });
  }
  for (std::thread& t : workers) t.join();
}

}  // namespace hwprops::table_detail
