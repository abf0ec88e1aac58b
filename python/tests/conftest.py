"""Shared pieces of the package's tests: the C++ reference program and an output folder."""
import os
import pathlib
import subprocess

import pytest


@pytest.fixture(scope="session")
def cpp_reference():
    """Runs requests through the C++ API (tests/cpp_reference.cpp) and returns its answers as
    lists of numbers, every double exact (printed in hexadecimal)."""
    exe = os.environ.get("HW_PY_REFERENCE")
    if not exe:
        pytest.skip("HW_PY_REFERENCE not set (run the tests through ctest)")

    def run(requests):
        text = "".join(line + "\n" for line in requests)
        out = subprocess.run([exe], input=text, capture_output=True, text=True, check=True).stdout
        rows = []
        for line in out.splitlines():
            rows.append([float.fromhex(w) if ("0x" in w or w in ("nan", "-nan", "inf", "-inf"))
                         else int(w) for w in line.split()])
        return rows

    return run


@pytest.fixture(scope="session")
def output_dir(tmp_path_factory):
    """Where charts are written: HW_PY_OUTPUT (kept after the run for a look), else a temporary
    folder."""
    given = os.environ.get("HW_PY_OUTPUT")
    if given:
        path = pathlib.Path(given)
        path.mkdir(parents=True, exist_ok=True)
        return path
    return tmp_path_factory.mktemp("charts")
