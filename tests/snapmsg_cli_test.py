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

    def run_snapmsg(self, *args, env=None, program=None, cwd=None):
        """Runs snapmsg in a session of its own, so that it has no /dev/tty, and nothing on stdin."""
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", "SNAPMSG_DIR": self.dir}
        environment.update(env or {})
        environment = {key: value for key, value in environment.items() if value}  # "" unsets
        return subprocess.run([program or SNAPMSG, *args], env=environment, stdin=subprocess.DEVNULL,
                              capture_output=True, start_new_session=True, timeout=60, cwd=cwd)

    def write_screen(self):
        """A snapshot in the layout of /dev/vcsa of 80 x 25 cells with the editor's header on it."""
        rows = [bytearray(b" " * 80) for _ in range(25)]
        for row, column, text in ((0, 71, b"NOTICIA"), (1, 1, b"Msg  : 1 de 1"), (2, 1, b"De   : Juan"),
                                  (2, 64, b"05 Ene 94"), (3, 1, b"Para : Todos"), (4, 1, b"Tema : Hola")):
            rows[row][column:column + len(text)] = text
        path = os.path.join(self.dir, "screen.vcsa")
        with open(path, "wb") as out:
            out.write(bytes([25, 80, 0, 0]) + b"".join(bytes([cell, 0x07]) for row in rows for cell in row))
        return path

    def record_count(self):
        with open(os.path.join(self.dir, "MSG.DBF"), "rb") as table:
            return int.from_bytes(table.read(8)[4:8], "little")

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

    def test_standard_options_anywhere_before_the_end_of_the_options(self):
        for arguments in (("mensaje.txt", "--help"), ("-x", "-h", "otro.txt")):
            with self.subTest(arguments):
                result = self.run_snapmsg(*arguments)
                self.assertEqual(0, result.returncode)
                self.assertIn(b"uso: SNAPMSG <fichero>\n", result.stdout)
                self.assertEqual(b"", result.stderr)
        result = self.run_snapmsg("-x", "--version")
        self.assertEqual((0, b"snapmsg 1.0\n", b""), (result.returncode, result.stdout, result.stderr))
        self.assertEqual([], os.listdir(self.dir))

    def test_end_of_options_makes_the_next_argument_the_body_file(self):
        screen = self.write_screen()
        with open(os.path.join(self.dir, "-h"), "wb") as out:
            out.write(b"Hola\r\n")
        result = self.run_snapmsg("--", "-h", env={"SNAPMSG_SCREEN": screen}, cwd=self.dir)
        self.assertEqual((0, b"", b""), (result.returncode, result.stdout, result.stderr))
        self.assertEqual(1, self.record_count())
        with open(os.path.join(self.dir, "MSG.DBT"), "rb") as memo:
            self.assertEqual(b"Hola\r\n\x1a\x1a", memo.read()[512:520])  # block 1

        # After the --, a --help is no option, and the arguments after the body file are ignored.
        result = self.run_snapmsg("--", "-h", "--help", env={"SNAPMSG_SCREEN": screen}, cwd=self.dir)
        self.assertEqual((0, b"", b""), (result.returncode, result.stdout, result.stderr))
        self.assertEqual(2, self.record_count())

    def test_message_goes_to_standard_error_without_its_padding(self):
        body = os.path.join(self.dir, "mensaje.txt")
        with open(body, "wb") as out:
            out.write(b"Hola\r\n")
        cases = [
            ((), {}, 1, b"snapmsg: Error en argumentos. Uso: SNAPMSG <fichero>\n"),
            (("--",), {}, 1, b"snapmsg: Error en argumentos. Uso: SNAPMSG <fichero>\n"),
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
