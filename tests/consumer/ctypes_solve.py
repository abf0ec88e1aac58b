"""Loads the installed shared library with ctypes and solves the vapour reference state through
the C interface; exit status 0 when the state is 300 deg C and 0.05 m3/kg."""
import ctypes
import sys

# The layout of hwprops_c.h: its records and HWPROPS_MESSAGE_SIZE.
STATE_DOUBLES = 25
SATURATION_DOUBLES = 11
MESSAGE_SIZE = 320


class State(ctypes.Structure):
    _fields_ = [("values", ctypes.c_double * STATE_DOUBLES),
                ("metastable", ctypes.c_int), ("unstable", ctypes.c_int),
                ("equation", ctypes.c_int)]


class Saturation(ctypes.Structure):
    _fields_ = [("status", ctypes.c_int), ("values", ctypes.c_double * SATURATION_DOUBLES)]


class Result(ctypes.Structure):
    _fields_ = [("status", ctypes.c_int), ("evaluations", ctypes.c_int),
                ("quality", ctypes.c_double), ("state", State),
                ("saturation", Saturation), ("message", ctypes.c_char * MESSAGE_SIZE),
                ("multiple_states", ctypes.c_int)]


def main(path):
    lib = ctypes.CDLL(path)
    lib.hwprops_solve.restype = ctypes.c_int
    lib.hwprops_solve.argtypes = [ctypes.c_int, ctypes.c_double, ctypes.c_double, ctypes.c_int,
                                  ctypes.POINTER(ctypes.c_double),
                                  ctypes.POINTER(ctypes.c_double), ctypes.POINTER(Result)]
    r = Result()
    t_estimate = ctypes.c_double(290.0)
    pressure_temperature, automatic = 4, 0
    status = lib.hwprops_solve(pressure_temperature, 4196985.38917, 300.0, automatic,
                               ctypes.byref(t_estimate), None, ctypes.byref(r))
    temperature, volume = r.state.values[0], r.state.values[2]
    good = status == 0 and temperature == 300.0 and abs(volume - 0.05) < 1e-12
    print("ctypes:", "ok" if good else r.message.decode())
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
