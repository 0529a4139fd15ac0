"""What a test does when a tool it needs is missing: it skips (exit 77, which CTest reports as
skipped), except under CI (CI=true), where .ci/run installs the tool and its absence is a failure."""

import os

SKIP = 77


def skip_or_fail(reason):
    """Prints why and gives the exit code for a missing tool."""
    if os.environ.get("CI") == "true":
        print("FAIL: " + reason)
        return 1
    print("SKIP: " + reason)
    return SKIP
