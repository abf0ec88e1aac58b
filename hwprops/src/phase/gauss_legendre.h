// The Gauss-Legendre rule of N nodes on [-1, 1] that the quadratures of the Gibbs difference
// across the dome use: nodes by Newton's method on the Legendre polynomial from the Chebyshev
// estimates, weights from its derivative.
#pragma once

#include <cmath>
#include <numbers>

namespace hwprops::detail {

template <int N>
struct GaussRule {
  double x[N], w[N];
};

template <int N>
GaussRule<N> gauss_legendre() noexcept {
  GaussRule<N> g{};
  for (int i = 0; i < N; ++i) {
    double x = std::cos(std::numbers::pi * (i + 0.75) / (N + 0.5));
    double dp = 1.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0;
      double p1 = x;
      for (int n = 2; n <= N; ++n) {
        const double p2 = ((2.0 * n - 1.0) * x * p1 - (n - 1.0) * p0) / n;
        p0 = p1;
        p1 = p2;
      }
      dp = N * (x * p1 - p0) / (x * x - 1.0);
      const double step = p1 / dp;
      x -= step;
      if (std::fabs(step) <= 1e-16) break;
    }
    g.x[i] = x;
    g.w[i] = 2.0 / ((1.0 - x * x) * dp * dp);
  }
  return g;
}

}  // namespace hwprops::detail
