#!/usr/bin/python3
"""Makes the Debian package of a build with cpack and checks what it holds.

Usage: package_test.py BUILD_DIR PREFIX

The package must hold the three programs, the manual pages and the documents under PREFIX, and
nothing else; its control data must name the libraries the programs need; and a program taken
out of it must run.

Exit codes: 0 passed, 1 failed, 77 cpack, dpkg-deb or dpkg-shlibdeps is missing (1 instead when
CI=true).
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from missing_tool import skip_or_fail

BUILD = None
PREFIX = None

# Every file of the package below its prefix, written out by hand.
FILES = [
    "bin/dumpmsg",
    "bin/loadmsg",
    "bin/snapmsg",
    "share/doc/snapmsg/SNAPMSG.INI",
    "share/doc/snapmsg/sample_export.txt",
    "share/doc/snapmsg/snapmsg-en.ini",
    "share/man/man1/dumpmsg.1.gz",
    "share/man/man1/loadmsg.1.gz",
    "share/man/man1/snapmsg.1.gz",
    "share/man/man5/snapmsg.ini.5.gz",
]


def run(*command, **options):
    return subprocess.run(command, capture_output=True, check=True, timeout=240, **options).stdout.decode()


class DebianPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        # Made in a directory of its own, so that nothing in the build tree is touched.
        run("cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.temp.name)
        packages = glob.glob(os.path.join(cls.temp.name, "*.deb"))
        assert len(packages) == 1, packages
        cls.package = packages[0]

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_holds_the_programs_the_manual_pages_and_the_documents(self):
        listed = set()
        for line in run("dpkg-deb", "--contents", self.package).splitlines():
            mode, name = line.split()[0], line.split()[-1]
            if not mode.startswith("d"):
                listed.add(name)
        prefix = "." + PREFIX.rstrip("/") + "/"
        self.assertEqual({prefix + name for name in FILES}, listed)

    def test_control_data_names_the_libraries_the_programs_need(self):
        self.assertEqual("snapmsg", run("dpkg-deb", "--field", self.package, "Package").strip())
        self.assertEqual("1.0", run("dpkg-deb", "--field", self.package, "Version").strip())
        depends = run("dpkg-deb", "--field", self.package, "Depends")
        for library in ("libc6", "libstdc++6"):
            self.assertIn(library, depends)

    def test_programs_from_the_package_run(self):
        root = os.path.join(self.temp.name, "root")
        run("dpkg-deb", "--extract", self.package, root)
        bin_dir = root + PREFIX.rstrip("/") + "/bin"
        for program in ("dumpmsg", "loadmsg", "snapmsg"):
            self.assertEqual(program + " 1.0\n", run(os.path.join(bin_dir, program), "--version"))
        manual = os.path.join(root + PREFIX.rstrip("/"), "share/man/man1/loadmsg.1.gz")
        with open(manual, "rb") as page:
            self.assertEqual(b"\x1f\x8b", page.read(2))  # gzip, as Debian keeps manual pages


def missing_tools():
    for tool, package in (("cpack", "cmake"), ("dpkg-deb", "dpkg"), ("dpkg-shlibdeps", "dpkg-dev")):
        if shutil.which(tool) is None:
            return "%s is not installed (Debian package %s)" % (tool, package)
    return None


def main(arguments):
    global BUILD, PREFIX
    if len(arguments) != 3:
        print(__doc__)
        return 1
    BUILD, PREFIX = os.path.abspath(arguments[1]), arguments[2]
    missing = missing_tools()
    if missing:
        return skip_or_fail(missing)
    program = unittest.main(argv=[arguments[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
