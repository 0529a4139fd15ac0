#!/usr/bin/python3
"""loadmsg when the export cannot be opened, read to its end or deleted, or the archive's directory
cannot be written, and why it says on standard error.

Usage: export_errors_test.py LOADMSG

A read error on the export (/proc/self/mem fails every read with EIO; strace fails one read in the
middle of a long export) stops the import with exit code 2 and "Error leyendo el fichero", keeps
what was stored and the export. With -d in a directory the user may not write to, the export stays
and loadmsg says so and exits 2. An export the user may not read exits 2, an archive directory the
user may not write to 3, naming the directory. Each of these lines is followed on standard error by
the system's reason. As root the programs run as nobody.

Exit codes: 0 passed, 1 failed, 77 a reader is missing (1 instead when CI=true; strace too).
"""

import os
import signal
import sys
import tempfile
import unittest

import archive_files as files

LOADMSG = None
MESSAGES = [files.message("NOTICIAS.ES", "Mensaje %d" % number, ["Texto del mensaje %d." % number, "Adi\u00f3s."])
            for number in range(1, 1201)]


class ExportErrorsTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory(prefix="archive-export-")
        # A cleanup, not tearDown: the cleanups a test adds (giving a directory its rights back) run
        # before it, while the directory is still there.
        self.addCleanup(self.temp.cleanup)
        self.dir = self.temp.name
        os.chmod(self.dir, 0o755)  # nobody reads the export
        self.archive = os.path.join(self.dir, "archive")
        os.mkdir(self.archive)
        self.account = files.unprivileged_account()
        files.hand_over(self.archive, self.account)

    def run_loadmsg(self, arguments, prefix=()):
        loadmsg = files.reachable_copy(LOADMSG, self.dir, self.account)
        return files.run_loadmsg(loadmsg, arguments, self.archive, prefix, **files.without_root(self.account))

    def assertExited(self, code, result):
        if result.returncode != code:
            lines = (result.stdout + result.stderr).decode("cp437").strip().splitlines()
            self.fail("loadmsg exited %d, not %d; its last lines: %s" %
                      (result.returncode, code, " | ".join(lines[-3:])))

    def assertReason(self, path, reason, result):
        """Standard error holds the one line that says why `path` failed."""
        self.assertEqual(b"loadmsg: %s: %s\n" % (path.encode(), reason), result.stderr)

    def test_an_export_that_cannot_be_read_at_all(self):
        result = self.run_loadmsg(["-d", "/proc/self/mem"])  # every read of it fails: address 0 is not mapped
        self.assertExited(2, result)
        self.assertIn(b"\nError leyendo el fichero /proc/self/mem\n", result.stdout)
        self.assertReason("/proc/self/mem", b"Input/output error", result)
        self.assertNotIn(b"Borrando", result.stdout)
        self.assertEqual([], files.archive_problems(self.archive, None, [], {0}))

    def test_a_read_error_in_the_middle_keeps_what_was_stored(self):
        missing = files.missing_strace()
        if missing:
            if os.environ.get("CI") == "true":
                self.fail(missing)
            self.skipTest(missing)
        export = files.write_file(os.path.join(self.dir, "export.txt"), files.export_text(MESSAGES))
        self.assertGreater(os.path.getsize(export), 3 * 64 * 1024)  # read in more than one piece
        # The second read of the export fails, whatever the size of the pieces it is read in.
        strace = ["strace", "-f", "-qq", "-o", "/dev/null", "-P", os.path.realpath(export),
                  "-e", "trace=read,pread64,readv,preadv", "-e", "inject=read,pread64,readv,preadv:error=EIO:when=2",
                  "--"]
        result = self.run_loadmsg(["-d", export], strace)
        self.assertExited(2, result)
        self.assertIn(b"\nError leyendo el fichero %s\n" % export.encode(), result.stdout)
        self.assertReason(export, b"Input/output error", result)
        self.assertNotIn(b"Borrando", result.stdout)
        self.assertTrue(os.path.exists(export))
        stored = len(files.progress_lines(result.stdout, MESSAGES))
        self.assertGreater(stored, 0)
        self.assertLess(stored, len(MESSAGES))
        self.assertEqual([], files.archive_problems(self.archive, None, files.expected_rows(MESSAGES), {stored}))

    def test_an_export_that_cannot_be_deleted(self):
        exports = os.path.join(self.dir, "exports")
        os.mkdir(exports)
        export = files.write_file(os.path.join(exports, "export.txt"), files.export_text(MESSAGES[:2]))
        if self.account is None:
            os.chmod(exports, 0o555)  # its owner may not delete from it either; root may
            self.addCleanup(os.chmod, exports, 0o755)
        result = self.run_loadmsg(["-d", export])
        self.assertExited(2, result)
        self.assertIn(b"\nBorrando el fichero %s\nError borrando el fichero %s\n" % (export.encode(), export.encode()),
                      result.stdout)
        self.assertReason(export, b"Permission denied", result)
        self.assertTrue(os.path.exists(export))
        self.assertEqual([], files.archive_problems(self.archive, None, files.expected_rows(MESSAGES[:2]), {2}))

    def test_an_export_the_user_may_not_read(self):
        exports = os.path.join(self.dir, "exports")
        os.mkdir(exports)
        export = files.write_file(os.path.join(exports, "export.txt"), files.export_text(MESSAGES[:2]))
        later = files.write_file(os.path.join(exports, "later.txt"), files.export_text(MESSAGES[2:3]))
        files.hand_over(exports, self.account)
        os.chmod(export, 0)  # not even its owner may read it
        result = self.run_loadmsg(["-d", export, later])
        self.assertExited(2, result)
        self.assertIn(b"\nError abriendo el fichero %s\nLeyendo el fichero %s\n" % (export.encode(), later.encode()),
                      result.stdout)
        self.assertReason(export, b"Permission denied", result)
        self.assertTrue(os.path.exists(export))
        self.assertFalse(os.path.exists(later))  # the next export was read, and deleted
        self.assertEqual([], files.archive_problems(self.archive, None, files.expected_rows(MESSAGES[2:3]), {1}))

    def test_an_archive_directory_the_user_may_not_write_to(self):
        export = files.write_file(os.path.join(self.dir, "export.txt"), files.export_text(MESSAGES[:2]))
        os.chmod(self.archive, 0o555)  # its owner, the account that runs loadmsg, may not write to it
        self.addCleanup(os.chmod, self.archive, 0o755)
        result = self.run_loadmsg(["-d", export])
        self.assertExited(3, result)
        self.assertTrue(result.stdout.endswith(b"\nError abriendo el fichero %s\n" % self.archive.encode()),
                        result.stdout)
        self.assertReason(self.archive, b"Permission denied", result)
        self.assertTrue(os.path.exists(export))
        self.assertEqual([], os.listdir(self.archive))


if __name__ == "__main__":
    missing = files.missing_readers()
    if missing:
        files.skip_or_fail(missing)
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit("interrupted"))
    LOADMSG = os.path.abspath(sys.argv.pop(1))
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)
