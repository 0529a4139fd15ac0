#!/usr/bin/python3
"""Makes the Debian package as a packager would, and checks what it holds.

Usage: package_test.py SOURCE_DIR BUILD_DIR BUILD_PREFIX CXX_COMPILER

The package is made from a build of SOURCE_DIR of its own, configured for /usr without the tests:
that build must not look for GoogleTest, and must install the same files as the package holds. The
package must hold the three programs, the manual pages, the documents and the bash completion under
/usr, and nothing else; its control data must name its maintainer and the libraries the programs
need; its programs must run, and they and its manual pages must have been made for /usr;
bash-completion must find its completions; and lintian must report no error. BUILD_DIR, the build
that runs this test, was configured for BUILD_PREFIX: when that is not /usr, cpack must refuse to
make the package of it.

Exit codes: 0 passed, 1 failed, 77 cmake, cpack, dpkg-deb, dpkg-shlibdeps or lintian is missing (1
instead when CI=true). Without bash-completion, its check alone is skipped (failed when CI=true).
"""

import glob
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from missing_tool import skip_or_fail

SOURCE = None
BUILD = None
BUILD_PREFIX = None
COMPILER = None

# Every file of the package below /usr, written out by hand.
FILES = [
    "bin/dumpmsg",
    "bin/loadmsg",
    "bin/snapmsg",
    "share/bash-completion/completions/dumpmsg",
    "share/bash-completion/completions/loadmsg",
    "share/bash-completion/completions/snapmsg",
    "share/doc/snapmsg/SNAPMSG.INI",
    "share/doc/snapmsg/changelog.gz",
    "share/doc/snapmsg/copyright",
    "share/doc/snapmsg/sample_export.txt",
    "share/doc/snapmsg/sample_export_utf8.txt",
    "share/doc/snapmsg/snapmsg-en.ini",
    "share/man/man1/dumpmsg.1.gz",
    "share/man/man1/loadmsg.1.gz",
    "share/man/man1/snapmsg.1.gz",
    "share/man/man5/snapmsg.ini.5.gz",
]

MAINTAINER = "Message archive developers <snapmsg@message-archive.org>"

# The copyright file, in the form Debian reads by machine, with the terms of LICENSE.
COPYRIGHT = """\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: snapmsg
Upstream-Contact: Message archive developers <snapmsg@message-archive.org>

Files: *
Copyright: 2026 The message archive authors
License: Expat
 Permission is hereby granted, free of charge, to any person obtaining a copy
 of this software and associated documentation files (the "Software"), to deal
 in the Software without restriction, including without limitation the rights
 to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
 copies of the Software, and to permit persons to whom the Software is
 furnished to do so, subject to the following conditions:
 .
 The above copyright notice and this permission notice shall be included in all
 copies or substantial portions of the Software.
 .
 THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
 IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
 FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
 AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
 LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
 OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
 SOFTWARE.
"""


def run(*command, **options):
    """The standard output of `command`, which must succeed; what it said otherwise."""
    result = subprocess.run(command, capture_output=True, timeout=600, **options)
    if result.returncode != 0:
        raise AssertionError("%s exited with %d:\n%s%s" % (" ".join(command), result.returncode,
                                                            result.stdout.decode(errors="replace"),
                                                            result.stderr.decode(errors="replace")))
    return result.stdout.decode()


def files_below(root):
    """The paths of the files (not directories) below `root`, relative to it."""
    found = set()
    for directory, _, names in os.walk(root):
        found.update(os.path.relpath(os.path.join(directory, name), root) for name in names)
    return found


def skip_unless(test, tool, package):
    """Skips `test` when `tool` is missing, or fails it when CI=true."""
    if shutil.which(tool) is None and not os.path.exists(tool):
        reason = "%s is not installed (Debian package %s)" % (tool, package)
        if os.environ.get("CI") == "true":
            test.fail(reason)
        test.skipTest(reason)


class DebianPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.build = os.path.join(cls.temp.name, "build")
        # As a packager builds it: for /usr, without the tests.
        run("cmake", "-S", SOURCE, "-B", cls.build, "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_INSTALL_PREFIX=/usr",
            "-DBUILD_TESTING=OFF", "-DCMAKE_CXX_COMPILER=" + COMPILER)
        run("cmake", "--build", cls.build, "-j%d" % (os.cpu_count() or 2))
        packages_dir = os.path.join(cls.temp.name, "packages")
        run("cpack", "-G", "DEB", "--config", os.path.join(cls.build, "CPackConfig.cmake"), "-B", packages_dir)
        packages = glob.glob(os.path.join(packages_dir, "*.deb"))
        assert len(packages) == 1, packages
        cls.package = packages[0]
        cls.root = os.path.join(cls.temp.name, "root")
        run("dpkg-deb", "--extract", cls.package, cls.root)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_builds_and_installs_without_the_tests(self):
        # Looking for GoogleTest at all, found or not, leaves its entries in the cache.
        with open(os.path.join(self.build, "CMakeCache.txt"), encoding="utf-8") as cache:
            self.assertEqual([], [line for line in cache if line.upper().startswith("GTEST")])
        self.assertIn("Total Tests: 0", run("ctest", "-N", "--test-dir", self.build))
        targets = run("cmake", "--build", self.build, "--target", "help").split()
        self.assertEqual([], [name for name in targets if name.endswith(("_test", "_replay")) or name == "testing"])
        staged = os.path.join(self.temp.name, "staged")
        run("cmake", "--install", self.build, env=dict(os.environ, DESTDIR=staged))
        self.assertEqual(set(FILES), files_below(os.path.join(staged, "usr")))

    def test_holds_its_files_under_usr(self):
        listed = set()
        for line in run("dpkg-deb", "--contents", self.package).splitlines():
            mode, name = line.split()[0], line.split()[-1]
            if not mode.startswith("d"):
                listed.add(name)
        self.assertEqual({"./usr/" + name for name in FILES}, listed)

    def test_control_data_names_the_maintainer_and_the_libraries_the_programs_need(self):
        def field(name):
            return run("dpkg-deb", "--field", self.package, name).strip()

        self.assertEqual("snapmsg", field("Package"))
        self.assertEqual("1.0", field("Version"))
        self.assertEqual(MAINTAINER, field("Maintainer"))
        self.assertEqual("mail", field("Section"))
        for library in ("libc6", "libstdc++6"):
            self.assertIn(library, field("Depends"))

    def test_programs_and_manual_pages_were_made_for_usr(self):
        bin_dir = os.path.join(self.root, "usr/bin")
        for program in ("dumpmsg", "loadmsg", "snapmsg"):
            with self.subTest(program):
                self.assertEqual(program + " 1.0\n", run(os.path.join(bin_dir, program), "--version"))
                # The install directory the program compares its own with, as the build wrote it in.
                with open(os.path.join(bin_dir, program), "rb") as binary:
                    code = binary.read()
                self.assertIn(b"\0/usr/bin\0", code)
                self.assertNotIn(b"/usr/local", code)
        # The pages are read as gzip, as Debian keeps them.
        man = os.path.join(self.root, "usr/share/man")
        for page in ("man1/dumpmsg.1.gz", "man1/loadmsg.1.gz", "man1/snapmsg.1.gz", "man5/snapmsg.ini.5.gz"):
            with self.subTest(page), gzip.open(os.path.join(man, page), "rt", encoding="utf-8") as manual:
                self.assertNotIn("/usr/local", manual.read())
        with gzip.open(os.path.join(man, "man1/loadmsg.1.gz"), "rt", encoding="utf-8") as manual:
            self.assertIn("/usr/share/doc/snapmsg/SNAPMSG.INI", manual.read())

    def test_copyright_file_and_changelog(self):
        doc = os.path.join(self.root, "usr/share/doc/snapmsg")
        with open(os.path.join(doc, "copyright"), encoding="ascii") as copyright_file:
            self.assertEqual(COPYRIGHT, copyright_file.read())
        with open(os.path.join(doc, "changelog.gz"), "rb") as compressed:
            header = compressed.read(10)
        # gzip without a name or a time stamp (bytes 4 to 7), at its best compression (byte 8).
        self.assertEqual(b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x02", header[:9])
        with gzip.open(os.path.join(doc, "changelog.gz"), "rt", encoding="utf-8") as changelog:
            lines = changelog.read().splitlines()
        self.assertEqual("snapmsg (1.0) unstable; urgency=medium", lines[0])  # the package's version
        self.assertTrue(lines[-1].startswith(" -- " + MAINTAINER + "  "), lines[-1])

    def test_lintian_reports_no_error(self):
        result = subprocess.run(["lintian", "--display-info", self.package], capture_output=True, timeout=600)
        report = result.stdout.decode()
        print("\nlintian:\n" + (report or "(nothing)\n"), file=sys.stderr)
        self.assertEqual([], [line for line in report.splitlines() if line.startswith("E:")])

    def test_bash_completion_finds_the_completions_in_the_package(self):
        loader = "/usr/share/bash-completion/bash_completion"
        skip_unless(self, loader, "bash-completion")
        home = os.path.join(self.temp.name, "home")
        os.makedirs(home, exist_ok=True)
        for program in ("dumpmsg", "loadmsg", "snapmsg"):
            with self.subTest(program):
                # bash-completion loads a program's completion from the first folder of its data
                # directories that has it, when the program's name is first completed.
                script = 'source %s && __load_completion %s && complete -p %s' % (loader, program, program)
                environment = {"PATH": "/usr/bin:/bin", "HOME": home,
                               "XDG_DATA_DIRS": os.path.join(self.root, "usr/share")}
                result = subprocess.run(["bash", "--norc", "--noprofile", "-c", script], env=environment,
                                        capture_output=True, timeout=60)
                self.assertEqual("complete -F _%s %s\n" % (program, program), result.stdout.decode())

    def test_cpack_refuses_a_build_made_for_another_prefix(self):
        if BUILD_PREFIX.rstrip("/") == "/usr":
            self.skipTest("the build that runs this test was configured for /usr")
        result = subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B",
                                 os.path.join(self.temp.name, "refused")], capture_output=True, timeout=120)
        said = " ".join((result.stdout + result.stderr).decode().split())
        self.assertNotEqual(0, result.returncode)
        self.assertIn("The programs of this build were made for %s, and the Debian package installs them under "
                      "/usr." % BUILD_PREFIX, said)
        self.assertIn("cmake -S . -B build-deb -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF", said)
        self.assertEqual([], glob.glob(os.path.join(self.temp.name, "refused", "*.deb")))


def missing_tools():
    for tool, package in (("cmake", "cmake"), ("cpack", "cmake"), ("ctest", "cmake"), ("dpkg-deb", "dpkg"),
                          ("dpkg-shlibdeps", "dpkg-dev"), ("lintian", "lintian")):
        if shutil.which(tool) is None:
            return "%s is not installed (Debian package %s)" % (tool, package)
    return None


def main(arguments):
    global SOURCE, BUILD, BUILD_PREFIX, COMPILER
    if len(arguments) != 5:
        print(__doc__)
        return 1
    SOURCE, BUILD = os.path.abspath(arguments[1]), os.path.abspath(arguments[2])
    BUILD_PREFIX, COMPILER = arguments[3], arguments[4]
    missing = missing_tools()
    if missing:
        return skip_or_fail(missing)
    program = unittest.main(argv=[arguments[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
