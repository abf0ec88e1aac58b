"""Independent model of the heavy-water property computation.

A second, plain-Python evaluation of everything the property library computes:
the Helmholtz free energy and its five derivatives, the thermodynamic relations
with the state substitutions of both programs, the saturation line, the two
region correlations for starting volumes, the starting-estimate selection, and
the Newton driver with the seven input-pair solvers.  It exists so that the
expected outputs of the programs can be checked by a computation that shares
no code with them.

Arithmetic follows the written formulas operation by operation, left to right:
Python floats are IEEE doubles and math.exp/log/pow are the C library's, so a
value that differs from the library's in the last bit means one of the two has
left the written arrangement.  Every integer power is one call of the C pow
with a double exponent (`_pow(x, n)`), never repeated multiplication; x*x is
written out only where the formula itself writes a product.  Python raises on
float division by zero and on some pow/exp/log arguments where C returns IEEE
results; the helpers `div`, `_pow`, `_exp`, `_log` and `_sqrt` give the IEEE
results instead.

Units at every interface: temperature in degrees Celsius, pressure in Pa,
specific volume in m3/kg, energies in J/kg, entropy in J/(kg K).

Example:
    >>> z = free_energy(25.0, 0.0009)
    >>> round(-z[2] / 1e6, 2)        # pressure -Z2 in MPa
    13.05
    >>> s = Solver()
    >>> vo1, vo2, z, l, report = s.solve(4, 4196985.38917, 300.0, 290.0, 0.045, 0, TCW_TABLES)
    >>> (l, report)
    (5, None)
"""

import math

NAN = math.nan
INF = math.inf

# ---------------------------------------------------------------------------
# The shared constants (NUMCON), the ones the computation reads.
# ---------------------------------------------------------------------------
ZERO = 0.0
ONE = 1.0
TWO = 2.0
THREE = 3.0
FOUR = 4.0
FIVE = 5.0
SIX = 6.0
E2 = 100.0
E3 = 1000.0
E6 = 1.0e6
EM2 = 0.01
EM3 = 0.001
EM4 = 1.0e-4
EM5 = 1.0e-5
TZERO = 273.15
TOLPC = 1.0e-4

# Critical temperature used by the two region correlations: the table program
# holds 647.3 in single precision (widened), the calculator's liquid
# correlation the exact double; the vapour correlation always uses the widened
# value.
TCW_TABLES = 647.2999877929688
TCW_CALC = 647.3

# ---------------------------------------------------------------------------
# IEEE helpers
# ---------------------------------------------------------------------------


def div(a, b):
    """a / b with the IEEE result for a zero divisor (+-inf, or nan for 0/0)."""
    if b == 0.0:
        if a == 0.0 or math.isnan(a) or math.isnan(b):
            return NAN
        sign_a = math.copysign(1.0, a)
        sign_b = math.copysign(1.0, b)
        return math.copysign(INF, sign_a * sign_b)
    return a / b


def _is_odd_integer(y):
    return math.isfinite(y) and y == math.floor(y) and math.fmod(y, 2.0) != 0.0


def _pow(x, n):
    """C pow(x, double(n)): the one way every power of the formulas is taken.

    The C library's pow is not always correctly rounded (pow(1000273.15, 2)
    is one ulp above 1000273.15 * 1000273.15), so a build that lets the
    compiler turn pow(x, 2) into x * x and pow(x, -1) into 1 / x (GCC and
    Clang do so at -O1 and above unless told -fno-builtin-pow) departs from
    this in the last bit now and then.
    """
    y = float(n)
    try:
        return math.pow(x, y)
    except OverflowError:
        if x < 0.0 and _is_odd_integer(y):
            return -INF
        return INF
    except ValueError:
        if x == 0.0:
            if _is_odd_integer(y):
                return math.copysign(INF, x)
            return INF
        return NAN


def _exp(x):
    try:
        return math.exp(x)
    except OverflowError:
        return INF


def _log(x):
    if math.isnan(x):
        return NAN
    if x == 0.0:
        return -INF
    if x < 0.0:
        return NAN
    return math.log(x)


def _sqrt(x):
    if math.isnan(x) or x < 0.0:
        return NAN
    return math.sqrt(x)


NAN6 = (NAN, NAN, NAN, NAN, NAN, NAN)

# ---------------------------------------------------------------------------
# Helmholtz free energy
# ---------------------------------------------------------------------------

R_GAS = 0.41515
TAU_C = 1.553
E_DECAY = 4.3
DELTA_RHO = 1e-20

# Ideal-gas coefficients C(1)..C(8); index 0 unused.
C_IDEAL = (None, 1866.73, 4661.9, 64.605, -284.8833, 100.1333, -13.135, 0.32684, -1211.253)

# Residual coefficients A(i, j), i = 1..10 rows, j = 1..7 columns; A_RES[i][j], index 0 unused.
A_RES = (
    None,
    (None, 73.13848592, 24.74108348, 11.64775625, 2.66566642, -6.73408249, -5.24802962, -1.17583447),
    (None, -285.20415917, -105.57317181, -42.51820251, -9.19657655, 24.03602093, 18.52690633, 4.13816432),
    (None, 535.71659288, 200.87302906, 72.45541064, 15.1309692, -41.0807983, -31.42397369, -6.55842224),
    (None, -649.81000614, -235.1877644, -82.55391089, -7.24860975, 45.39111005, 26.43208802, 4.75774631),
    (None, 574.6328068, 224.56976938, 0.0, 0.0, 0.0, 0.0, 0.0),
    (None, -387.92157774, -40.09924297, 0.0, 0.0, 0.0, 0.0, 0.0),
    (None, 206.34569512, 128.77154771, 0.0, 0.0, 0.0, 0.0, 0.0),
    (None, -79.89428513, -28.40907978, 0.0, 0.0, 0.0, 0.0, 0.0),
    (None, -996.36169097, -1389.08003142, -267.8548252, -46.8390432, 139.21659329, 96.31411481, 19.39184297),
    (None, -766.27290006, -1672.09705556, -998.6498271, -227.34793319, 566.02305152, 453.20280933, 103.56819758),
)
TAU_A = (None, 1.553, 2.53, 2.53, 2.53, 2.53, 2.53, 2.53)
RHO_A = (None, 0.7, 1.1, 1.1, 1.1, 1.1, 1.1, 1.1)


def _column(j, rho, e):
    """Density part of column j: (q, q', q'') at rho, with e = exp(-E*rho)."""
    drho = rho - RHO_A[j]
    if abs(drho) < DELTA_RHO:
        drho = DELTA_RHO
    q = 0.0
    q1 = 0.0
    q2 = 0.0
    w = 1.0
    for i in range(1, 9):
        a = A_RES[i][j] * w
        a1 = div((i - 1) * a, drho)
        a2 = div((i - 2) * a1, drho)
        q = q + a
        q1 = q1 + a1
        q2 = q2 + a2
        w = w * drho
    a9 = A_RES[9][j]
    a10 = A_RES[10][j]
    b = a9 + a10 * rho
    q = q + e * b
    q1 = q1 + e * (a10 - E_DECAY * b)
    q2 = q2 + e * E_DECAY * (E_DECAY * b - TWO * a10)
    return q, q1, q2


def _temperature_factors(j, dtau):
    """P, P', P'' of column j; at dtau == 0 (columns 2..7) their limits."""
    if dtau == 0.0:
        # (j-2)*dtau^(j-3) and (j-2)*(j-3)*dtau^(j-4) at dtau = 0: only column 3
        # has a first derivative there and only column 4 a second one.
        p = 1.0 if j == 2 else 0.0
        p1 = 1.0 if j == 3 else 0.0
        p2 = 2.0 if j == 4 else 0.0
        return p, p1, p2
    p = _pow(dtau, j - 2)
    p1 = div((j - 2) * p, dtau)
    p2 = div((j - 3) * p1, dtau)
    return p, p1, p2


def free_energy(t, v):
    """The free energy Z (J/kg) and its derivatives at (t degC, v m3/kg).

    Returns (Z, Z1, Z2, Z11, Z12, Z22): Z1 = dZ/dT, Z2 = dZ/dv, Z11, Z12, Z22
    the second derivatives (per kelvin, per m3/kg).  Outside T > 0 K, v > 0,
    or for a non-finite argument, all six are nan.

    Example: free_energy(100.0, 1.5)[2] is about -101629.9416 (pressure
    101.63 kPa).

    At tau exactly equal to tau_c the first column's factor 1/dtau is infinite
    while d = 0: the value there is the limit, in which that column gives its
    q, q', q'' to Q, Q_rho, Q_rhorho and nothing to the tau derivatives.
    """
    if not (math.isfinite(t) and math.isfinite(v)):
        return NAN6
    T = t + TZERO
    if T <= 0.0 or v <= 0.0:
        return NAN6

    # 1. Reduced variables.
    rho = div(ONE, E3 * v)
    tau = div(E3, T)
    tau_T = -div(E3, _pow(T, 2))
    tau_TT = div(-TWO * tau_T, T)
    lnT = _log(T)
    lnrho = _log(rho)
    e = _exp(-E_DECAY * rho)

    # 2. Ideal-gas part.
    sum0 = 0.0
    sum1 = 0.0
    sum2 = 0.0
    for i in range(1, 7):
        c = C_IDEAL[i]
        sum0 = sum0 + c * _pow(tau, 1 - i)
        sum1 = sum1 + (1 - i) * c * _pow(tau, -i)
        sum2 = sum2 + i * (i - 1) * c * _pow(tau, -i - 1)
    c7 = C_IDEAL[7]
    c8 = C_IDEAL[8]
    psi0 = sum0 + (c7 + div(c8, tau)) * lnT
    psi0_T = c8 * (EM3 - div(lnT * tau_T, _pow(tau, 2))) + div(c7, T) + sum1 * tau_T
    psi0_TT = (div(c8, tau * _pow(T, 2)) - div(c7, _pow(T, 2))
               + sum2 * _pow(tau_T, 2) + sum1 * tau_TT)

    # 3. Residual function.
    s0 = 0.0
    s1 = 0.0
    s2 = 0.0
    s3 = 0.0
    s4 = 0.0
    s5 = 0.0
    first = None
    for j in range(1, 8):
        dtau = tau - TAU_A[j]
        q, q1, q2 = _column(j, rho, e)
        if j == 1 and dtau == 0.0:
            first = (q, q1, q2)
            continue
        p, p1, p2 = _temperature_factors(j, dtau)
        s0 = s0 + p * q
        s1 = s1 + p1 * q
        s2 = s2 + p2 * q
        s3 = s3 + p * q1
        s4 = s4 + p * q2
        s5 = s5 + p1 * q1
    d = tau - TAU_C
    Q = d * s0
    Q_tau = d * s1 + s0
    Q_tautau = TWO * s1 + d * s2
    Q_rho = d * s3
    Q_rhorho = d * s4
    Q_rhotau = d * s5 + s3
    if first is not None:
        Q = Q + first[0]
        Q_rho = Q_rho + first[1]
        Q_rhorho = Q_rhorho + first[2]
    Q_T = Q_tau * tau_T
    Q_TT = Q_tautau * _pow(tau_T, 2) + Q_tau * tau_TT
    Q_rhoT = Q_rhotau * tau_T

    # 4. Free energy per gram and its derivatives in (T, rho).
    inv_rho = div(ONE, rho)
    psi = psi0 + R_GAS * T * (lnrho + rho * Q)
    psi_T = psi0_T + R_GAS * (lnrho + rho * Q + T * rho * Q_T)
    psi_rho = R_GAS * T * (inv_rho + Q + rho * Q_rho)
    psi_TT = psi0_TT + R_GAS * rho * (TWO * Q_T + T * Q_TT)
    psi_rhoT = R_GAS * (inv_rho + Q + rho * Q_rho) + R_GAS * T * (Q_T + rho * Q_rhoT)
    psi_rhorho = R_GAS * T * (-div(ONE, _pow(rho, 2)) + TWO * Q_rho + rho * Q_rhorho)

    # 5. To (T, v) and SI units.
    Z = E3 * psi
    Z1 = E3 * psi_T
    Z2 = -E6 * _pow(rho, 2) * psi_rho
    Z11 = E3 * psi_TT
    Z12 = -E6 * _pow(rho, 2) * psi_rhoT
    Z22 = 1e9 * _pow(rho, 3) * (TWO * psi_rho + rho * psi_rhorho)
    return (Z, Z1, Z2, Z11, Z12, Z22)


# ---------------------------------------------------------------------------
# Thermodynamic relations
# ---------------------------------------------------------------------------


def relations(t, v, z):
    """State properties and the derivative set at (t, v) from z = free_energy(t, v).

    Keys: T (degC), P, V, A, S, U, H and DVDHCP, DVDPCH, DPDTCV, DPDVCT, DPDVCS,
    DSDTCV, DSDPCT, DSDPCV, DSDVCP, DHDTCP, DHDVCT, DHDPCV, DTDPCH, ACVEL (the
    acoustic velocity), CP, CV, ISENEX (the isentropic expansion coefficient).

    Example: at (25, 0.0009) CP is about 4202.064709 and ACVEL 1416.652516.

    Zero divisors: where a divisor is exactly zero but the quantity itself is
    finite, an equivalent arrangement that stays finite is used (Z12 == 0:
    DPDVCS = Z12*Z12/Z11 - Z22 and w2 = -(v*v)*(Z12*Z12/Z11 - Z22);
    Z22 == 0: DSDVCP = Z11*Z22/Z12 - Z12 and DTDPCH = -((T*Z12 + v*Z22)/D));
    every other zero divisor gives the IEEE result (+-inf or nan).
    """
    Z, Z1, Z2, Z11, Z12, Z22 = z
    T = t + TZERO
    D = (Z12 * Z12 - Z11 * Z22) * T
    P = -Z2
    S = -Z1
    A = Z
    U = A + T * S
    H = U + P * v
    out = {"T": t, "P": P, "V": v, "A": A, "S": S, "U": U, "H": H}

    out["DVDHCP"] = -div(Z12, D)
    out["DVDPCH"] = div(T * Z11 + v * Z12, D)
    out["DPDTCV"] = -Z12
    out["DPDVCT"] = -Z22
    if Z12 == 0.0:
        dpdvcs = div(Z12 * Z12, Z11) - Z22
    else:
        dpdvcs = (div(Z12, Z11) - div(Z22, Z12)) * Z12
    out["DPDVCS"] = dpdvcs
    out["DSDTCV"] = -Z11
    out["DSDPCT"] = div(Z12, Z22)
    out["DSDPCV"] = div(Z11, Z12)
    if Z22 == 0.0:
        out["DSDVCP"] = div(Z11 * Z22, Z12) - Z12
    else:
        out["DSDVCP"] = (div(Z11, Z12) - div(Z12, Z22)) * Z22
    CP = div(D, Z22)
    out["CP"] = CP
    out["DHDTCP"] = CP
    out["DHDVCT"] = -(T * Z12 + v * Z22)
    out["DHDPCV"] = div(T * Z11, Z12) + v
    out["CV"] = -Z11 * T
    out["ISENEX"] = div(dpdvcs, Z2) * v
    if Z22 == 0.0:
        out["DTDPCH"] = -div(T * Z12 + v * Z22, D)
    else:
        out["DTDPCH"] = -div(div(T * Z12, Z22) + v, CP)
    if Z12 == 0.0:
        w2 = -(v * v) * (div(Z12 * Z12, Z11) - Z22)
    else:
        w2 = (div(Z22, Z12) - div(Z12, Z11)) * v * v * Z12
    if math.isnan(w2):
        out["ACVEL"] = NAN
    elif w2 > 0.0:
        out["ACVEL"] = math.sqrt(w2)
    else:
        out["ACVEL"] = 0.0
    return out


def tables_state(K, X1, X2, t, v, z):
    """T, P, V, A, S, U, H of a table-program row after a solve of pair K.

    X1, X2 are the given values VI1, VI2; t, v the solved state; z its free
    energy values.  K outside 1..6 takes the (U, V) row, as the table program
    sends every such K to the (U, V) solver.
    Example: K = 4 (P, T) reports P = X1 and U = (X2 + 273.15)*S + Z.
    """
    Z, Z1, Z2, Z11, Z12, Z22 = z
    T = t + TZERO
    A = Z
    S = -Z1
    if K == 1:
        P = X1
        V = v
        U = X2
        H = X1 * v + X2
    elif K == 2:
        P = X1
        V = v
        S = X2
        U = T * X2 + Z
        H = X1 * v + U
    elif K == 3:
        P = X2
        V = v
        U = X1 - X2 * v
        H = X1
    elif K == 4:
        P = X1
        V = v
        U = (X2 + TZERO) * S + Z
        H = X1 * v + U
    elif K == 5:
        P = X1
        V = X2
        U = T * S + Z
        H = X1 * X2 + U
    elif K == 6:
        P = -Z2
        V = X2
        U = T * S + Z
        H = X1
    else:
        P = -Z2
        V = X2
        U = X1
        H = -Z2 * X2 + U
    return {"T": t, "P": P, "V": V, "A": A, "S": S, "U": U, "H": H}


def calculator_state(K, X1, X2, t, v, z):
    """T, P, V, A, S, U, H of a calculator listing after a solve of selection K (1..7).

    T = t, V = v, S = -Z1, P = -Z2 always; U and H per selection.
    Example: K = 6 (H, V) reports H = X1 and U = X1 + Z2*X2.
    """
    Z, Z1, Z2, Z11, Z12, Z22 = z
    TK = t + TZERO
    if K == 1:
        U = X2
        H = X1 * v + X2
    elif K == 2:
        U = Z - TK * Z1
        H = X1 * v + U
    elif K == 3:
        U = X1 - X2 * v
        H = X1
    elif K == 4:
        U = Z - (X2 + TZERO) * Z1
        H = X1 * v + U
    elif K == 5:
        U = Z - TK * Z1
        H = X1 * X2 + U
    elif K == 6:
        U = X1 + Z2 * X2
        H = X1
    elif K == 7:
        U = X1
        H = X1 - Z2 * X2
    else:
        raise ValueError("the calculator offers the selections 1 to 7 only")
    return {"T": t, "P": -Z2, "V": v, "A": Z, "S": -Z1, "U": U, "H": H}


# ---------------------------------------------------------------------------
# Saturation line
# ---------------------------------------------------------------------------

SAT_TC = 643.89
SAT_PC = 21660000.0
SAT_A = (None, -4.0596821, 5.1322555, -1.1842407, 0.11779592, -0.005157642, -0.0014689537,
         0.00053622818, 0.00012455399, -0.000049154288, 0.000046302565, 0.000015301334,
         -0.00002095453)


def saturation_line(t):
    """(psat Pa, dpsat Pa/K) of the saturation line at t degC.

    The series is evaluated everywhere (the limit values are never applied);
    nan where 1/Tr - 0.95 <= 0 (above about 404.63 degC) or t is nan.
    Example: saturation_line(100.0) is about (106424.6188, 3773.512415).
    """
    Tr = (t + TZERO) / SAT_TC
    base = div(ONE, Tr) - 0.95
    if math.isnan(base) or base <= 0.0:
        return NAN, NAN
    x = _pow(base, 0.4)
    z = (TWO * x - 1.45220717) / (-0.84878953)
    cheb = [0.0] * 12
    cheb[0] = ONE
    cheb[1] = z
    for k in range(2, 12):
        cheb[k] = TWO * z * cheb[k - 1] - cheb[k - 2]
    s = 0.0
    for k in range(1, 13):
        s = s + SAT_A[k] * cheb[k - 1]
    r = _exp(s)
    psat = r * SAT_PC
    y = _pow(base, 0.6)
    zp = -div(TWO * 0.4, y * Tr * Tr * (-0.84878953))
    dch = [0.0] * 12
    dch[0] = 0.0
    dch[1] = zp
    for k in range(2, 12):
        dch[k] = TWO * (cheb[k - 1] * zp + z * dch[k - 1]) - dch[k - 2]
    sp = 0.0
    for k in range(1, 13):
        sp = sp + SAT_A[k] * dch[k - 1]
    dpsat = r * sp * SAT_PC / SAT_TC
    return psat, dpsat


# ---------------------------------------------------------------------------
# Region correlations for starting volumes
# ---------------------------------------------------------------------------

PCW = 22120000.0
VCW = 0.00317

VV_I1 = 4.260321148
VV_B = 0.76333333333
VV_B11, VV_B12 = 0.06670375918, 1.388983801
VV_B21, VV_B22, VV_B23 = 0.08390104328, 0.02614670893, -0.03373439453
VV_B31, VV_B32 = 0.4520918904, 0.1069036614
VV_B41, VV_B42 = -0.5975336707, -0.08847535804
VV_B51, VV_B52, VV_B53 = 0.5958051609, -0.5159303373, 0.2075021122
VV_B61, VV_B62, VV_b61 = 0.1190610271, -0.09867174132, 0.4006073948
VV_B71, VV_B72, VV_b71 = 0.1683998803, -0.05809438001, 0.08636081627
VV_B81, VV_B82, VV_b81, VV_b82 = 0.006522390126, 0.0005710218649, -0.8532322921, 0.3460208861
VV_B9 = (193.6587558, -1388.522425, 4126.607219, -6508.211677, 5745.984054, -2693.088365, 523.5718623)
VV_L0, VV_L1, VV_L2 = 15.74373327, -34.17061978, 19.31380707

VL_A11, VL_A12, VL_A13, VL_A14 = 7.982692717, -0.02616571843, 0.00152241179, 0.02284279054
VL_A15, VL_A16, VL_A17, VL_A18 = 242.1647003, 1.269716088e-10, 2.074838328e-7, 2.174020353e-8
VL_A19, VL_A20, VL_A21, VL_A22 = 1.105710498e-9, 12.93441934, 1.308119072e-5, 6.047626338e-14
VL_a1, VL_a2, VL_a3, VL_a4 = 0.8438375405, 0.0005362162162, 1.72, 0.07342278489
VL_a5, VL_a6, VL_a7, VL_a8 = 0.0497585887, 0.65371543, 1.15e-6, 1.5108e-5
VL_a9, VL_a10, VL_a11, VL_a12 = 0.14188, 7.002753165, 0.0002995284926, 0.204


def vapour_volume(p, t):
    """Vapour/supercritical volume (m3/kg) of the explicit correlation at (p Pa, t degC).

    Both programs use the widened single-precision 647.3 here.  Needs p > 0
    (IEEE results otherwise).  Example: vapour_volume(1e5, 100.0) is about
    1.695532494.
    """
    theta = (t + TZERO) / TCW_TABLES
    beta = p / PCW
    X = _exp(VV_B * (ONE - theta))
    betaL = (theta * VV_L2 + VV_L1) * theta + VV_L0
    s1 = VV_B11 * _pow(X, 13) + VV_B12 * _pow(X, 3)
    s2 = VV_B21 * _pow(X, 18) + VV_B22 * _pow(X, 2) + VV_B23 * X
    s3 = VV_B31 * _pow(X, 18) + VV_B32 * _pow(X, 10)
    s4 = VV_B41 * _pow(X, 25) + VV_B42 * _pow(X, 14)
    s5 = VV_B51 * _pow(X, 32) + VV_B52 * _pow(X, 28) + VV_B53 * _pow(X, 24)
    sa = (((FIVE * beta * s5 + FOUR * s4) * beta + THREE * s3) * beta + TWO * s2) * beta + s1
    s6 = VV_B61 * _pow(X, 12) + VV_B62 * _pow(X, 11)
    d6 = _pow(_pow(beta, -4) + VV_b61 * _pow(X, 14), 2)
    s7 = VV_B71 * _pow(X, 24) + VV_B72 * _pow(X, 18)
    d7 = _pow(_pow(beta, -5) + VV_b71 * _pow(X, 19), 2)
    s8 = VV_B81 * _pow(X, 24) + VV_B82 * _pow(X, 14)
    d8 = _pow(_pow(beta, -6) + VV_b81 * _pow(X, 54) + VV_b82 * _pow(X, 27), 2)
    sb = (div(FOUR * s6, _pow(beta, 5) * d6) + div(FIVE * s7, _pow(beta, 6) * d7)
          + div(SIX * s8, _pow(beta, 7) * d8))
    b90, b91, b92, b93, b94, b95, b96 = VV_B9
    sc = (b90 + b91 * X + b92 * _pow(X, 2) + b93 * _pow(X, 3) + b94 * _pow(X, 4)
          + b95 * _pow(X, 5) + b96 * _pow(X, 6))
    chi = div(VV_I1 * theta, beta) - sa - sb + 11.0 * _pow(div(beta, betaL), 10) * sc
    return chi * VCW


def _liquid(p, t, tcw):
    """(Z, v) of the liquid correlation: its auxiliary quantity Z and the volume."""
    theta = (t + TZERO) / tcw
    beta = p / PCW
    Y = ONE - VL_a1 * _pow(theta, 2) - div(VL_a2, _pow(theta, 6))
    q = VL_a3 * _pow(Y, 2) - TWO * VL_a4 * theta + TWO * VL_a5 * beta
    if q < 0.0:
        Zaux = Y
    else:
        Zaux = Y + _sqrt(q)
    chi = (div(VL_A11 * VL_a5, _pow(Zaux, 5.0 / 17.0))
           + VL_A15 * _pow(VL_a6 - theta, 10)
           + div(VL_A16, _pow(theta, 19) + VL_a7)
           + VL_A14 * _pow(theta, 2)
           + VL_A13 * theta
           + VL_A12
           - div((THREE * beta * VL_A19 + TWO * VL_A18) * beta + VL_A17, _pow(theta, 11) + VL_a8)
           - (VL_a11 - div(THREE, _pow(VL_a10 + beta, 4))) * (_pow(theta, 2) + VL_a9)
           * _pow(theta, 18) * VL_A20
           + THREE * VL_A21 * (VL_a12 - theta) * _pow(beta, 2)
           + div(FOUR * VL_A22 * _pow(beta, 3), _pow(theta, 20)))
    return Zaux, chi * VCW


def liquid_volume(p, t, tcw):
    """Compressed-liquid volume (m3/kg) of the explicit correlation at (p Pa, t degC).

    tcw: TCW_TABLES or TCW_CALC.  Undefined (IEEE nan/inf) where its auxiliary
    quantity is not positive.  Example: liquid_volume(1e5, 20.0, TCW_TABLES)
    is about 0.001001680134.
    """
    return _liquid(p, t, tcw)[1]


# ---------------------------------------------------------------------------
# Starting-estimate selection
# ---------------------------------------------------------------------------

EST_TC = 643.89
EST_TR1 = 0.962689995765686        # single 0.96269 widened
EST_TR2 = 1.0010000467300415       # single 1.001 widened
EST_VFIX = 0.7336217761039734      # single 0.7336218 widened
EST_TLIM = 370.739990234375        # single 370.74 widened
EST_PLIM = 20000000.0
EST_PREF = 21370000.0
EST_VREF = 0.0046515
EST_L0, EST_L1, EST_L2 = 15.74373327, -34.17061978, 19.31380707


def _usable(v):
    return math.isfinite(v) and v > 0.0


def vapour_choice(p, t):
    """The vapour estimate: near-critical formula above 20 MPa below 370.74 degC, else the correlation."""
    if p > EST_PLIM and t < EST_TLIM:
        return EST_VREF * _pow(div(EST_PREF, p), 3)
    return vapour_volume(p, t)


def _liquid_choice(p, t, tcw):
    zaux, v = _liquid(p, t, tcw)
    if zaux > 0.0 and math.isfinite(v):
        return v
    # The liquid correlation is undefined here: the vapour estimate instead.
    return vapour_choice(p, t)


def starting_volume(p, t, L, tcw):
    """Starting specific volume (m3/kg) at pressure p (Pa), temperature estimate t (degC), phase code L.

    L = 100 forces the liquid estimate, 200 the vapour one; otherwise the
    saturation line and the near-critical band decide.  The line test compares
    the pressure in Pa with the number beta itself, and above Tr2 the estimate
    is the vapour correlation at beta Pa times beta, divided by P (left to
    right), as built.
    Never hands an unusable volume to the iteration: a pressure that is not
    positive and finite gives the fixed near-critical volume, an undefined
    liquid estimate (auxiliary Z <= 0 or a non-finite result) the vapour one,
    and any estimate that is still not finite and positive the fixed volume.
    Example: starting_volume(1e6, 100.0, 0, TCW_TABLES) is about 0.001043235968.
    """
    if not (math.isfinite(p) and p > 0.0):
        return EST_VFIX
    v = _selected_volume(p, t, L, tcw)
    if _usable(v):
        return v
    return EST_VFIX


def _selected_volume(p, t, L, tcw):
    if L == 100:
        return _liquid_choice(p, t, tcw)
    if L == 200:
        return vapour_choice(p, t)
    Tr = (t + TZERO) / EST_TC
    psat = 0.0
    if Tr <= ONE:
        psat = saturation_line(t)[0]
    beta = 0.0
    if Tr > EST_TR1:
        beta = EST_L0 + EST_L1 * Tr + EST_L2 * _pow(Tr, 2)
    if Tr < EST_TR1:
        if p > psat:
            return _liquid_choice(p, t, tcw)
        return vapour_choice(p, t)
    if Tr > EST_TR1 and p > beta:
        if Tr > EST_TR2:
            return div(vapour_volume(beta, t) * beta, p)
        if p > psat:
            return EST_VFIX
        return vapour_choice(p, t)
    return vapour_choice(p, t)


# ---------------------------------------------------------------------------
# Newton driver and the seven input-pair solvers
# ---------------------------------------------------------------------------

SOLVST_FIELDS = ("F1", "F2", "DF1DT", "DF1DV", "DF2DV", "DF2DT", "TOL1", "TOL2",
                 "TNEW", "VNEW", "TOLD", "VOLD", "PGIVEN", "IPAIR")

SOLVER_NAMES = {1: "ZEPPU1", 2: "ZEPPS1", 3: "ZEPHP1", 4: "ZEPPT1", 5: "ZEPPV1", 6: "ZEPHV1", 7: "ZEPUV1"}

EVALUATION_LIMIT = 1000
GIVE_UP_COUNT = 1001


class Solver:
    """The solver state record and the solves that run on it.

    The record's fields (F1 ... IPAIR) are attributes, all zero at start and
    never reset between solves, so a sequence of solves on one Solver shows
    the same carried-over fields (PGIVEN above all) as the programs.

    solve(K, VI1, VI2, VO1, VO2, L, tcw) -> (VO1, VO2, z, L, report):
    K the pair selector (outside 1..6: the (U, V) solver), L the phase code,
    tcw the liquid-correlation critical temperature of the program; z the six
    free-energy values the solver returns, L the returned count, report None,
    the no-convergence report's values [L, VI1, VI2, VO1, VO2, TNEW, VNEW], or
    a hwroots.NoValidState (the root check found no valid state).
    evaluations counts the free-energy evaluations of the last solve.
    """

    def __init__(self):
        for name in SOLVST_FIELDS:
            setattr(self, name, 0.0)
        self.IPAIR = 0
        self.evaluations = 0

    # -- the pair set-ups: (fixes volume, pair code, pressure source, tolerances, presets, constants)
    def _setup(self, K, VI1, VI2, VO1, VO2):
        if K == 1:
            self.TNEW, self.VNEW, self.PGIVEN, self.IPAIR = VO1, VO2, VI1, 7
            self.TOL1, self.TOL2 = TOLPC, TOLPC
        elif K == 2:
            self.TNEW, self.VNEW, self.PGIVEN, self.IPAIR = VO1, VO2, VI1, 2
            self.TOL1, self.TOL2 = TOLPC, TOLPC
        elif K == 3:
            self.PGIVEN, self.TNEW, self.VNEW, self.IPAIR = VI2, VO1, VO2, 4
            self.TOL1, self.TOL2 = TOLPC, TOLPC
        elif K == 4:
            self.TNEW, self.VNEW = VI2, VO2
            VO1 = VI2
            self.PGIVEN, self.IPAIR = VI1, 3
            self.TOL1, self.TOL2 = EM4, EM2
            self.DF1DT, self.F2, self.DF2DT, self.DF2DV = ONE, ZERO, ONE, ZERO
        elif K == 5:
            self.TNEW, self.VNEW = VO1, VI2
            VO2 = VI2
            self.PGIVEN, self.IPAIR = VI1, 6
            self.TOL1, self.TOL2 = TOLPC, ONE
            self.DF1DV, self.F2, self.DF2DT, self.DF2DV = ONE, ZERO, ZERO, ONE
        elif K == 6:
            self.TNEW, self.VNEW = VO1, VI2
            VO2 = VI2
            self.IPAIR = 8
            self.TOL1, self.TOL2 = TOLPC, ONE
            self.DF1DV, self.F2, self.DF2DT, self.DF2DV = ZERO, ZERO, ZERO, ONE
        else:
            self.TNEW, self.VNEW = VO1, VI2
            self.IPAIR = 1
            self.TOL1, self.TOL2 = EM5, ONE
            self.DF1DV, self.F2, self.DF2DT, self.DF2DV = ONE, ZERO, ZERO, ONE
        return VO1, VO2

    def _step_entries(self, K, VI1, VI2, z):
        Z, Z1, Z2, Z11, Z12, Z22 = z
        TK = self.TOLD + TZERO
        V = self.VOLD
        if K == 1:
            self.F1 = -Z2 - VI1
            self.F2 = Z - Z1 * TK - VI2
            self.DF1DT = -Z12
            self.DF1DV = -Z22
            self.DF2DT = -Z11 * TK
            self.DF2DV = Z2 - Z12 * TK
        elif K == 2:
            self.F1 = -Z2 - VI1
            self.F2 = -Z1 - VI2
            self.DF1DT = -Z12
            self.DF1DV = -Z22
            self.DF2DT = -Z11
            self.DF2DV = self.DF1DT
        elif K == 3:
            self.F1 = Z - V * Z2 - TK * Z1 - VI1
            self.F2 = -(VI2 + Z2)
            self.DF1DT = -(V * Z12 + TK * Z11)
            self.DF1DV = -(V * Z22 + TK * Z12)
            self.DF2DT = -Z12
            self.DF2DV = -Z22
        elif K == 4:
            self.F1 = Z2 + VI1
            self.DF1DV = Z22
        elif K == 5:
            self.F1 = -Z2 - VI1
            self.DF1DT = -Z12
        elif K == 6:
            self.F1 = Z - Z2 * V - Z1 * TK - VI1
            self.DF1DT = -(TK * Z11) - Z12 * V
        else:
            self.F1 = Z - Z1 * TK - VI1
            self.DF1DT = -(Z11 * TK)

    @staticmethod
    def _residual(f, vi):
        # A given value of 0 scales its residual by 1 in that quantity's unit,
        # so an exactly zero residual still meets its tolerance.
        if vi != 0.0:
            return abs(div(f * E2, vi))
        return abs(f * E2)

    def _start_outside_domain(self):
        t = self.TNEW
        v = self.VNEW
        return (not math.isfinite(t) or t + TZERO <= 0.0
                or not math.isfinite(v) or v <= 0.0)

    def _plain_solve(self, K, VI1, VI2, VO1, VO2, L, tcw, estimate=True):
        K = int(K)
        VI1 = float(VI1)
        VI2 = float(VI2)
        VO1 = float(VO1)
        VO2 = float(VO2)
        self.evaluations = 0
        VO1, VO2 = self._setup(K, VI1, VI2, VO1, VO2)
        fixed_volume = K not in (1, 2, 3, 4)

        # Start.  The fixed-volume pairs never take a starting estimate: the
        # given volume is the starting volume whatever the temperature estimate.
        # A retry from a start of the root check's recovery takes none either.
        if estimate and not fixed_volume and (self.TNEW < 0.0 or self.VNEW <= 0.0):
            self.TOLD = self.TNEW
            self.VNEW = starting_volume(self.PGIVEN, self.TNEW, L, tcw)
        if self._start_outside_domain():
            # A start outside the formulation's domain: given up at once, no evaluation.
            self.TOLD = self.TNEW
            self.VOLD = self.VNEW
            report = [GIVE_UP_COUNT, VI1, VI2, VO1, VO2, self.TNEW, self.VNEW]
            return VO1, VO2, NAN6, GIVE_UP_COUNT, report
        self.TOLD = self.TNEW
        self.VOLD = self.VNEW
        L = 1
        z = free_energy(self.TOLD, self.VOLD)
        self.evaluations += 1
        L = L + 1

        while True:
            self._step_entries(K, VI1, VI2, z)
            det = self.DF1DT * self.DF2DV - self.DF1DV * self.DF2DT
            dT = div(-(self.F1 * self.DF2DV - self.F2 * self.DF1DV), det)
            dV = div(-(self.F2 * self.DF1DT - self.F1 * self.DF2DT), det)
            self.TNEW = self.TOLD + dT
            self.VNEW = self.VOLD + dV
            if self.VNEW < EM4:
                self.VNEW = EM4
            if (det == 0.0 or not math.isfinite(det) or not math.isfinite(dT)
                    or not math.isfinite(dV) or not math.isfinite(self.TNEW)
                    or self.TNEW + TZERO <= 0.0):
                # The step leaves the domain or cannot be formed: given up.
                self.TOLD = self.TNEW
                self.VOLD = self.VNEW
                report = [GIVE_UP_COUNT, VI1, VI2, VO1, VO2, self.TNEW, self.VNEW]
                return VO1, VO2, NAN6, GIVE_UP_COUNT, report
            r1 = self._residual(self.F1, VI1)
            r2 = self._residual(self.F2, VI2)
            self.TOLD = self.TNEW
            self.VOLD = self.VNEW
            if self.TOL1 > r1 and self.TOL2 > r2:
                return self.TNEW, self.VNEW, z, L, None
            if L > EVALUATION_LIMIT:
                report = [L, VI1, VI2, VO1, VO2, self.TNEW, self.VNEW]
                return VO1, VO2, z, L, report
            z = free_energy(self.TOLD, self.VOLD)
            self.evaluations += 1
            L = L + 1

    def solve(self, K, VI1, VI2, VO1, VO2, L, tcw):
        """The programs' solve: the plain solve, the root check of its result and the recovery."""
        import hwroots  # noqa: E402  (it builds on this module)
        return hwroots.checked_solve(self, K, VI1, VI2, VO1, VO2, L, tcw)
