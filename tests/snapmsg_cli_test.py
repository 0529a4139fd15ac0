#!/usr/bin/python3
"""End-to-end checks of the snapmsg binary without a terminal: its options, the line it writes to
standard error instead of the box, the line after it that says why a file failed, and where an
installed snapmsg keeps its archive; and on a terminal outside tmux, whose screen it cannot read.
As root, the run in a directory it may not write to runs as nobody.

Usage: snapmsg_cli_test.py SNAPMSG
"""

import fcntl
import os
import pwd
import shutil
import stat
import subprocess
import sys
import tempfile
import termios
import threading
import unittest

SNAPMSG = None
NO_SCREEN = b"snapmsg: no se puede leer la pantalla: ejecute el editor dentro de tmux o en una consola de Linux\n"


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

    def write_screen(self, header=True):
        """A snapshot in the layout of /dev/vcsa of 80 x 25 cells with the editor's header on it, or
        blank."""
        rows = [bytearray(b" " * 80) for _ in range(25)]
        for row, column, text in ((0, 71, b"NOTICIA"), (1, 1, b"Msg  : 1 de 1"), (2, 1, b"De   : Juan"),
                                  (2, 64, b"05 Ene 94"), (3, 1, b"Para : Todos"), (4, 1, b"Tema : Hola")):
            if header:
                rows[row][column:column + len(text)] = text
        path = os.path.join(self.dir, "screen.vcsa" if header else "blank.vcsa")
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
                lines = result.stdout.decode("ascii").split("\n")
                self.assertEqual("uso: snapmsg [--] <fichero>", lines[2])
                self.assertIn("     --version: Muestra la version del programa.", lines)  # versión in ASCII
                # Where the archive lives, in two lines, the install directory in the second.
                at = lines.index("MSG.DBF, MSG.DBT y SNAPMSG.INI estan en el directorio del programa, o en")
                self.assertRegex(lines[at + 1], r"^~/\.local/share/snapmsg si el programa esta en /\S+ o en el PATH\.$")
                self.assertIn("     SNAPMSG_DIR: El directorio de esos ficheros, en lugar del del programa.", lines)
                self.assertIn("     SNAPMSG_SCREEN: Un fichero con la pantalla en el formato de /dev/vcsa.", lines)
                codes = lines[lines.index("Codigos de salida:") + 1:]
                self.assertEqual(["     %d: " % code for code in range(7)] + [""], [line[:8] for line in codes])
                self.assertEqual(b"", result.stderr)
        result = self.run_snapmsg("--version")
        self.assertEqual((0, b"snapmsg 1.0\n", b""), (result.returncode, result.stdout, result.stderr))
        self.assertEqual([], os.listdir(self.dir))

    def test_standard_options_anywhere_before_the_end_of_the_options(self):
        for arguments in (("mensaje.txt", "--help"), ("-x", "-h", "otro.txt")):
            with self.subTest(arguments):
                result = self.run_snapmsg(*arguments)
                self.assertEqual(0, result.returncode)
                self.assertIn(b"uso: snapmsg [--] <fichero>\n", result.stdout)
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
        blank = {"SNAPMSG_SCREEN": self.write_screen(header=False)}
        cases = [
            ((), {}, 1, b"snapmsg: Error en argumentos. Uso: SNAPMSG <fichero>\n"),
            (("--",), {}, 1, b"snapmsg: Error en argumentos. Uso: SNAPMSG <fichero>\n"),
            ((body,), blank, 1, b"snapmsg: Error: GoldEd no esta en pantalla\n"),
            ((body,), {"LC_ALL": "C.UTF-8", **blank}, 1, "snapmsg: Error: GoldEd no est\u00e1 en pantalla\n".encode()),
            # Neither a snapshot nor tmux nor a virtual console: no screen to read at all.
            ((body,), {}, 1, NO_SCREEN),
            ((body,), {"TMUX_PANE": "%3"}, 1, NO_SCREEN),  # left over from a tmux it does not run in
        ]
        for arguments, env, code, line in cases:
            with self.subTest(line=line, env=env):
                result = self.run_snapmsg(*arguments, env=env)
                self.assertEqual(code, result.returncode)
                self.assertEqual(line, result.stderr)
                self.assertEqual(b"", result.stdout)
        self.assertEqual(["blank.vcsa", "mensaje.txt"], sorted(os.listdir(self.dir)))

    def test_a_file_that_fails_is_named_with_the_reason(self):
        """After the box's line, the file that failed, or the directory it could not be made in, with
        the system's reason; the directory of the archive is named, not MSG.DBT, when it is missing
        or may not be written to."""
        screen = {"SNAPMSG_SCREEN": self.write_screen()}
        body = os.path.join(self.dir, "mensaje.txt")
        with open(body, "wb") as out:
            out.write(b"Hola\r\n")
        missing = os.path.join(self.dir, "no-existe")
        locked = os.path.join(self.dir, "bloqueado")
        os.mkdir(locked)
        with open(os.path.join(locked, "MSG.DBF"), "wb"):
            pass
        os.chmod(os.path.join(locked, "MSG.DBF"), 0)
        cases = [
            ((os.path.join(self.dir, "falta.txt"),), {}, 2, b"snapmsg: Error abriendo el fichero de entrada\n"
             b"snapmsg: %s/falta.txt: No such file or directory\n" % self.dir.encode()),
            ((self.dir,), {}, 2, b"snapmsg: Error abriendo el fichero de entrada\n"
             b"snapmsg: %s: Is a directory\n" % self.dir.encode()),
            ((body,), {"SNAPMSG_DIR": missing}, 4, b"snapmsg: Error abriendo el fichero de salida (MSG.DBT)\n"
             b"snapmsg: %s: No such file or directory\n" % missing.encode()),
            ((body,), {"SNAPMSG_DIR": os.path.join(missing, "archivo")}, 4,
             b"snapmsg: Error abriendo el fichero de salida (MSG.DBT)\n"
             b"snapmsg: %s/archivo: No such file or directory\n" % missing.encode()),
        ]
        if os.geteuid() != 0:  # root opens any file
            cases.append(((body,), {"SNAPMSG_DIR": locked}, 5, b"snapmsg: Error abriendo el fichero de salida (MSG.DBF)\n"
                          b"snapmsg: %s/MSG.DBF: Permission denied\n" % locked.encode()))
        for arguments, env, code, lines in cases:
            with self.subTest(lines=lines):
                result = self.run_snapmsg(*arguments, env={**screen, **env})
                self.assertEqual((code, b"", lines), (result.returncode, result.stdout, result.stderr))
        self.assertEqual(["bloqueado", "mensaje.txt", "screen.vcsa"], sorted(os.listdir(self.dir)))
        self.assertEqual(["MSG.DBF"], os.listdir(locked))

    def test_an_archive_directory_that_may_not_be_written_to_is_named(self):
        account = pwd.getpwnam("nobody") if os.geteuid() == 0 else None  # root writes anywhere
        os.chmod(self.dir, 0o755)  # nobody reaches the program, the body and the screen
        program = SNAPMSG
        if account is not None:
            program = os.path.join(self.dir, "snapmsg")  # the build tree may be out of nobody's reach
            shutil.copy2(SNAPMSG, program)
            os.chmod(program, 0o755)
        screen = self.write_screen()
        body = os.path.join(self.dir, "mensaje.txt")
        with open(body, "wb") as out:
            out.write(b"Hola\r\n")
        archive = os.path.join(self.dir, "solo-lectura")
        os.mkdir(archive, 0o555)
        os.chmod(archive, 0o555)
        options = {} if account is None else {"user": account.pw_uid, "group": account.pw_gid, "extra_groups": []}
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", "SNAPMSG_DIR": archive,
                       "SNAPMSG_SCREEN": screen}
        result = subprocess.run([program, body], env=environment, stdin=subprocess.DEVNULL, capture_output=True,
                                start_new_session=True, timeout=60, **options)
        self.assertEqual((4, b"snapmsg: Error abriendo el fichero de salida (MSG.DBT)\n"
                          b"snapmsg: %s: Permission denied\n" % archive.encode()),
                         (result.returncode, result.stderr))
        self.assertEqual([], os.listdir(archive))

    def test_installed_program_makes_its_data_directory(self):
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        os.symlink(SNAPMSG, os.path.join(bin_dir, "snapmsg"))
        path = bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin")
        xdg = os.path.join(self.dir, "xdg")
        result = self.run_snapmsg("mensaje.txt", program="snapmsg",
                                  env={"PATH": path, "SNAPMSG_DIR": "", "XDG_DATA_HOME": xdg})
        self.assertEqual(NO_SCREEN, result.stderr)  # made before the screen is looked at
        self.assertEqual(0o700, stat.S_IMODE(os.stat(os.path.join(xdg, "snapmsg")).st_mode))

        blocked = os.path.join(self.dir, "blocked")
        with open(blocked, "wb"):
            pass
        result = self.run_snapmsg("mensaje.txt", program=os.path.join(bin_dir, "snapmsg"),
                                  env={"PATH": path, "SNAPMSG_DIR": "", "HOME": blocked})
        self.assertEqual(5, result.returncode)
        self.assertEqual(b"snapmsg: Error abriendo el fichero de salida (MSG.DBF)\n"
                         b"snapmsg: %s/.local/share/snapmsg: Not a directory\n" % blocked.encode(), result.stderr)


class SnapmsgOnATerminalWithoutAScreenTest(unittest.TestCase):
    """snapmsg on a pseudo-terminal of its own, outside tmux and without SNAPMSG_SCREEN, as in a
    terminal window: it cannot read the screen, so it draws nothing on it, rings the bell once,
    says so on standard error and exits 1 without waiting for a key."""

    def test_no_box_a_bell_and_a_line(self):
        with tempfile.TemporaryDirectory() as directory:
            body = os.path.join(directory, "mensaje.txt")
            with open(body, "wb") as out:
                out.write(b"Hola\r\n")
            master, slave = os.openpty()

            def on_the_terminal():
                os.setsid()
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)  # its /dev/tty

            shown = bytearray()

            def read_terminal():
                while True:
                    try:
                        data = os.read(master, 4096)
                    except OSError:  # EIO: the terminal's last user closed it
                        return
                    if not data:
                        return
                    shown.extend(data)

            reader = threading.Thread(target=read_terminal)
            reader.start()
            environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", "TERM": "xterm",
                           "SNAPMSG_DIR": directory}
            try:
                process = subprocess.Popen([SNAPMSG, body], env=environment, stdin=slave, stdout=slave,
                                           stderr=subprocess.PIPE, preexec_fn=on_the_terminal)
                os.close(slave)
                _, stderr = process.communicate(timeout=60)  # no key is ever typed
            finally:
                reader.join(timeout=60)
                os.close(master)
            self.assertEqual(1, process.returncode)
            self.assertEqual(NO_SCREEN, stderr)
            self.assertEqual(b"\a", bytes(shown))  # the bell, and nothing drawn
            self.assertEqual(["mensaje.txt"], os.listdir(directory))


if __name__ == "__main__":
    SNAPMSG = os.path.abspath(sys.argv.pop(1))
    unittest.main()
