#!/usr/bin/python3
"""loadmsg when the export cannot be read to its end, or cannot be deleted.

Usage: export_errors_test.py LOADMSG

A read error on the export (/proc/self/mem fails every read with EIO; strace fails one read in the
middle of a long export) stops the import with exit code 2 and "Error leyendo el fichero", keeps
what was stored and the export. With -d in a directory the user may not write to, the export stays
and loadmsg says so and exits 2. As root the programs run as nobody.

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
        self.dir = self.temp.name
        os.chmod(self.dir, 0o755)  # nobody reads the export
        self.archive = os.path.join(self.dir, "archive")
        os.mkdir(self.archive)
        self.account = files.unprivileged_account()
        files.hand_over(self.archive, self.account)

    def tearDown(self):
        self.temp.cleanup()

    def run_loadmsg(self, arguments, prefix=()):
        loadmsg = files.reachable_copy(LOADMSG, self.dir, self.account)
        return files.run_loadmsg(loadmsg, arguments, self.archive, prefix, **files.without_root(self.account))

    def assertExited(self, code, result):
        if result.returncode != code:
            lines = result.stdout.decode("cp437").strip().splitlines()
            self.fail("loadmsg exited %d, not %d; its last lines: %s" %
                      (result.returncode, code, " | ".join(lines[-3:])))

    def test_an_export_that_cannot_be_read_at_all(self):
        result = self.run_loadmsg(["-d", "/proc/self/mem"])  # every read of it fails: address 0 is not mapped
        self.assertExited(2, result)
        self.assertIn(b"\nError leyendo el fichero /proc/self/mem\n", result.stdout)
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
        self.assertTrue(os.path.exists(export))
        self.assertEqual([], files.archive_problems(self.archive, None, files.expected_rows(MESSAGES[:2]), {2}))


if __name__ == "__main__":
    missing = files.missing_readers()
    if missing:
        files.skip_or_fail(missing)
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit("interrupted"))
    LOADMSG = os.path.abspath(sys.argv.pop(1))
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)
