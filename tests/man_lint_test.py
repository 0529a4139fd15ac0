#!/usr/bin/python3
"""Renders a manual page with groff's man macros and every warning on; any warning fails.

Usage: man_lint_test.py PAGE

Exit codes: 0 clean, 1 warnings or errors, 77 groff is missing (1 instead when CI=true).
"""

import shutil
import subprocess
import sys

from missing_tool import skip_or_fail


def main(arguments):
    if len(arguments) != 2:
        print(__doc__)
        return 1
    if shutil.which("groff") is None:
        return skip_or_fail("groff is not installed (Debian package groff-base)")
    result = subprocess.run(["groff", "-man", "-ww", "-z", arguments[1]], capture_output=True, timeout=60)
    if result.returncode != 0 or result.stderr:
        sys.stdout.write(result.stderr.decode("utf-8", "replace"))
        print("FAIL: %s (groff exited %d)" % (arguments[1], result.returncode))
        return 1
    print("ok: %s renders without warnings" % arguments[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
