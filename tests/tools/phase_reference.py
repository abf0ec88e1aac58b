#!/usr/bin/env python3
"""Independent reference figures for the phase-equilibrium tests.

Evaluates the heavy-water free energy psi(T, rho) = psi0(T) + R T (ln rho + rho Q(rho, tau)) from
its coefficients only, and takes every density derivative from truncated Taylor series
arithmetic (jets), so that no hand-derived derivative formula is shared with the library. From it:
the critical point (dp/drho = 0 and d2p/drho2 = 0), spinodals (dp/drho = 0) and saturated states
(equal pressure and equal Gibbs energy, by Newton's method on both densities at once).

Run: python3 tests/tools/phase_reference.py   (standard library only)
"""
import math

R = 0.41515          # J/(g K)
TAU_C = 1.553
E = 4.3              # cm3/g
T_ZERO = 273.15
C = [1866.73, 4661.9, 64.605, -284.8833, 100.1333, -13.135, 0.32684, -1211.253]
A = [
    [73.13848592, 24.74108348, 11.64775625, 2.66566642, -6.73408249, -5.24802962, -1.17583447],
    [-285.20415917, -105.57317181, -42.51820251, -9.19657655, 24.03602093, 18.52690633, 4.13816432],
    [535.71659288, 200.87302906, 72.45541064, 15.1309692, -41.0807983, -31.42397369, -6.55842224],
    [-649.81000614, -235.1877644, -82.55391089, -7.24860975, 45.39111005, 26.43208802, 4.75774631],
    [574.6328068, 224.56976938, 0, 0, 0, 0, 0],
    [-387.92157774, -40.09924297, 0, 0, 0, 0, 0],
    [206.34569512, 128.77154771, 0, 0, 0, 0, 0],
    [-79.89428513, -28.40907978, 0, 0, 0, 0, 0],
    [-996.36169097, -1389.08003142, -267.8548252, -46.8390432, 139.21659329, 96.31411481,
     19.39184297],
    [-766.27290006, -1672.09705556, -998.6498271, -227.34793319, 566.02305152, 453.20280933,
     103.56819758],
]
TAU_A = [1.553] + [2.53] * 6
RHO_A = [0.7] + [1.1] * 6

ORDER = 5  # jets carry the value and four derivatives


class Jet:
    """Truncated Taylor series c[0] + c[1] h + ... in the density increment h."""

    def __init__(self, c):
        self.c = list(c) + [0.0] * (ORDER - len(c))

    @staticmethod
    def lift(x):
        return x if isinstance(x, Jet) else Jet([x])

    def __add__(self, o):
        o = Jet.lift(o)
        return Jet([a + b for a, b in zip(self.c, o.c)])

    __radd__ = __add__

    def __neg__(self):
        return Jet([-a for a in self.c])

    def __sub__(self, o):
        return self + (-Jet.lift(o))

    def __rsub__(self, o):
        return Jet.lift(o) + (-self)

    def __mul__(self, o):
        o = Jet.lift(o)
        return Jet([sum(self.c[i] * o.c[k - i] for i in range(k + 1)) for k in range(ORDER)])

    __rmul__ = __mul__

    def __pow__(self, n):
        r = Jet([1.0])
        for _ in range(n):
            r = r * self
        return r


def jexp(a):
    r = [math.exp(a.c[0])] + [0.0] * (ORDER - 1)
    for k in range(1, ORDER):
        r[k] = sum(i * a.c[i] * r[k - i] for i in range(1, k + 1)) / k
    return Jet(r)


def jlog(a):
    r = [math.log(a.c[0])] + [0.0] * (ORDER - 1)
    for k in range(1, ORDER):
        r[k] = (k * a.c[k] - sum(i * r[i] * a.c[k - i] for i in range(1, k))) / (k * a.c[0])
    return Jet(r)


def psi(t, rho):
    """Free energy per gram (J/g) at t (deg C) and the density jet rho (g/cm3)."""
    T = t + T_ZERO
    tau = 1000.0 / T
    psi0 = sum(C[i] * tau ** (-i) for i in range(6)) + (C[6] + C[7] / tau) * math.log(T)
    q = Jet([0.0])
    ex = jexp(-E * rho)
    for j in range(7):
        col = Jet([0.0])
        for i in range(8):
            col = col + A[i][j] * (rho - RHO_A[j]) ** i
        col = col + ex * (A[8][j] + A[9][j] * rho)
        # (tau - tau_c) * (tau - tau_a(j))^(j-2) with j = 1..7; for j = 1 the two cancel.
        factor = (tau - TAU_C) * (tau - TAU_A[j]) ** (j - 1) if j > 0 else 1.0
        q = q + factor * col
    return psi0 + R * T * (jlog(rho) + rho * q)


def density_derivatives(t, rho):
    """psi and its first four density derivatives."""
    j = psi(t, Jet([rho, 1.0]))
    return [j.c[k] * math.factorial(k) for k in range(ORDER)]


def pressure(t, rho):
    """p = 1e6 rho^2 psi' (Pa) and its first three density derivatives."""
    d = density_derivatives(t, rho)
    p = 1e6 * rho * rho * d[1]
    p1 = 1e6 * (2 * rho * d[1] + rho * rho * d[2])
    p2 = 1e6 * (2 * d[1] + 4 * rho * d[2] + rho * rho * d[3])
    p3 = 1e6 * (6 * d[2] + 6 * rho * d[3] + rho * rho * d[4])
    return p, p1, p2, p3


def gibbs(t, rho):
    """g = 1000 psi + p / (1000 rho), J/kg."""
    d = density_derivatives(t, rho)
    return 1000.0 * d[0] + rho * d[1] * 1000.0


def inflection_density(t, rho):
    for _ in range(100):
        _, _, p2, p3 = pressure(t, rho)
        step = p2 / p3
        rho -= step
        if abs(step) < 1e-16 * rho:
            break
    return rho


def critical_point():
    rho = 0.356
    def slope_at_inflection(t):
        nonlocal rho
        rho = inflection_density(t, rho)
        return pressure(t, rho)[1]
    t0, t1 = 370.0, 371.0
    f0, f1 = slope_at_inflection(t0), slope_at_inflection(t1)
    for _ in range(100):
        t0, f0, t1 = t1, f1, t1 - f1 * (t1 - t0) / (f1 - f0)
        f1 = slope_at_inflection(t1)
        if abs(t1 - t0) < 1e-13:
            break
    return t1, rho, pressure(t1, rho)[0]


def spinodal_density(t, rho):
    for _ in range(100):
        _, p1, p2, _ = pressure(t, rho)
        step = p1 / p2
        rho -= step
        if abs(step) < 1e-16 * rho:
            break
    return rho


def saturation(t, rho_l, rho_v):
    """Newton on p(rho_l) = p(rho_v), g(rho_l) = g(rho_v); dg/drho = dp/drho / (1000 rho)."""
    for _ in range(100):
        pl, pl1, _, _ = pressure(t, rho_l)
        pv, pv1, _, _ = pressure(t, rho_v)
        f1 = pl - pv
        f2 = gibbs(t, rho_l) - gibbs(t, rho_v)
        a11, a12 = pl1, -pv1
        a21, a22 = pl1 / (1000 * rho_l), -pv1 / (1000 * rho_v)
        det = a11 * a22 - a12 * a21
        d_l = -(f1 * a22 - a12 * f2) / det
        d_v = -(a11 * f2 - a21 * f1) / det
        rho_l += d_l
        rho_v += d_v
        if abs(d_l) < 1e-15 * rho_l and abs(d_v) < 1e-15 * rho_v:
            break
    # The vapour side carries the pressure with the smaller rounding error.
    return pressure(t, rho_v)[0], 1 / (1000 * rho_l), 1 / (1000 * rho_v)


if __name__ == "__main__":
    tc, rc, pc = critical_point()
    print("critical point: t = %.12f C, v = %.12e m3/kg, p = %.10f Pa" % (tc, 1 / (1000 * rc), pc))
    # Starting densities only seed Newton's method.
    for t, rl, rv in [(3.82, 1.105, 5e-6), (25, 1.1, 2.7e-5), (100, 1.06, 6e-4), (200, 0.96, 8e-3),
                      (300, 0.78, 0.046), (350, 0.65, 0.11), (370, 0.45, 0.26)]:
        p, vl, vv = saturation(t, rl, rv)
        print("saturation t = %g C: p = %.10e Pa, v_liquid = %.10e, v_vapour = %.10e m3/kg"
              % (t, p, vl, vv))
    for t, rl, rv in [(25, 1.0, 0.007), (300, 0.66, 0.11)]:
        sl, sv = spinodal_density(t, rl), spinodal_density(t, rv)
        print("spinodals t = %g C: v_liquid = %.10e (p = %.6e), v_vapour = %.10e (p = %.6e)"
              % (t, 1 / (1000 * sl), pressure(t, sl)[0], 1 / (1000 * sv), pressure(t, sv)[0]))
