#!/usr/bin/python3
"""End-to-end checks of the dumpmsg binary with loadmsg on the real disk: the round trip of an
archive through an export, what it prints for the user's locale and terminal, searches typed in
three locales, the JSON lines, damaged archives and a missing one, and the export file that is
never written over.

Usage: dumpmsg_e2e_test.py DUMPMSG LOADMSG SAMPLE_EXPORT
"""

import fcntl
import json
import os
import pty
import random
import struct
import subprocess
import sys
import tempfile
import termios
import unittest

DUMPMSG = LOADMSG = SAMPLE = None

HEADER_BYTES = 258
RECORD_BYTES = 209
TEXT_OFFSET = 199
LATIN1_LOCALE = "es_ES.ISO-8859-1"  # made with: localedef -i es_ES -f ISO-8859-1 es_ES.ISO-8859-1
MONTHS = (b"Ene", b"Feb", b"Mar", b"Abr", b"May", b"Jun", b"Jul", b"Ago", b"Sep", b"Oct", b"Nov", b"Dic")


def separator(area, line=b"\xc4"):
    text = bytearray(line * 80)
    text[78] = ord(" ")
    text[78 - len(area):78] = area
    text[77 - len(area)] = ord(" ")
    return bytes(text)


def message(area, sender, address, date, to, subject, body, date_column=64):
    """A message of the editor's layout: its lines in CP437, CR LF after each."""
    sender_line = (b" De   : " + sender).ljust(44) + address
    sender_line = sender_line.ljust(date_column) + date
    lines = [separator(area), b" Msg  : 1 de 1", sender_line, b" Para : " + to, b" Tema : " + subject, b"\xc4" * 30]
    return b"".join(line + b"\r\n" for line in lines + list(body))


def random_export(seed, count, date_layout=lambda day, month, year: b"%02d %s %d" % (day, MONTHS[month - 1], year),
                  date_column=64):
    """Messages with accented text, empty bodies and lines longer than the import's pieces of 89."""
    rng = random.Random(seed)
    letters = b"abcdefghijklmnopqrstuvwxyz ABCDEFGH\x82\xa0\xa1\xa2\xa3\xa4\xa5\x87\x80.,:;!?\xad\xa8-"

    def text(low, high):
        return bytes(rng.choice(letters) for _ in range(rng.randint(low, high))).strip(b" ")

    messages = []
    for _ in range(count):
        lines = rng.choice([0, 1, 3, 8])
        body = [text(0, rng.choice([60, 89, 200])) for _ in range(lines)]
        date = date_layout(rng.randint(1, 28), rng.randint(1, 12), rng.randint(1900, 2099))
        area = bytes(rng.choice(b"ABCDEFGHIJKLMNOPQRSTUVWXYZ.") for _ in range(rng.randint(1, 30)))
        messages.append(message(area, text(1, 35), b"2:341/%d" % rng.randint(1, 999), date, text(1, 35),
                                text(0, 75), body, date_column))
    return b"".join(messages) + b"\x1a"


def environment(directory, locale="C", **extra):
    values = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": locale, "SNAPMSG_DIR": directory}
    values.update({name: os.environ[name] for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS") if name in os.environ})
    values.update(extra)
    return values


def run(program, arguments, directory, locale="C", **options):
    options.setdefault("capture_output", True)
    return subprocess.run([program, *arguments], env=environment(directory, locale), stdin=subprocess.DEVNULL,
                          timeout=120, **options)


def locale_is_installed(name):
    charmap = subprocess.run(["locale", "charmap"], env={"LC_ALL": name}, capture_output=True, timeout=60)
    return charmap.returncode == 0 and not charmap.stderr


def listed_records(output):
    """The record numbers at the start of the lines of --list."""
    return [int(line.split(b" ")[0]) for line in output.splitlines()]


def read(path):
    with open(path, "rb") as source:
        return source.read()


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)
    return path


class DumpmsgTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.dir = self.temp.name
        self.archive = os.path.join(self.dir, "archive")
        os.mkdir(self.archive)

    def tearDown(self):
        self.temp.cleanup()

    def load(self, export, directory=None):
        result = run(LOADMSG, [export], directory or self.archive)
        self.assertEqual(0, result.returncode, result.stdout[-400:])
        return result

    def dump(self, *arguments, directory=None, locale="C"):
        return run(DUMPMSG, list(arguments), directory or self.archive, locale)

    def assert_same_archive(self, first, second):
        """The same MSG.DBF but for the date of the last update (bytes 1 to 3), the same MSG.DBT."""
        table, copy = read(os.path.join(first, "MSG.DBF")), read(os.path.join(second, "MSG.DBF"))
        self.assertEqual(table[:1] + table[4:], copy[:1] + copy[4:])
        self.assertEqual(read(os.path.join(first, "MSG.DBT")), read(os.path.join(second, "MSG.DBT")))

    def test_an_archive_comes_back_the_same_through_an_export(self):
        settings_files = {
            "defaults": (b"", lambda d, m, y: b"%02d %s %d" % (d, MONTHS[m - 1], y), 64),
            "other date settings": (b"[Fecha]\r\nSeparador=/\r\nFormato=MDA\r\nComienzo=60\r\nMes3=Marzo\r\n",
                                    lambda d, m, y: b"%s/%02d/%d" % ((MONTHS[:2] + (b"Marzo",) + MONTHS[3:])[m - 1],
                                                                       d, y), 60),
        }
        for name, (settings, date_layout, column) in settings_files.items():
            with self.subTest(name):
                source, copy = os.path.join(self.dir, name), os.path.join(self.dir, name + " copy")
                os.mkdir(source)
                os.mkdir(copy)
                for directory in (source, copy):
                    if settings:
                        write(os.path.join(directory, "SNAPMSG.INI"), settings)
                messages = random_export(7, 300, date_layout, column)
                if not settings:
                    messages = read(SAMPLE) + messages  # its dates take the default settings
                export = write(os.path.join(self.dir, name + ".txt"), messages)
                self.load(export, source)
                self.assertEqual(b"%d\n" % (300 if settings else 305), self.dump("--count", directory=source).stdout)
                written = os.path.join(self.dir, name + " written.txt")
                result = self.dump("-o", written, directory=source)
                self.assertEqual((0, b"", b""), (result.returncode, result.stdout, result.stderr))
                self.assertEqual(b"\x1a", read(written)[-1:])
                self.load(written, copy)
                self.assert_same_archive(source, copy)

    def test_output_takes_the_locale_and_the_terminal_width(self):
        self.load(SAMPLE)
        utf8 = self.dump("--list", locale="C.UTF-8")
        self.assertEqual(0, utf8.returncode, utf8.stderr)
        lines = utf8.stdout.decode("utf-8").splitlines()
        self.assertEqual(5, len(lines))
        self.assertEqual("1 1994-01-05 NOTICIAS.ES      Juan P\u00e9rez          Reuni\u00f3n de sysops en Madrid",
                         lines[0])
        self.assertTrue(all(len(line) <= 80 for line in lines))
        ascii_list = self.dump("--list", "--record", "1")
        self.assertEqual(b"1 1994-01-05 NOTICIAS.ES      Juan Perez          Reunion de sysops en Madrid\n",
                         ascii_list.stdout)
        # A locale that is not installed but names UTF-8 prints UTF-8, as the other programs do.
        fallback = self.dump("--record", "1", locale="es_ES.UTF-8")
        self.assertIn(" De   : Juan P\u00e9rez".encode(), fallback.stdout)
        self.assertIn("\u2500 NOTICIAS.ES \u2500\n".encode(), fallback.stdout)
        # The filter text is typed in the locale's characters.
        self.assertEqual(b"1\n", self.dump("--count", "--subject", "RE: REUNI\u00d3N", locale="C.UTF-8").stdout)

        # In a terminal of 120 columns the list fills them.
        user, terminal = pty.openpty()
        try:
            fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 120, 0, 0))
            process = subprocess.Popen([DUMPMSG, "--list"], env=environment(self.archive), stdin=subprocess.DEVNULL,
                                       stdout=terminal, stderr=subprocess.DEVNULL)
            os.close(terminal)
            terminal = -1
            shown = b""
            while True:
                try:
                    chunk = os.read(user, 4096)
                except OSError:  # the program's side is closed
                    break
                if not chunk:
                    break
                shown += chunk
            self.assertEqual(0, process.wait(timeout=60))
        finally:
            os.close(user)
            if terminal >= 0:
                os.close(terminal)
        lines = shown.decode("ascii").splitlines()
        self.assertEqual(5, len(lines))
        # 105 columns for the texts: a quarter for the area, three tenths for the sender.
        self.assertEqual("2 1994-01-06 " + "NOTICIAS.ES".ljust(26) + " " + "Maria Lopez".ljust(31) + " " +
                         "Re: Reunion de sysops en Madrid", lines[1])

    def test_no_control_character_of_a_message_reaches_the_terminal(self):
        export = write(os.path.join(self.dir, "controls.txt"), message(
            b"AREA", b"Juan", b"2:341/14", b"05 Ene 94", b"Todos", b"\x1b]0;titulo\x07 \x9bJ",
            [b"\x1b[2J\x1b[31mrojo", b"\x0e\x7f\x08fin"]))
        self.load(export)
        for locale in ("C", "C.UTF-8"):
            with self.subTest(locale):
                shown = self.dump(locale=locale).stdout
                self.assertEqual([], [byte for byte in shown if (byte < 0x20 and byte != 0x0A) or byte == 0x7F])
                if locale == "C":
                    self.assertFalse(any(0x80 <= byte < 0xA0 for byte in shown))
                self.assertIn(b"rojo", shown)

    def test_a_damaged_archive_is_refused_naming_the_file_and_the_record(self):
        self.load(SAMPLE)
        table_path, memo_path = os.path.join(self.archive, "MSG.DBF"), os.path.join(self.archive, "MSG.DBT")
        table, memo = read(table_path), read(memo_path)
        second_text = HEADER_BYTES + RECORD_BYTES + TEXT_OFFSET
        last_block = int(table[HEADER_BYTES + 4 * RECORD_BYTES + TEXT_OFFSET:][:10])
        cases = [
            ("a foreign table", b"\x03" + table[1:], memo,
             "Error abriendo el fichero %s: no es una tabla de mensajes" % table_path, False),
            ("a memo pointer outside MSG.DBT", table[:second_text] + b"     99999" + table[second_text + 10:], memo,
             "Error leyendo el fichero %s: el registro 2 apunta fuera de sus memos" % memo_path, True),
            ("a memo without its end", table, memo[:memo.rindex(b"\x1a\x1a")],
             "Error leyendo el fichero %s: el memo del registro 5 no tiene fin" % memo_path, True),
        ]
        self.assertLess(last_block * 512, len(memo))
        for name, damaged_table, damaged_memo, line, listed in cases:
            with self.subTest(name):
                write(table_path, damaged_table)
                write(memo_path, damaged_memo)
                result = self.dump()
                self.assertEqual(3, result.returncode)
                self.assertEqual(("dumpmsg: " + line + "\n").encode(), result.stderr)
                exported = os.path.join(self.dir, "export.txt")
                self.assertEqual(3, self.dump("-o", exported).returncode)
                self.assertEqual([], [entry for entry in os.listdir(self.dir) if entry.startswith("export")])
                for form in ("--list", "--count"):
                    self.assertEqual(0 if listed else 3, self.dump(form).returncode, form)
                self.assertEqual((damaged_table, damaged_memo), (read(table_path), read(memo_path)))

    def test_the_export_is_a_new_file_and_options_are_checked(self):
        self.load(SAMPLE)
        mine = write(os.path.join(self.dir, "mine.txt"), b"mine")
        result = self.dump("-o", mine)
        self.assertEqual(2, result.returncode)
        self.assertEqual(b"dumpmsg: El fichero %s ya existe: no se sobrescribe\n" % mine.encode(), result.stderr)
        self.assertEqual(b"mine", read(mine))
        self.assertEqual((0, b"dumpmsg 1.0\n"), (self.dump("--version").returncode, self.dump("--version").stdout))
        # The standard options answer wherever they stand before "--", an option's value included.
        for arguments in (["--help"], ["--bogus", "-h"], ["--text", "--help"], ["-o", mine, "--help"]):
            answered = self.dump(*arguments)
            self.assertEqual((0, b""), (answered.returncode, answered.stderr), arguments)
            self.assertTrue(answered.stdout.startswith(b"DUMPMSG 1.0 - Lectura y busqueda"), arguments)
        self.assertEqual(b"mine", read(mine))
        counted = self.dump("--count", "--text=--help")
        self.assertEqual((1, b"0\n"), (counted.returncode, counted.stdout))
        for arguments, reason in ((["--since", "ayer"], b"dumpmsg: fecha no valida en --since: ayer (AAAA-MM-DD)\n"),
                                  (["--", "--help"], b"dumpmsg: argumento de mas: --help\n"),
                                  (["--text", "--"], b"dumpmsg: falta el valor de --text\n")):
            refused = self.dump(*arguments)
            self.assertEqual((1, b""), (refused.returncode, refused.stdout), arguments)
            self.assertTrue(refused.stderr.startswith(reason + b"uso: dumpmsg [opciones]\n"), refused.stderr)

    def test_searches_ignore_case_and_accents_in_every_locale(self):
        self.load(SAMPLE)
        latin1 = locale_is_installed(LATIN1_LOCALE)
        cases = [
            # locale, the filter as typed there, the records listed
            ("C", ["--from", "perez"], [1]),  # Juan Pérez
            ("C", ["--to", "PEREZ"], [2]),
            ("C", ["--from", "ibanez"], [3]),  # Andrés Ibáñez: ñ is n
            ("C", ["--subject", "MODEM"], [5]),  # El módem
            ("C.UTF-8", ["--from", "P\u00c9REZ"], [1]),  # PÉREZ
            ("C.UTF-8", ["--to", "IB\u00c1\u00d1EZ"], [4]),  # IBÁÑEZ: Á, which code page 437 lacks
            ("C.UTF-8", ["--text", "PR\u00d3XIMO S\u00c1BADO"], [1, 2]),  # PRÓXIMO SÁBADO, quoted in the reply
            ("C.UTF-8", ["--from", "luc\u00eda"], [4]),
            (LATIN1_LOCALE, ["--to", b"IB\xc1\xd1EZ"], [4]),  # IBÁÑEZ in ISO-8859-1
            (LATIN1_LOCALE, ["--from", b"P\xe9rez"], [1]),  # Pérez
            (LATIN1_LOCALE, ["--subject", b"reuni\xf3n"], [1, 2]),
        ]
        for locale, filters, records in cases:
            with self.subTest(locale=locale, filters=filters):
                if locale == LATIN1_LOCALE and not latin1:
                    missing = "the locale %s is not installed (localedef -i es_ES -f ISO-8859-1 %s)" % (locale, locale)
                    if os.environ.get("CI") == "true":
                        self.fail(missing)  # .ci/run makes it
                    self.skipTest(missing)
                result = self.dump("--list", *filters, locale=locale)
                self.assertEqual((0, b""), (result.returncode, result.stderr))
                self.assertEqual(records, listed_records(result.stdout))
        if latin1:
            # What it prints takes the same set.
            shown = self.dump("--list", "--record", "3", locale=LATIN1_LOCALE).stdout
            self.assertIn(b"Andr\xe9s Ib\xe1\xf1ez", shown)

        # A text that the locale's set cannot hold says so, and names the set.
        for locale, charmap in (("C", "ANSI_X3.4-1968"), ("C.UTF-8", "UTF-8")):
            with self.subTest(locale=locale):
                typed = "P\u00e9rez".encode("latin-1" if locale == "C.UTF-8" else "utf-8")
                refused = self.dump("--from", typed, locale=locale)
                self.assertEqual((1, b""), (refused.returncode, refused.stdout))
                self.assertTrue(refused.stderr.startswith(
                    b"dumpmsg: el texto de --from tiene caracteres que no existen en el juego de caracteres del "
                    b"entorno, " + charmap.encode() + b"\nuso: dumpmsg [opciones]\n"), refused.stderr)

    def test_a_search_that_finds_nothing_ends_with_one(self):
        self.load(SAMPLE)
        exported = os.path.join(self.dir, "linux.txt")
        for arguments, shown in ((["--area", "LINUX"], b""), (["--list", "--from", "nadie"], b""),
                                 (["--count", "--area", "LINUX"], b"0\n"), (["--record", "6"], b""),
                                 (["--json", "--text", "no existe"], b""), (["--area", "LINUX", "-o", exported], b"")):
            with self.subTest(arguments):
                result = self.dump(*arguments)
                self.assertEqual((1, shown, b""), (result.returncode, result.stdout, result.stderr))
        self.assertEqual([], [entry for entry in os.listdir(self.dir) if entry.startswith("linux")])
        found = self.dump("--count", "--area", "HUMOR")
        self.assertEqual((0, b"1\n"), (found.returncode, found.stdout))

    def test_without_an_archive_it_says_to_import_first(self):
        missing = os.path.join(self.dir, "missing")
        for directory in (self.archive, missing):  # an empty one, and SNAPMSG_DIR naming none
            with self.subTest(directory):
                for arguments in ([], ["--count"], ["-o", os.path.join(self.dir, "export.txt")]):
                    result = self.dump(*arguments, directory=directory)
                    self.assertEqual((3, b""), (result.returncode, result.stdout), arguments)
                    self.assertEqual(b"dumpmsg: No hay archivo en %s: importe primero con loadmsg\n"
                                     % directory.encode(), result.stderr)
        self.assertEqual(["archive"], os.listdir(self.dir))  # nothing made
        self.assertEqual([], os.listdir(self.archive))

    def test_json_gives_one_object_per_line_for_scripts(self):
        self.load(SAMPLE)
        self.load(write(os.path.join(self.dir, "controls.txt"), message(
            b"AREA", b"Juan \"el\" \\", b"2:341/14", b"05 Ene 94", b"Todos", b"\x1b]0;titulo\x07 \x9bJ",
            [b"\tuno", b"\x00\x7f\xe0"])))
        result = self.dump("--json", locale="C")  # UTF-8 whatever the locale
        self.assertEqual((0, b""), (result.returncode, result.stderr))
        self.assertEqual(result.stdout, self.dump("--json", locale="C.UTF-8").stdout)
        lines = result.stdout.split(b"\n")
        self.assertEqual(b"", lines.pop())
        self.assertEqual(6, len(lines))
        self.assertEqual([], [byte for byte in result.stdout if byte < 0x20 and byte != 0x0A])
        messages = [json.loads(line.decode("utf-8")) for line in lines]  # strict: no raw control in a string
        self.assertEqual({"record": 1, "area": "NOTICIAS.ES", "from": "Juan P\u00e9rez", "address": "2:341/14",
                          "date": "1994-01-05", "to": "Todos", "subject": "Reuni\u00f3n de sysops en Madrid",
                          "body": "Hola a todos,\n\nEl pr\u00f3ximo s\u00e1bado nos reunimos en el local de siempre.\n"
                                  "Traed vuestras ideas para el nodo.\n\nSaludos, Juan\n"}, messages[0])
        self.assertEqual(["record", "area", "from", "address", "date", "to", "subject", "body"], list(messages[0]))
        self.assertEqual({"record": 6, "area": "AREA", "from": "Juan \"el\" \\", "address": "2:341/14",
                          "date": "1994-01-05", "to": "Todos", "subject": "\x1b]0;titulo\x07 \u00a2J",  # 9B is ¢
                          "body": "\tuno\n\x00\x7f\u03b1\n"}, messages[5])  # E0 is α
        self.assertIn(b'"subject":"\\u001b]0;titulo\\u0007 \xc2\xa2J"', lines[5])
        self.assertEqual([3, 4], [entry["record"] for entry in messages if entry["area"] == "PROGRAMACION"])
        # Filters and --record apply as to every form; --json is one form among them.
        one = self.dump("--json", "--record", "5")
        self.assertEqual("El m\u00f3dem y el gato", json.loads(one.stdout)["subject"])
        refused = self.dump("--json", "--list")
        self.assertEqual(1, refused.returncode)
        self.assertTrue(refused.stderr.startswith(b"dumpmsg: --list, --count, --json y -o no se combinan\n"))

    def test_help_says_where_the_archive_lives_and_what_the_exit_codes_mean(self):
        shown = self.dump("--help", locale="C.UTF-8")
        self.assertEqual((0, b""), (shown.returncode, shown.stderr))
        text = shown.stdout.decode("utf-8")
        self.assertIn("\nuso: dumpmsg [opciones]\n", text)
        for option in ("--area", "--from", "--to", "--subject", "--text", "--since", "--until", "--record", "--list",
                       "--count", "--json", "-o FICHERO", "-h, --help", "--version"):
            self.assertIn("     " + option, text)
        self.assertIn("SNAPMSG_DIR", text)
        self.assertIn("~/.local/share/snapmsg", text)
        self.assertIn("\nC\u00f3digos de salida:\n", text)
        codes = [line for line in text.splitlines() if line[:5] == "     " and line[5:7] in ("0:", "1:", "2:", "3:")]
        self.assertEqual(["0:", "1:", "2:", "3:"], [line[5:7] for line in codes])

    def test_a_link_in_a_directory_reads_the_archive_there(self):
        self.load(SAMPLE)
        link = os.path.join(self.archive, "dumpmsg")
        os.symlink(os.path.abspath(DUMPMSG), link)
        values = environment(self.archive)
        del values["SNAPMSG_DIR"]
        result = subprocess.run([link, "--count"], env=values, capture_output=True, timeout=60)
        self.assertEqual((0, b"5\n"), (result.returncode, result.stdout))


def main(arguments):
    global DUMPMSG, LOADMSG, SAMPLE
    if len(arguments) != 4:
        print(__doc__)
        return 1
    DUMPMSG, LOADMSG, SAMPLE = (os.path.abspath(argument) for argument in arguments[1:])
    program = unittest.main(argv=[arguments[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
