#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The layer check on small trees of its own: it passes a tree whose modules
include downwards only, and fails, naming modules and include lines, on a
cycle and on an edge upwards, whatever the form of the include or the kind of
file it stands in.

    tests/layers/check_test.py
"""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check.py")


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, "selvane", path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as stream:
                stream.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


CASES = [
    # (what, files, exit status, lines the output must hold, lines it must not)
    ("downward only", {
        "core/a.hpp": "#include <cstdint>\n",
        "platform/posix/b.cpp": '#include "selvane/core/a.hpp"\n',
        "boundary/c.def": '#include "selvane/platform/b.hpp"\n',
        "trace/d.cpp": '#include <selvane/boundary/c.hpp>\n#include "selvane/trace/e.hpp"\n',
        "selvane.hpp": '#include "selvane/trace/d.hpp"\n',
    }, 0, ["all downward"], ["cycle", "comes after"]),
    ("a cycle through a .def and an angle include", {
        "model/a.cpp": '#include "selvane/engine/b.hpp"\n',
        "engine/b.def": '// a comment\n  #  include <selvane/model/a.hpp>\n',
    }, 1, ["layers: cycle between model, engine",
           "  model -> engine  selvane/model/a.cpp:1: #include \"selvane/engine/b.hpp\"",
           "  engine -> model  selvane/engine/b.def:2: #  include <selvane/model/a.hpp>"], []),
    ("an edge upwards without a cycle", {
        "core/a.hpp": '#include "selvane/platform/posix/b.hpp"\n',
    }, 1, ["layers: core includes platform, which comes after it  "
           "selvane/core/a.hpp:1: #include \"selvane/platform/posix/b.hpp\""], ["cycle"]),
    ("a module with no place in the order", {
        "extras/a.cpp": '#include "selvane/core/a.hpp"\n',
    }, 1, ["layers: module extras has no place in the layer order"], []),
]


def main():
    failed = 0
    for what, files, status, wanted, unwanted in CASES:
        code, output = run(files)
        lines = output.splitlines()
        problems = []
        if code != status:
            problems.append("exit status %d, wanted %d" % (code, status))
        problems += ["no line %r" % w for w in wanted if not any(w in line for line in lines)]
        problems += ["a line with %r" % u for u in unwanted if u in output]
        if problems:
            failed += 1
            print("check_test: %s: %s\n%s" % (what, "; ".join(problems), output))
    if failed == 0:
        print("check_test: the layer check passes and fails where it should")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
