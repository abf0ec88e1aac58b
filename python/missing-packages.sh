#!/bin/sh
# Names the Debian packages the Python package needs that are missing, one per line: an
# interpreter that imports numpy (python3-numpy) and pybind11 (python3-pybind11), pybind11's CMake
# files (pybind11-dev), and pytest and matplotlib for the tests. The interpreter checked is the
# system's /usr/bin/python3 unless PYTHON3 names another (the one the build will choose).
py=${PYTHON3:-/usr/bin/python3}
has() { [ -x "$py" ] && "$py" -c "import $1" >/dev/null 2>&1; }
has numpy || echo python3-numpy
has pybind11 || echo python3-pybind11
[ -f /usr/lib/cmake/pybind11/pybind11Config.cmake ] || [ -f /usr/share/cmake/pybind11/pybind11Config.cmake ] || echo pybind11-dev
has matplotlib || echo python3-matplotlib
has pytest || echo python3-pytest
[ -x "$py" ] && "$py" -c "import sysconfig, os, sys; sys.exit(not os.path.exists(os.path.join(sysconfig.get_paths()['include'], 'Python.h')))" || echo python3-dev
