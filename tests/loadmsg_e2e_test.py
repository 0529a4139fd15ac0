#!/usr/bin/python3
"""End-to-end checks of the loadmsg binary on the real disk: where it keeps its files, what it
prints for the user's locale, how two runs at once share the archive, several exports in one run,
why a file failed on standard error, and its exit codes."""

import os
import stat
import struct
import subprocess
import sys
import tempfile
import unittest

LOADMSG = None


def separator(area, line=b"\xcd"):
    text = bytearray(line * 80)
    text[78] = ord(" ")
    start = 78 - len(area)
    text[start:78] = area
    text[start - 1] = ord(" ")
    return bytes(text) + b"\r\n"


def message(area=b"NOTICIA", subject=b"Hola", body=(b"Linea uno", b"Linea dos")):
    sender = b" De   : Juan".ljust(44) + b"2:341/14"
    text = separator(area) + b" " * 10 + b"\r\n"
    text += sender.ljust(64) + b"05 Ene 94\r\n"
    text += b" Para : Todos\r\n" + b" Tema : " + subject + b"\r\n" + b"\xc4" * 20 + b"\r\n"
    for line in body:
        text += line + b"\r\n"
    return text


def record_count(directory):
    with open(os.path.join(directory, "MSG.DBF"), "rb") as table:
        return struct.unpack("<I", table.read(8)[4:8])[0]


class LoadmsgTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.dir = self.temp.name

    def tearDown(self):
        self.temp.cleanup()

    def write_export(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def run_loadmsg(self, *args, env=None, program=None, merged=False):
        """loadmsg in the C locale; `merged` sends standard error where standard output goes, as on a
        terminal."""
        environment = {"PATH": os.environ.get("PATH", ""), "LC_ALL": "C"}
        environment.update(env or {})
        environment = {key: value for key, value in environment.items() if value}  # "" unsets
        streams = {"stdout": subprocess.PIPE, "stderr": subprocess.STDOUT} if merged else {"capture_output": True}
        return subprocess.run([program or LOADMSG, *args], env=environment, timeout=120, **streams)

    def test_data_directory_comes_from_the_environment_or_the_program_link(self):
        data = os.path.join(self.dir, "data")
        os.mkdir(data)
        export = self.write_export("export.txt", message())
        result = self.run_loadmsg(export, env={"SNAPMSG_DIR": data})
        self.assertEqual(0, result.returncode, result.stdout)
        self.assertEqual(1, record_count(data))
        self.assertTrue(os.path.exists(os.path.join(data, "MSG.DBT")))

        linked = os.path.join(self.dir, "linked")
        os.mkdir(linked)
        os.symlink(os.path.abspath(LOADMSG), os.path.join(linked, "loadmsg"))
        result = self.run_loadmsg(export, program=os.path.join(linked, "loadmsg"))
        self.assertEqual(0, result.returncode, result.stdout)
        self.assertEqual(1, record_count(linked))  # the link's directory, not the binary's
        self.assertIn(b"Creando el fichero " + linked.encode() + b"/MSG.DBF\n", result.stdout)

    def test_installed_program_keeps_its_archive_in_the_data_directory(self):
        # A directory on PATH stands for an install directory; the link in it for the installed program.
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        os.symlink(os.path.abspath(LOADMSG), os.path.join(bin_dir, "loadmsg"))
        home = os.path.join(self.dir, "home")
        data = os.path.join(home, ".local", "share", "snapmsg")
        path = bin_dir + ":" + os.environ.get("PATH", "/usr/bin:/bin")
        cases = [
            ("found through PATH", "loadmsg", {}, data),
            ("full path inside PATH", os.path.join(bin_dir, "loadmsg"), {}, data),
            ("XDG_DATA_HOME", "loadmsg", {"XDG_DATA_HOME": os.path.join(self.dir, "xdg")},
             os.path.join(self.dir, "xdg", "snapmsg")),
            ("relative XDG_DATA_HOME", "loadmsg", {"XDG_DATA_HOME": "xdg"}, data),
            ("SNAPMSG_DIR first", "loadmsg", {"SNAPMSG_DIR": self.dir}, self.dir),
        ]
        for name, program, env, directory in cases:
            with self.subTest(name):
                export = self.write_export("export.txt", message())
                before = record_count(directory) if os.path.exists(os.path.join(directory, "MSG.DBF")) else 0
                result = self.run_loadmsg(export, program=program, env=dict(env, PATH=path, HOME=home))
                self.assertEqual(0, result.returncode, result.stdout)
                self.assertEqual(before + 1, record_count(directory))
                self.assertIn(b"el fichero " + directory.encode() + b"/MSG.DBF\n", result.stdout)
        for made in (home, os.path.join(home, ".local"), os.path.join(home, ".local", "share"), data):
            self.assertEqual(0o700, stat.S_IMODE(os.stat(made).st_mode), made)
        self.assertFalse(os.path.exists(os.path.join(bin_dir, "MSG.DBF")))

        # A home under a file: the directory cannot be made, and nothing is read or deleted.
        blocked = self.write_export("blocked", b"")
        export = self.write_export("export.txt", message())
        result = self.run_loadmsg("-d", export, program="loadmsg", env={"PATH": path, "HOME": blocked})
        self.assertEqual(3, result.returncode)
        data = blocked.encode() + b"/.local/share/snapmsg"
        self.assertTrue(result.stdout.endswith(b"Error abriendo el fichero " + data + b"\n"), result.stdout)
        self.assertEqual(b"loadmsg: " + data + b": Not a directory\n", result.stderr)
        self.assertTrue(os.path.exists(export))

    def test_options(self):
        usage = b"uso: LOADMSG [-d] <fichero texto>\n\n     -d: Borra el fichero de texto despues de leerlo.\n"
        # In the C locale, in ASCII.
        help_text = (b"LOADMSG 1.0 - Carga de mensajes de texto en MSG.DBF\n\n"
                     b"uso: loadmsg [-d] [--] <fichero texto>...\n\n"
                     b"Guarda en MSG.DBF los mensajes de cada fichero de texto, en el orden dado.\n\n"
                     b"     -d: Borra cada fichero de texto cuyos mensajes se guardaron todos.\n"
                     b"     --: Lo que sigue son nombres de fichero, aunque empiecen por -.\n"
                     b"     -h, --help: Muestra esta ayuda.\n"
                     b"     --version: Muestra la version del programa.\n\n"
                     b"MSG.DBF, MSG.DBT y SNAPMSG.INI estan en el directorio del programa, o en\n"
                     b"~/.local/share/snapmsg si el programa esta en ")
        help_end = (b" o en el PATH.\n\n"
                    b"     SNAPMSG_DIR: El directorio de esos ficheros, en lugar del del programa.\n\n"
                    b"Codigos de salida:\n"
                    b"     0: Ficheros leidos hasta el final, o ayuda o version mostrada.\n"
                    b"     1: Sin argumentos, una opcion desconocida o ningun fichero.\n"
                    b"     2: Un fichero de texto no se pudo abrir, leer hasta el final o borrar.\n"
                    b"     3: MSG.DBF, MSG.DBT o su directorio no se pudo abrir, crear o grabar.\n")
        cases = [
            (["--help"], 0, help_text, b""),
            (["--version"], 0, b"loadmsg 1.0\n", b""),
            # Wherever they stand before "--", after an unknown option too.
            (["-x", "--help"], 0, help_text, b""),
            (["-d", "export.txt", "-h"], 0, help_text, b""),
            (["-x", "--version", "--"], 0, b"loadmsg 1.0\n", b""),
            (["-x", "export.txt"], 1, b"", b"loadmsg: opcion desconocida: -x\n" + usage),
            (["export.txt", "--quiet"], 1, b"", b"loadmsg: opcion desconocida: --quiet\n" + usage),
            (["-x", "--", "--help"], 1, b"", b"loadmsg: opcion desconocida: -x\n" + usage),
            (["-d"], 1, b"", usage),
        ]
        for arguments, code, output, errors in cases:
            with self.subTest(arguments):
                result = self.run_loadmsg(*arguments, env={"SNAPMSG_DIR": self.dir})
                self.assertEqual(code, result.returncode)
                self.assertTrue(result.stdout.startswith(output), result.stdout)
                if output == help_text:
                    # Whatever the install directory; an absolute path.
                    install_dir = result.stdout[len(help_text):-len(help_end)]
                    self.assertTrue(install_dir.startswith(b"/") and b"\n" not in install_dir, result.stdout)
                    self.assertTrue(result.stdout.endswith(help_end), result.stdout)
                self.assertEqual(errors, result.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "MSG.DBF")))
        export = self.write_export("-x", message())
        result = subprocess.run([LOADMSG, "--", "-x"], cwd=self.dir, env={"SNAPMSG_DIR": self.dir, "LC_ALL": "C"},
                                capture_output=True, timeout=120)
        self.assertEqual(0, result.returncode, result.stdout)
        self.assertEqual(1, record_count(self.dir))
        self.assertTrue(os.path.exists(export))

    def test_output_follows_every_locale_and_never_passes_control_characters(self):
        # A subject with an accent, an escape sequence and the CSI byte, in a file whose name holds
        # a raw 0x9B and the UTF-8 form of U+009B.
        name = os.path.join(self.dir.encode(), b"caf\xc3\xa9 \x9b \xc2\x9b.txt")
        with open(name, "wb") as out:
            out.write(message(subject=b"Reuni\xa2n \x1b[2J \x9b"))
        latin1 = self.latin1_locale()
        utf8_name = b"caf\xc3\xa9 ? ?.txt"
        cases = [
            ("C", {"LC_ALL": "C"}, b"Reunion ?[2J ?", b"caf\xc3\xa9 ? \xc2?.txt"),
            ("POSIX in LANG", {"LC_ALL": "", "LANG": "POSIX"}, b"Reunion ?[2J ?", b"caf\xc3\xa9 ? \xc2?.txt"),
            ("C.UTF-8", {"LC_ALL": "C.UTF-8"}, "Reunión ←[2J ¢".encode(), utf8_name),
            ("uninstalled UTF-8", {"LC_ALL": "", "LANG": "eo_XX.utf8"}, "Reunión ←[2J ¢".encode(), utf8_name),
            ("ISO-8859-1", latin1, b"Reuni\xf3n ?[2J \xa2", b"caf\xc3\xa9 ? \xc2?.txt"),
        ]
        for locale_name, env, subject, shown_name in cases:
            with self.subTest(locale_name):
                if env is None:
                    if os.environ.get("CI") == "true":
                        self.fail("localedef cannot make an ISO-8859-1 locale (Debian package locales)")
                    self.skipTest("localedef cannot make an ISO-8859-1 locale (Debian package locales)")
                env = dict(env, SNAPMSG_DIR=self.dir)
                result = self.run_loadmsg(name, env=env)
                self.assertEqual(0, result.returncode, result.stdout)
                self.assertIn(b"\nNOTICIA: " + subject + b"\n", result.stdout)
                self.assertIn(b"Leyendo el fichero " + os.path.join(self.dir.encode(), shown_name), result.stdout)
                self.assertNotIn(b"\x1b", result.stdout)
        with open(os.path.join(self.dir, "MSG.DBF"), "rb") as table:
            self.assertIn(b"Reuni\xa2n \x1b[2J \x9b", table.read())  # the file keeps the message's bytes

    def latin1_locale(self):
        """The environment of a private ISO-8859-1 locale that localedef makes; None when it cannot."""
        locales = os.path.join(self.dir, "locales")
        os.mkdir(locales)
        try:
            subprocess.run(["localedef", "-i", "es_ES", "-f", "ISO-8859-1", os.path.join(locales, "es_ES.ISO-8859-1")],
                           capture_output=True, timeout=120, check=True)
        except (OSError, subprocess.CalledProcessError):
            return None
        return {"LOCPATH": locales, "LC_ALL": "es_ES.ISO-8859-1"}

    def test_two_runs_at_once_both_land_whole(self):
        count = 20000
        exports = [self.write_export(f"export{n}.txt", message(area=b"AREA%d" % n) * count) for n in (1, 2)]
        runs = [subprocess.Popen([LOADMSG, path], env={"SNAPMSG_DIR": self.dir, "LC_ALL": "C"},
                                 stdout=subprocess.DEVNULL) for path in exports]
        self.assertEqual([0, 0], [run.wait(timeout=120) for run in runs])
        self.assertEqual(2 * count, record_count(self.dir))
        size = os.path.getsize(os.path.join(self.dir, "MSG.DBF"))
        self.assertGreaterEqual(size, 258 + 209 * 2 * count + 1)
        with open(os.path.join(self.dir, "MSG.DBF"), "rb") as table:
            table.seek(258)
            areas = set()
            for _ in range(2 * count):
                record = table.read(209)
                self.assertEqual(b" ", record[:1])
                areas.add(record[1:31].rstrip())
        self.assertEqual({b"AREA1", b"AREA2"}, areas)

    def test_dates_follow_the_settings_file(self):
        with open(os.path.join(self.dir, "SNAPMSG.INI"), "wb") as settings:
            settings.write(b"[fecha]\r\nSeparador=/ ; slash\r\nComienzo=66\r\nFormato=mda\r\n"
                           b"Mes2=Febrero\r\nMes12=Diciembre\r\n[snapmsg]\r\nMarco=31\r\n")
        export = message().replace(b"05 Ene 94\r\n", b"  Febrero/29/1996\r\n")
        export += message().replace(b"05 Ene 94\r\n", b"  Diciembre/31/99\r\n")
        export += message()  # the default layout no longer reads
        result = self.run_loadmsg(self.write_export("export.txt", export), env={"SNAPMSG_DIR": self.dir})
        self.assertEqual(0, result.returncode)
        self.assertIn(b"Error leyendo FECHA en mensaje del area NOTICIA\n", result.stdout)  # área in ASCII
        self.assertEqual(2, record_count(self.dir))
        with open(os.path.join(self.dir, "MSG.DBF"), "rb") as table:
            table.seek(258)
            dates = [table.read(209)[81:89] for _ in range(2)]
        self.assertEqual([b"19960229", b"19991231"], dates)

    def test_utf8_twin_of_the_sample_gives_the_same_archive(self):
        samples = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "samples")
        archives = []
        for name in ("sample_export.txt", "sample_export_utf8.txt"):
            directory = os.path.join(self.dir, name)
            os.mkdir(directory)
            result = self.run_loadmsg(os.path.join(samples, name), env={"SNAPMSG_DIR": directory})
            self.assertEqual(0, result.returncode, result.stdout)
            self.assertTrue(result.stdout.endswith(b"\nHUMOR: El modem y el gato\n"), result.stdout)
            with open(os.path.join(directory, "MSG.DBF"), "rb") as table, \
                    open(os.path.join(directory, "MSG.DBT"), "rb") as memo:
                archives.append((table.read(), memo.read()))
        (table, memo), (utf8_table, utf8_memo) = archives
        self.assertEqual(5, struct.unpack("<I", table[4:8])[0])
        # Bytes 1 to 3 are the date of the last update, which may be another day for the second run.
        self.assertEqual(table[:1] + table[4:], utf8_table[:1] + utf8_table[4:])
        self.assertEqual(memo, utf8_memo)

    def test_table_learns_its_code_page_unless_it_names_one(self):
        export = self.write_export("export.txt", message())
        table_path = os.path.join(self.dir, "MSG.DBF")
        self.assertEqual(0, self.run_loadmsg(export, env={"SNAPMSG_DIR": self.dir}).returncode)
        for before, after in ((b"\x00", b"\x01"), (b"\x57", b"\x57")):
            with open(table_path, "r+b") as table:
                table.seek(29)
                table.write(before)
            self.assertEqual(0, self.run_loadmsg(export, env={"SNAPMSG_DIR": self.dir}).returncode)
            with open(table_path, "rb") as table:
                table.seek(29)
                self.assertEqual(after, table.read(1), "byte 29 was %r before the run" % before)

    def test_several_exports_in_one_run(self):
        archive = os.path.join(self.dir, "archive")
        os.mkdir(archive)
        first = self.write_export("a.txt", message(subject=b"Uno") + message(subject=b"Dos"))
        second = self.write_export("b.txt", message(area=b"OTRA", subject=b"Tres"))
        missing = os.path.join(self.dir, "missing.txt")
        result = self.run_loadmsg("-d", first, missing, second, env={"SNAPMSG_DIR": archive})
        self.assertEqual(2, result.returncode, result.stdout)
        table = archive.encode() + b"/MSG.DBF"
        self.assertEqual(b"LOADMSG 1.0 - Carga de mensajes de texto en MSG.DBF\n\n"
                         b"Leyendo el fichero " + first.encode() + b"\n"
                         b"Creando el fichero " + table + b"\n"
                         b"Escribiendo el fichero " + table + b"\n\n"
                         b"NOTICIA: Uno\n"
                         b"NOTICIA: Dos\n"
                         b"Error abriendo el fichero " + missing.encode() + b"\n"
                         b"Leyendo el fichero " + second.encode() + b"\n"
                         b"OTRA: Tres\n"
                         b"\nBorrando el fichero " + first.encode() + b"\n"
                         b"\nBorrando el fichero " + second.encode() + b"\n"
                         b"\n3 mensajes guardados, 0 rechazados\n", result.stdout)
        self.assertEqual(b"loadmsg: " + missing.encode() + b": No such file or directory\n", result.stderr)
        self.assertEqual(3, record_count(archive))
        self.assertFalse(os.path.exists(first) or os.path.exists(second))

        # Without -d the exports stay; on one terminal the reason follows its line.
        first = self.write_export("a.txt", message(subject=b"Uno"))
        second = self.write_export("b.txt", message(area=b"OTRA", subject=b"Tres"))
        result = self.run_loadmsg(first, second, env={"SNAPMSG_DIR": archive})
        self.assertEqual(0, result.returncode, result.stdout)
        self.assertTrue(result.stdout.endswith(b"OTRA: Tres\n\n2 mensajes guardados, 0 rechazados\n"), result.stdout)
        self.assertEqual(b"", result.stderr)
        self.assertEqual(5, record_count(archive))
        self.assertTrue(os.path.exists(first) and os.path.exists(second))
        result = self.run_loadmsg(missing, first, env={"SNAPMSG_DIR": archive}, merged=True)
        self.assertEqual(2, result.returncode, result.stdout)
        self.assertIn(b"\nError abriendo el fichero %s\nloadmsg: %s: No such file or directory\nLeyendo el fichero %s\n"
                      % (missing.encode(), missing.encode(), first.encode()), result.stdout)
        self.assertEqual(6, record_count(archive))

        # An archive that is refused stores nothing, and no later export is read.
        foreign = os.path.join(self.dir, "foreign")
        os.mkdir(foreign)
        with open(os.path.join(foreign, "MSG.DBF"), "wb") as table_file:
            table_file.write(b"\x03" + b"\0" * 40)
        result = self.run_loadmsg("-d", first, second, env={"SNAPMSG_DIR": foreign})
        self.assertEqual(3, result.returncode, result.stdout)
        last = b"Error abriendo el fichero %s/MSG.DBF\n\n0 mensajes guardados, 0 rechazados\n" % foreign.encode()
        self.assertTrue(result.stdout.endswith(last), result.stdout)
        self.assertNotIn(b"Leyendo el fichero " + second.encode(), result.stdout)
        self.assertEqual(b"loadmsg: %s/MSG.DBF: no es una tabla de mensajes\n" % foreign.encode(), result.stderr)
        self.assertTrue(os.path.exists(first) and os.path.exists(second))

    def test_errors_say_why_on_standard_error(self):
        export = self.write_export("export.txt", message())
        a_file = self.write_export("a-file", b"")
        cases = [
            # what is given, the archive directory, exit code, the path named, the reason
            ("a missing export", os.path.join(self.dir, "missing.txt"), self.dir, 2, None,
             b"No such file or directory"),
            ("a directory as the export", self.dir, self.dir, 2, None, b"Is a directory"),
            ("a missing SNAPMSG_DIR", export, os.path.join(self.dir, "nowhere"), 3, "dir",
             b"No such file or directory"),
            ("SNAPMSG_DIR naming a file", export, a_file, 3, "dir", b"Not a directory"),
        ]
        for name, given, archive, code, named, reason in cases:
            with self.subTest(name):
                result = self.run_loadmsg("-d", given, env={"SNAPMSG_DIR": archive})
                self.assertEqual(code, result.returncode, result.stdout)
                path = (archive if named == "dir" else given).encode()
                self.assertTrue(result.stdout.endswith(b"\nError abriendo el fichero " + path + b"\n"), result.stdout)
                self.assertEqual(b"loadmsg: " + path + b": " + reason + b"\n", result.stderr)
                self.assertTrue(os.path.exists(export))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "nowhere")))  # SNAPMSG_DIR is not made

    def test_exit_codes_and_deletion(self):
        self.assertEqual(1, self.run_loadmsg().returncode)
        self.assertEqual(2, self.run_loadmsg(os.path.join(self.dir, "missing.txt")).returncode)

        export = self.write_export("export.txt", message())
        result = self.run_loadmsg("-d", export, env={"SNAPMSG_DIR": self.dir})
        self.assertEqual(0, result.returncode)
        self.assertFalse(os.path.exists(export))

        foreign = os.path.join(self.dir, "foreign")
        os.mkdir(foreign)
        with open(os.path.join(foreign, "MSG.DBF"), "wb") as table:
            table.write(b"\x03" + b"\0" * 40)
        export = self.write_export("export.txt", message())
        result = self.run_loadmsg("-d", export, env={"SNAPMSG_DIR": foreign})
        self.assertEqual(3, result.returncode)
        self.assertIn(b"Error abriendo el fichero " + foreign.encode() + b"/MSG.DBF\n", result.stdout)
        self.assertTrue(os.path.exists(export))


if __name__ == "__main__":
    LOADMSG = os.path.abspath(sys.argv.pop(1))
    unittest.main()
