"""The root check and the recovery of the solver, in the independent model.

Written from the rules of the checked solve, not from the library: every question about an
isotherm is answered by a scan of the free energy in density and bisection, and which of two
physical states is the stable one by their Gibbs energies.

The rules:
- A converged state is valid when it is finite, above 0 K, mechanically stable (Z22 > 0, that is
  dP/dv < 0) and thermally stable (Z11 < 0, cv > 0), on the physical vapour branch (the stable piece
  of the isotherm that starts at zero density) or liquid branch (the stable piece that holds
  1.1 g/cm3), and the stable phase (its Gibbs energy not above that of the other branch's state at
  the same pressure and temperature), or, when L = 100 (liquid) or 200 (vapour) asked for a phase
  (the pairs that fix the volume do not read L), a metastable state of that phase. Above the
  critical temperature the one branch is valid for every demand; below the triple point a state
  on a physical branch is taken as it is.
- A rejected first result, or a give-up from the program's own estimate, is solved again from the
  starts of the recovery, in order, by the unchanged iteration without the estimate step; the first
  valid state is the result, with its own count.
- Otherwise the solve ends with L = 1001: a give-up keeps its no-convergence report; a rejected
  state, or given values inside the two-phase region, give the no-valid-state report, VO1 and VO2
  as after the set-up, and the six values NaN (unless the first solve gave up).
"""

import math

import hwmodel as m

TRIPLE_T = 3.82
LIQUID_ANCHOR = 1.1  # g/cm3
HEAVY_WATER_RATIO = 1.1
LADDER = (25.0, 100.0, 200.0, 300.0, 350.0, 380.0, 400.0, 450.0, 500.0, 700.0, 1000.0)
NAN = float("nan")

NO_VALID_STATE = ('(/, 10X, "NO VALID STATE FOUND", /, 10X, "CAUSE: ", A, /, 10X, "VI1 =", '
                  'F14.4, /, 10X, "VI2 =", F14.4, /, 10X, "VO1 =", F14.6, /, 10X, "VO2 =", '
                  'F14.6, /, 10X, "TNEW=", F14.6, /, 10X, "VNEW=", F14.6, /)')
TWO_PHASE = "GIVEN VALUES IN THE TWO-PHASE REGION"
CAUSES = {"undefined": "UNDEFINED STATE", "unstable": "UNSTABLE STATE",
          "artefact": "ARTEFACT ROOT OF THE EQUATION", "metastable": "METASTABLE STATE",
          "wrong_branch": "STATE OF THE OTHER PHASE"}


class NoValidState:
    """The no-valid-state report's cause and values."""

    def __init__(self, cause, VI1, VI2, VO1, VO2, TNEW, VNEW):
        self.cause = cause
        self.values = [VI1, VI2, VO1, VO2, TNEW, VNEW]

    def items(self):
        return [self.cause] + self.values


# -- isotherms ------------------------------------------------------------------------------------

def _v(rho):
    return 1.0 / (1000.0 * rho)


_SCAN = [1e-8 * (0.05 / 1e-8) ** (i / 60.0) for i in range(60)]
_SCAN += [0.05 + 0.01 * i for i in range(196)]  # up to 2.0 g/cm3

_isotherms = {}


def isotherm(t):
    """The scan of the isotherm t: densities, pressures and the stable-piece index of each point
    (-1 where Z22 <= 0), the vapour piece (0) and the liquid piece (holding 1.1 g/cm3)."""
    if t in _isotherms:
        return _isotherms[t]
    p, piece = [], []
    count = 0
    for i, rho in enumerate(_SCAN):
        z = m.free_energy(t, _v(rho))
        p.append(-z[2])
        if z[5] > 0.0:
            if i == 0 or piece[-1] < 0:
                count += 1
            piece.append(count - 1)
        else:
            piece.append(-1)
    liquid = next(piece[i] for i, rho in enumerate(_SCAN) if rho >= LIQUID_ANCHOR)
    if len(_isotherms) > 4000:
        _isotherms.clear()
    _isotherms[t] = (p, piece, liquid)
    return _isotherms[t]


def _bisect_density(t, P, lo, hi):
    # Regula falsi (Illinois) on the bracket, then bisection if it stalls.
    f_lo = -m.free_energy(t, _v(lo))[2] - P
    f_hi = -m.free_energy(t, _v(hi))[2] - P
    if f_lo == 0.0:
        return lo
    if f_hi == 0.0:
        return hi
    side = 0
    for _ in range(100):
        mid = (lo * f_hi - hi * f_lo) / (f_hi - f_lo)
        if not lo < mid < hi:
            mid = 0.5 * (lo + hi)
        f = -m.free_energy(t, _v(mid))[2] - P
        if f == 0.0 or hi - lo <= 4e-16 * hi:
            return mid
        if (f > 0.0) == (f_lo > 0.0):
            lo, f_lo = mid, f
            if side == -1:
                f_hi *= 0.5
            side = -1
        else:
            hi, f_hi = mid, f
            if side == 1:
                f_lo *= 0.5
            side = 1
        if abs(f) <= 1e-13 * max(abs(P), 1.0):
            return mid
    return 0.5 * (lo + hi)


def root_on_piece(t, P, which):
    """The volume of the root of p = P on the vapour ('vapour') or liquid ('liquid') piece, None."""
    p, piece, liquid = isotherm(t)
    want = 0 if which == "vapour" else liquid
    if want < 0:
        return None
    for i in range(len(_SCAN) - 1):
        if piece[i] != want or piece[i + 1] != want:
            continue
        if (p[i] - P) * (p[i + 1] - P) <= 0.0:
            return _v(_bisect_density(t, P, _SCAN[i], _SCAN[i + 1]))
    return None


def supercritical(t):
    return isotherm(t)[2] == 0


def piece_of(t, v):
    """'vapour', 'liquid', 'artefact' (another stable piece) for a state with Z22 > 0."""
    p, piece, liquid = isotherm(t)
    rho = 1.0 / (1000.0 * v)
    k = max(0, min(len(_SCAN) - 2, next((i for i, r in enumerate(_SCAN) if r > rho),
                                          len(_SCAN) - 1) - 1))
    at = piece[k] if piece[k] >= 0 else piece[k + 1]
    if rho < _SCAN[0]:
        at = 0
    if at == 0:
        return "vapour"
    if at == liquid:
        return "liquid"
    return "artefact"


def gibbs(t, v, P):
    return m.free_energy(t, v)[0] + P * v


# -- saturation of the equation (Gibbs energies equal) -------------------------------------------

_sat_t = {}


def saturation_at_t(t):
    """(P, v_liquid, v_vapour) of the saturated states at t, or None."""
    if t in _sat_t:
        return _sat_t[t]
    if t < TRIPLE_T or supercritical(t):
        return None
    p, piece, liquid = isotherm(t)
    # Pressures where both pieces have a root: from the liquid piece's minimum to the vapour's max.
    p_vap_max = max(p[i] for i in range(len(_SCAN)) if piece[i] == 0)
    p_liq_min = min(p[i] for i in range(len(_SCAN)) if piece[i] == liquid)
    lo = max(p_liq_min, p[0]) * (1.0 + 1e-9)
    hi = p_vap_max * (1.0 - 1e-9)

    def diff(P):
        vl, vv = root_on_piece(t, P, "liquid"), root_on_piece(t, P, "vapour")
        if vl is None or vv is None:
            return None, vl, vv
        return gibbs(t, vl, P) - gibbs(t, vv, P), vl, vv

    d_lo = diff(lo)[0]
    d_hi = diff(hi)[0]
    if d_lo is None or d_hi is None or (d_lo > 0.0) == (d_hi > 0.0):
        _sat_t[t] = None
        return None
    x_lo, x_hi = math.log(lo), math.log(hi)
    side = 0
    for _ in range(100):
        x = (x_lo * d_hi - x_hi * d_lo) / (d_hi - d_lo)
        if not x_lo < x < x_hi:
            x = 0.5 * (x_lo + x_hi)
        d = diff(math.exp(x))[0]
        if d is None:
            break
        if d == 0.0 or x_hi - x_lo < 1e-14:
            x_lo = x_hi = x
            break
        if (d > 0.0) == (d_lo > 0.0):
            x_lo, d_lo = x, d
            if side == -1:
                d_hi *= 0.5
            side = -1
        else:
            x_hi, d_hi = x, d
            if side == 1:
                d_lo *= 0.5
            side = 1
        if abs(d) < 1e-11 * (abs(gibbs(t, _v(_SCAN[-1]), 0.0)) + 1.0):
            x_lo = x_hi = x
            break
    lo, hi = math.exp(x_lo), math.exp(x_hi)
    P = math.sqrt(lo * hi)
    _, vl, vv = diff(P)
    _sat_t[t] = None if vl is None or vv is None else (P, vl, vv)
    return _sat_t[t]


def _props(t, v):
    z = m.free_energy(t, v)
    TK = t + m.TZERO
    u = z[0] - TK * z[1]
    return {"p": -z[2], "u": u, "h": u - v * z[2], "s": -z[1], "v": v}


_crit = []


def critical():
    """(t, p) of the equation's critical point: the lowest isotherm without an unstable piece."""
    if _crit:
        return _crit[0]
    lo, hi = 360.0, 380.0
    for _ in range(40):
        mid = 0.5 * (lo + hi)
        if supercritical(mid):
            hi = mid
        else:
            lo = mid
    t = hi
    # The pressure near the critical density (about 0.36 g/cm3), where the isotherm is flat.
    _crit.append((t, -m.free_energy(t, _v(0.36))[2]))
    return _crit[0]


def saturation_at_p(P):
    """(t, v_liquid, v_vapour) of the saturated states at pressure P, or None."""
    tc, pc = critical()
    lo = TRIPLE_T
    s_lo = saturation_at_t(lo)
    if s_lo is None or not (s_lo[0] < P < pc):
        return None
    # Regula falsi (Illinois) on ln psat(t) - ln P; psat rises with t.
    # The coarse scan resolves the dome to within about a kelvin of the critical point.
    s_hi = None
    for below in (0.5, 1.0, 2.0, 4.0):
        hi = tc - below
        s_hi = saturation_at_t(hi)
        if s_hi is not None:
            break
    if s_hi is None or not P < s_hi[0]:
        return None
    f_lo, f_hi = math.log(s_lo[0] / P), math.log(s_hi[0] / P)
    side = 0
    for _ in range(100):
        mid = (lo * f_hi - hi * f_lo) / (f_hi - f_lo)
        if not lo < mid < hi:
            mid = 0.5 * (lo + hi)
        s = saturation_at_t(mid)
        if s is None:
            hi, f_hi = mid, 1.0
            continue
        f = math.log(s[0] / P)
        if abs(f) < 1e-13 or hi - lo < 1e-12:
            lo = hi = mid
            break
        if f < 0.0:
            lo, f_lo = mid, f
            if side == -1:
                f_hi *= 0.5
            side = -1
        else:
            hi, f_hi = mid, f
            if side == 1:
                f_lo *= 0.5
            side = 1
    t = 0.5 * (lo + hi)
    vl, vv = root_on_piece(t, P, "liquid"), root_on_piece(t, P, "vapour")
    if vl is None or vv is None:
        return None
    return t, vl, vv


# -- the check ------------------------------------------------------------------------------------

def check(t, v, demand):
    """'valid', or the rejection: undefined, unstable, artefact, metastable, wrong_branch."""
    if not (math.isfinite(t) and math.isfinite(v) and t + m.TZERO > 0.0 and v > 0.0):
        return "undefined"
    z = m.free_energy(t, v)
    if not all(math.isfinite(x) for x in z):
        return "undefined"
    if not z[5] > 0.0:
        p, piece, liquid = isotherm(t)
        rho = 1.0 / (1000.0 * v)
        ends = [r for r, k in zip(_SCAN, piece) if k == liquid]
        return "artefact" if ends and rho > ends[-1] else "unstable"
    where = piece_of(t, v)
    if where == "artefact":
        return "artefact"
    if not z[3] < 0.0:
        return "unstable"
    if supercritical(t):
        return "valid"
    if demand == where or t < TRIPLE_T:
        return "valid"
    P = -z[2]
    other = root_on_piece(t, P, "vapour" if where == "liquid" else "liquid")
    if other is not None:
        g_own, g_other = gibbs(t, v, P), gibbs(t, other, P)
        # Within the solver's tolerance of the saturation line either side will do.
        stable = g_own <= g_other + 1e-9 * abs(g_other)
    else:
        # No state of the other phase at this pressure (a liquid under tension, below the vapour
        # spinodal): the side of the saturated volumes decides.
        sat = saturation_at_t(t)
        if sat is None:
            stable = True
        elif where == "liquid":
            stable = v <= sat[1] * (1.0 + 1e-6)
        else:
            stable = v >= sat[2] * (1.0 - 1e-6)
    if stable:
        return "valid"
    return "metastable" if demand == "stable" else "wrong_branch"


# -- two-phase given values -----------------------------------------------------------------------

PROPERTY = {1: "u", 2: "s", 3: "h", 5: "v", 6: "h"}


def _pressure_of(K, VI1, VI2):
    return VI2 if K == 3 else VI1


def two_phase(K, VI1, VI2):
    if K == 4:
        return False
    if K in (1, 2, 3, 5):
        P = _pressure_of(K, VI1, VI2)
        x = VI1 if K == 3 else VI2
        sat = saturation_at_p(P)
        if sat is None:
            return False
        t, vl, vv = sat
        a, b = _props(t, vl)[PROPERTY[K]], _props(t, vv)[PROPERTY[K]]
        return min(a, b) < x < max(a, b)
    # Energy or enthalpy with a volume: mixtures at that volume exist from the triple point up to
    # the temperature where the volume is saturated; the mixture's value runs between the ends.
    prop = "h" if K == 6 else "u"
    x, v = VI1, VI2
    tc, _ = critical()

    def inside(t):
        s = saturation_at_t(t)
        return s is not None and s[1] < v < s[2]

    if not math.isfinite(v) or not inside(TRIPLE_T):
        return False
    lo, hi = TRIPLE_T, tc
    for _ in range(30):
        mid = 0.5 * (lo + hi)
        if inside(mid):
            lo = mid
        else:
            hi = mid

    def mixture(t):
        P, vl, vv = saturation_at_t(t)
        q = (v - vl) / (vv - vl)
        a, b = _props(t, vl)[prop], _props(t, vv)[prop]
        return a + q * (b - a)

    return min(mixture(TRIPLE_T), mixture(lo)) < x < max(mixture(TRIPLE_T), mixture(lo))


# -- recovery -------------------------------------------------------------------------------------

def _root_or_nan(t, P, which):
    if supercritical(t):
        which = "vapour"  # the one branch: the vapour piece holds the anchor too
    v = root_on_piece(t, P, which)
    return NAN if v is None else v


def starts(K, VI1, VI2, VO1, VO2, demand, tcw):
    """The recovery starts (t, v, demand) in their order."""
    out = []
    if K not in (1, 2, 3, 4):
        if math.isfinite(VO1) and VO1 >= 0.0:
            out.append((VO1, VI2, "stable"))
        out += [(t, VI2, "stable") for t in LADDER]
        return out
    tc, pc = critical()
    P = _pressure_of(K, VI1, VI2)
    choices = [(demand, demand)] if demand in ("liquid", "vapour") else []
    if K == 4:
        t = VI2
        if t >= tc:
            choices = [("supercritical", "stable")]
        elif t >= TRIPLE_T:
            sat = saturation_at_t(t)
            liquid = sat is not None and P >= sat[0]
            choices.append(("liquid" if liquid else "vapour", "stable"))
        else:
            choices += [("liquid", "stable"), ("vapour", "stable")]
        for branch, d in choices:
            sat = saturation_at_t(t) if t >= TRIPLE_T and t < tc else None
            if branch == "liquid":
                out.append((t, m.liquid_volume(P, t, tcw) / HEAVY_WATER_RATIO, d))
                out.append((t, sat[1] if sat else NAN, d))
                out.append((t, _root_or_nan(t, P, "liquid"), d))
            elif branch == "vapour":
                out.append((t, m.vapour_volume(P, t), d))
                out.append((t, sat[2] if sat else NAN, d))
                out.append((t, _root_or_nan(t, P, "vapour"), d))
            else:
                out.append((t, _root_or_nan(t, P, "vapour"), d))
                out.append((t, m.vapour_volume(P, t), d))
        return out
    sat = saturation_at_p(P)
    if sat is not None:
        x = VI1 if K == 3 else VI2
        xl, xv = _props(sat[0], sat[1])[PROPERTY[K]], _props(sat[0], sat[2])[PROPERTY[K]]
        if x <= xl:
            choices.append(("liquid", "stable"))
        elif x >= xv:
            choices.append(("vapour", "stable"))
    elif P >= pc:
        choices.append(("supercritical", "stable"))
    else:
        choices += [("vapour", "stable"), ("liquid", "stable")]
    for branch, d in choices:
        at = sat if branch != "supercritical" else None
        if at is not None:
            out.append((at[0], at[1] if branch == "liquid" else at[2], d))

        def add(t):
            if not math.isfinite(t) or t < TRIPLE_T:
                return
            if at is not None and branch == "liquid" and not t < at[0]:
                return
            if at is not None and branch == "vapour" and not t > at[0]:
                return
            on = "vapour" if not t < tc else ("liquid" if branch == "supercritical" else branch)
            out.append((t, _root_or_nan(t, P, on), d))

        add(VO1)
        if at is not None:
            add(at[0] - 10.0)
            add(at[0] + 10.0)
            add(at[0] + 50.0)
        for t in LADDER:
            add(t)
    return out


def _record(solver):
    return {name: getattr(solver, name) for name in m.SOLVST_FIELDS + ("IPAIR", "evaluations")}


def _restore(solver, record):
    for name, value in record.items():
        setattr(solver, name, value)


def _usable(t, v):
    return math.isfinite(t) and t + m.TZERO > 0.0 and math.isfinite(v) and v > 0.0


def checked_solve(solver, K, VI1, VI2, VO1, VO2, L, tcw):
    K = int(K)
    if K < 1 or K > 7:
        K = 7
    VI1, VI2, VO1, VO2 = float(VI1), float(VI2), float(VO1), float(VO2)
    before = _record(solver)
    # What the set-up alone leaves: the preset outputs and the start it hands the iteration.
    preset = solver._setup(K, VI1, VI2, VO1, VO2)
    fixed_volume = K not in (1, 2, 3, 4)
    own_start = not fixed_volume and (solver.TNEW < 0.0 or solver.VNEW <= 0.0)
    _restore(solver, before)
    demand = "stable"
    if not fixed_volume and L == 100:
        demand = "liquid"
    elif not fixed_volume and L == 200:
        demand = "vapour"

    first = solver._plain_solve(K, VI1, VI2, VO1, VO2, L, tcw)
    f1, f2, fz, fL, freport = first
    verdict = None
    if freport is None:
        verdict = check(f1, f2, demand)
        if verdict == "valid":
            return first
    if freport is not None and not own_start:
        return first
    after_first = _record(solver)
    both = two_phase(K, VI1, VI2)
    if not both:
        for t, v, d in starts(K, VI1, VI2, VO1, VO2, demand, tcw):
            v_start = VI2 if fixed_volume else v
            if not _usable(VI2 if K == 4 else t, v_start):
                continue
            _restore(solver, before)
            got = solver._plain_solve(K, VI1, VI2, t, VO2 if fixed_volume else v, 0, tcw,
                                      estimate=False)
            if got[4] is not None:
                continue
            if check(got[0], got[1], d) != "valid":
                continue
            return got
    _restore(solver, after_first)
    if freport is not None and not both:
        return first
    cause = TWO_PHASE if both else CAUSES[verdict]
    t_end = solver.TNEW if freport is not None else f1
    v_end = solver.VNEW if freport is not None else f2
    z = fz if freport is not None else m.NAN6
    report = NoValidState(cause, VI1, VI2, preset[0], preset[1], t_end, v_end)
    return preset[0], preset[1], z, m.GIVE_UP_COUNT, report
