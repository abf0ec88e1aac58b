"""Runs the commands of the README's Python section as a user types them after `make`: every line
of its shell blocks and every Python example (run by the launcher the section names), from a
folder where `build` is this build tree and the first python3 on PATH is one that refuses to run,
so a command that depends on which python3 comes first fails here as it would on such a machine.

Usage: readme_commands.py README.md BUILD_DIR"""
import os
import re
import subprocess
import sys
import tempfile

LAUNCHER = "build/hwprops-python"


def python_section(text):
    start = text.index("\n## Python\n")
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def blocks(section, language):
    return re.findall(r"^```%s\n(.*?)^```" % language, section, re.M | re.S)


def main(readme, build_dir):
    with open(readme, encoding="utf-8") as f:
        section = python_section(f.read())
    commands = [line for block in blocks(section, "sh") for line in block.splitlines()
                if line.strip() and not line.lstrip().startswith("#")]
    examples = blocks(section, "python")
    failures = []
    if not commands or not examples:
        failures.append("the Python section has no shell commands or no Python examples")
    if LAUNCHER not in section:
        failures.append("the Python section does not name %s" % LAUNCHER)

    with tempfile.TemporaryDirectory() as work:
        os.symlink(os.path.abspath(build_dir), os.path.join(work, "build"))
        stub_dir = os.path.join(work, "stub")
        os.mkdir(stub_dir)
        stub = os.path.join(stub_dir, "python3")
        with open(stub, "w") as f:
            f.write("#!/bin/sh\necho 'python3 of PATH: not the interpreter of this build' >&2\nexit 97\n")
        os.chmod(stub, 0o755)
        env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME")}
        env["PATH"] = stub_dir + os.pathsep + env.get("PATH", "")
        env["MPLBACKEND"] = "Agg"

        def run(argv, stdin=None):
            before = set(os.listdir(work))
            p = subprocess.run(argv, cwd=work, env=env, input=stdin, capture_output=True,
                               text=True, timeout=300)
            written = [n for n in set(os.listdir(work)) - before
                       if os.path.getsize(os.path.join(work, n)) > 0]
            return p, written

        for command in commands:
            p, written = run(["sh", "-c", command])
            if p.returncode != 0 or p.stderr or not (p.stdout or written):
                failures.append("%s\n  status %d, standard error: %r, output: %d bytes%s" % (
                    command, p.returncode, p.stderr[-400:], len(p.stdout),
                    ", wrote " + ", ".join(written) if written else ""))
        for example in examples:
            p, _ = run([LAUNCHER, "-"], stdin=example)
            if p.returncode != 0:
                failures.append("the example\n%s  status %d: %s" % (
                    example, p.returncode, p.stderr[-800:]))
    for failure in failures:
        print("README:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
