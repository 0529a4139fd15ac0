#!/usr/bin/python3
"""End-to-end checks of the snapmsg binary without a terminal: its options, the line it writes to
standard error instead of the box, and where an installed snapmsg keeps its archive.

Usage: snapmsg_cli_test.py SNAPMSG
"""

import os
import stat
import subprocess
import sys
import tempfile
import unittest

SNAPMSG = None


class SnapmsgWithoutTerminalTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.dir = self.temp.name

    def tearDown(self):
        self.temp.cleanup()

    def run_snapmsg(self, *args, env=None, program=None):
        """Runs snapmsg in a session of its own, so that it has no /dev/tty, and nothing on stdin."""
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", "SNAPMSG_DIR": self.dir}
        environment.update(env or {})
        environment = {key: value for key, value in environment.items() if value}  # "" unsets
        return subprocess.run([program or SNAPMSG, *args], env=environment, stdin=subprocess.DEVNULL,
                              capture_output=True, start_new_session=True, timeout=60)

    def test_help_and_version_answer_on_standard_output(self):
        for option in ("--help", "-h"):
            with self.subTest(option):
                result = self.run_snapmsg(option)
                self.assertEqual(0, result.returncode)
                self.assertIn(b"uso: SNAPMSG <fichero>\n", result.stdout)
                self.assertIn(b"Muestra la version del programa.\n", result.stdout)  # versión in ASCII
                self.assertEqual(b"", result.stderr)
        result = self.run_snapmsg("--version")
        self.assertEqual((0, b"snapmsg 1.0\n", b""), (result.returncode, result.stdout, result.stderr))
        self.assertEqual([], os.listdir(self.dir))

    def test_message_goes_to_standard_error_without_its_padding(self):
        body = os.path.join(self.dir, "mensaje.txt")
        with open(body, "wb") as out:
            out.write(b"Hola\r\n")
        cases = [
            ((), {}, 1, b"snapmsg: Error en argumentos. Uso: SNAPMSG <fichero>\n"),
            ((body,), {}, 1, b"snapmsg: Error: GoldEd no esta en pantalla\n"),
            ((body,), {"LC_ALL": "C.UTF-8"}, 1, "snapmsg: Error: GoldEd no está en pantalla\n".encode()),
        ]
        for arguments, env, code, line in cases:
            with self.subTest(line):
                result = self.run_snapmsg(*arguments, env=env)
                self.assertEqual(code, result.returncode)
                self.assertEqual(line, result.stderr)
                self.assertEqual(b"", result.stdout)

    def test_installed_program_makes_its_data_directory(self):
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        os.symlink(SNAPMSG, os.path.join(bin_dir, "snapmsg"))
        path = bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin")
        xdg = os.path.join(self.dir, "xdg")
        result = self.run_snapmsg("mensaje.txt", program="snapmsg",
                                  env={"PATH": path, "SNAPMSG_DIR": "", "XDG_DATA_HOME": xdg})
        self.assertEqual(b"snapmsg: Error: GoldEd no esta en pantalla\n", result.stderr)  # made before the screen is read
        self.assertEqual(0o700, stat.S_IMODE(os.stat(os.path.join(xdg, "snapmsg")).st_mode))

        blocked = os.path.join(self.dir, "blocked")
        with open(blocked, "wb"):
            pass
        result = self.run_snapmsg("mensaje.txt", program=os.path.join(bin_dir, "snapmsg"),
                                  env={"PATH": path, "SNAPMSG_DIR": "", "HOME": blocked})
        self.assertEqual(5, result.returncode)
        self.assertEqual(b"snapmsg: Error abriendo el fichero de salida (MSG.DBF)\n", result.stderr)


if __name__ == "__main__":
    SNAPMSG = os.path.abspath(sys.argv.pop(1))
    unittest.main()
