#!/usr/bin/python3
"""Reads what loadmsg stores back with four dBase readers that share no code with it.

Usage: interop_test.py LOADMSG SAMPLE_EXPORT

Imports a hand-built export, an export without messages and the bundled sample, each into a fresh
directory (SNAPMSG_DIR), then opens MSG.DBF and MSG.DBT with python3-dbfread, python3-dbf, pgdbf
loaded into a private PostgreSQL server, and GDAL's ogrinfo, and compares every field (and every
memo but with ogrinfo, which reads no dBase memo) with what went in. dbfread, dbf and ogrinfo are
given no encoding: the table names its code page itself.

Exit codes: 0 all agree, 1 a mismatch or a failure, 77 a reader is missing (1 instead when CI=true).
"""

import datetime
import glob
import json
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile

SKIP = 77
FIELD_NAMES = ("AREA", "FROM", "FROMAD", "DATE", "TO", "SUBJECT", "TEXT")
SERVER_USER = "archive"  # the database superuser that initdb makes

DOUBLE_LINE = "\u2550"  # 0xCD in CP437
LIGHT_LINE = "\u2500"  # 0xC4 in CP437


class Missing(Exception):
    """A reader or tool the test needs is not installed."""


class Message:
    """One message as written into the export, and what the archive must give back for it."""

    def __init__(self, area, sender, address, date_text, date, to, subject, body, memo, line=DOUBLE_LINE):
        self.area = area
        self.sender = sender
        self.address = address
        self.date_text = date_text  # as the editor shows it in the From line
        self.to = to
        self.subject = subject
        self.body = body  # lines as they stand in the export
        self.line = line  # the character the separator line is drawn with
        self.expected = (area, sender, address, date, to, subject, memo)


# A body line of 130 characters: the import reads lines in pieces of 89, and each piece becomes a
# memo line of its own.
LONG_HEAD = "Una l\u00ednea muy larga para ver c\u00f3mo se parte el texto del mensaje cuando supera el ancho de"
LONG_TAIL = " la pantalla del editor, sin perder nada."
assert len(LONG_HEAD) == 89

MESSAGES = [
    Message("NOTICIAS.ES", "Juan P\u00e9rez", "2:341/14", "05 Ene 94", datetime.date(1994, 1, 5),
            "Todos", "Reuni\u00f3n de sysops en Madrid",
            ["Hola a todos,", "", "El pr\u00f3ximo s\u00e1bado nos reunimos en el local de siempre.",
             "\u00bfQui\u00e9n trae el m\u00f3dem? \u00a1Avisad al due\u00f1o!", "", "Saludos, Juan"],
            "Hola a todos,\r\n\r\nEl pr\u00f3ximo s\u00e1bado nos reunimos en el local de siempre.\r\n"
            "\u00bfQui\u00e9n trae el m\u00f3dem? \u00a1Avisad al due\u00f1o!\r\n\r\nSaludos, Juan\r\n"),
    Message("PROGRAMACION", "Andr\u00e9s Ib\u00e1\u00f1ez", "2:343/108", "12 Feb 1994", datetime.date(1994, 2, 12),
            "Nu\u00f1o Mu\u00f1oz", "Punteros  lejanos en modo real",
            ["\u00bfAlguien sabe por qu\u00e9 se cuelga?", "    mov ax, seg buffer", LONG_HEAD + LONG_TAIL,
             "Gracias"],
            "\u00bfAlguien sabe por qu\u00e9 se cuelga?\r\n    mov ax, seg buffer\r\n" + LONG_HEAD + "\r\n" +
            LONG_TAIL + "\r\nGracias\r\n",
            line=LIGHT_LINE),
    Message("NOTICIAS.ES", "Mar\u00eda L\u00f3pez", "2:341/27.3", "06 Mar 95", datetime.date(1995, 3, 6),
            "Juan P\u00e9rez", "Re: Reuni\u00f3n de sysops en Madrid", [], ""),
    Message("HUMOR", "Bartolom\u00e9 Fern\u00e1ndez de la Pe\u00f1a Ruiz", "2:346/3", "29 Feb 96",
            datetime.date(1996, 2, 29), "Todos", "El m\u00f3dem y el gato",
            ["Mi gato ha aprendido a colgar el m\u00f3dem.", "\u00a1Qu\u00e9 se le va a hacer!"],
            "Mi gato ha aprendido a colgar el m\u00f3dem.\r\n\u00a1Qu\u00e9 se le va a hacer!\r\n"),
]
assert len(MESSAGES[3].sender) == 35  # fills FROM to its width


def separator(area, line):
    """80 characters: line characters, a blank, the area ending at column 77, a blank, one line character."""
    return line * (77 - len(area)) + " " + area + " " + line


def from_line(name, address, date_text):
    """The label, ':' at column 6, the name from 8, the address from 44, the date from 64."""
    return ("  De  : " + name).ljust(44) + address.ljust(20) + date_text


def export_text(messages):
    """The export as the editor writes it: CP437, CR LF line ends."""
    lines = []
    for number, message in enumerate(messages, 1):
        lines += [separator(message.area, message.line),
                  "  Msg  : %d de %d" % (number, len(messages)),
                  from_line(message.sender, message.address, message.date_text),
                  "  Para: " + message.to,
                  "  Tema: " + message.subject,
                  LIGHT_LINE * 79]
        lines += message.body
    return "".join(line + "\r\n" for line in lines).encode("cp437")


def run_import(loadmsg, export_path, archive_dir):
    """Runs loadmsg on the export with the archive in archive_dir; fails unless it exits 0."""
    environment = dict(os.environ, SNAPMSG_DIR=archive_dir, LC_ALL="C")
    result = subprocess.run([loadmsg, export_path], env=environment, capture_output=True, timeout=30)
    if result.returncode != 0:
        raise AssertionError("loadmsg exited %d:\n%s" % (result.returncode, result.stdout.decode("cp437")))


def trimmed(values):
    """A row as compared: character fields without trailing blanks, the date as a date, the memo as text."""
    values = list(values)
    for index, name in enumerate(FIELD_NAMES):
        if name == "DATE":
            if isinstance(values[index], str):
                values[index] = datetime.date.fromisoformat(values[index])
        elif name == "TEXT":
            values[index] = values[index] or ""  # an empty memo may come back as no value
        else:
            values[index] = values[index].rstrip(" ")
    return tuple(values)


def read_with_dbfread(archive_dir):
    import dbfread
    table = dbfread.DBF(os.path.join(archive_dir, "MSG.DBF"), char_decode_errors="strict")
    if tuple(table.field_names) != FIELD_NAMES:
        raise AssertionError("dbfread sees the fields %s" % (table.field_names,))
    return [trimmed(record[name] for name in FIELD_NAMES) for record in table]


def read_with_dbf(archive_dir):
    import dbf
    table = dbf.Table(os.path.join(archive_dir, "MSG.DBF"))
    table.open(dbf.READ_ONLY)
    try:
        names = tuple(name.upper() for name in table.field_names)
        if names != FIELD_NAMES:
            raise AssertionError("dbf sees the fields %s" % (names,))
        return [trimmed(record[name] for name in table.field_names) for record in table]
    finally:
        table.close()


def read_with_ogrinfo(archive_dir):
    """The rows as GDAL shows them, without the memo: ogrinfo reads no dBase memo file."""
    listing = subprocess.run(["ogrinfo", "-ro", "-al", os.path.join(archive_dir, "MSG.DBF")], capture_output=True,
                             timeout=30, env=dict(os.environ, LC_ALL="C.UTF-8"))
    if listing.returncode != 0:
        raise AssertionError("ogrinfo exited %d: %s" % (listing.returncode, listing.stderr.decode(errors="replace")))
    rows = []
    for line in listing.stdout.decode("utf-8", "strict").split("\n"):
        if line.startswith("OGRFeature("):
            rows.append({})
        elif rows and line.startswith("  ") and " = " in line:
            name_and_type, value = line[2:].split(" = ", 1)
            rows[-1][name_and_type.split(" ")[0]] = "" if value == "(null)" else value
    result = []
    for row in rows:
        values = [row.get(name, "") for name in FIELD_NAMES[:-1]]
        values[3] = values[3].replace("/", "-")  # 1994/01/05
        result.append(trimmed(values + [""])[:-1])
    return result


class PostgresServer:
    """A throwaway PostgreSQL cluster listening only on a socket in its own temp directory.

    As root, the server and its clients run as an unprivileged account (the postgres account where
    there is one, else nobody), since the server refuses to run as root.
    """

    def __init__(self, bin_dir):
        self.bin_dir = bin_dir
        self.base = tempfile.mkdtemp(prefix="archive-pg-")
        self.data = os.path.join(self.base, "data")
        self.socket = os.path.join(self.base, "socket")
        self.account = None
        self.running = False
        os.mkdir(self.socket)
        if os.geteuid() == 0:
            try:
                self.account = pwd.getpwnam("postgres")
            except KeyError:
                self.account = pwd.getpwnam("nobody")
            for path in (self.base, self.socket):
                os.chown(path, self.account.pw_uid, self.account.pw_gid)

    def _run(self, command, **options):
        options.setdefault("capture_output", True)
        options.setdefault("timeout", 60)
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", "PGTZ": "UTC"}
        if self.account is not None:
            environment["HOME"] = self.base
            options.update(user=self.account.pw_uid, group=self.account.pw_gid, extra_groups=[])
        result = subprocess.run(command, env=environment, cwd=self.base, **options)
        if result.returncode != 0:
            raise AssertionError("%s exited %d:\n%s%s" % (os.path.basename(command[0]), result.returncode,
                                                          result.stdout.decode(errors="replace"),
                                                          result.stderr.decode(errors="replace")))
        return result.stdout

    def start(self):
        self._run([os.path.join(self.bin_dir, "initdb"), "-D", self.data, "-U", SERVER_USER, "-A", "trust",
                   "-E", "UTF8", "--locale=C", "--no-sync"])
        with open(os.path.join(self.data, "postgresql.conf"), "a") as conf:
            conf.write("listen_addresses = ''\nunix_socket_directories = '%s'\nfsync = off\n" % self.socket)
        self._run([os.path.join(self.bin_dir, "pg_ctl"), "-D", self.data, "-l", os.path.join(self.base, "log"),
                   "-w", "-t", "30", "start"])
        self.running = True

    def stop(self):
        try:
            if self.running:
                self._run([os.path.join(self.bin_dir, "pg_ctl"), "-D", self.data, "-m", "immediate", "-w", "stop"])
                self.running = False
        finally:
            shutil.rmtree(self.base, ignore_errors=True)

    def psql(self, database, sql_input=None, command=None):
        arguments = ["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", self.socket, "-U", SERVER_USER,
                     "-d", database, "-At"]
        if command is not None:
            arguments += ["-c", command]
        return self._run(arguments, input=sql_input).decode("utf-8")


def read_with_pgdbf(archive_dir, server, database):
    """Converts the table with pgdbf, loads it into its own database and selects the rows back."""
    sql = subprocess.run(["pgdbf", "-m", os.path.join(archive_dir, "MSG.DBT"), "-s", "CP437",
                          os.path.join(archive_dir, "MSG.DBF")], capture_output=True, timeout=30)
    if sql.returncode != 0:
        raise AssertionError("pgdbf exited %d: %s" % (sql.returncode, sql.stderr.decode(errors="replace")))
    server.psql("postgres", command="CREATE DATABASE %s" % database)
    server.psql(database, sql_input=sql.stdout)
    # A json row keeps the columns in table order; pgdbf renames columns that are SQL words.
    rows = json.loads(server.psql(database, command="SELECT coalesce(json_agg(m ORDER BY ctid), '[]') FROM msg m"))
    result = []
    for row in rows:
        if len(row) != len(FIELD_NAMES):
            raise AssertionError("pgdbf made the columns %s" % (list(row),))
        result.append(trimmed(row.values()))
    return result


def compare(reader, rows, expected):
    """Prints each difference between the rows a reader gave and the expected ones; True when none."""
    if rows == expected:
        print("ok: %s reads %d rows as written" % (reader, len(rows)))
        return True
    print("FAIL: %s reads %d rows, %d were written" % (reader, len(rows), len(expected)))
    for number, (got, want) in enumerate(zip(rows, expected), 1):
        for name, got_value, want_value in zip(FIELD_NAMES, got, want):
            if got_value != want_value:
                print("  row %d %s: got %r, want %r" % (number, name, got_value, want_value))
    return False


def find_tools():
    """The PostgreSQL binary directory; raises Missing naming the first reader or tool that is absent."""
    for module in ("dbfread", "dbf"):
        try:
            __import__(module)
        except ImportError:
            raise Missing("the Python module %s is missing (Debian package python3-%s)" % (module, module))
    for program, package in (("pgdbf", "pgdbf"), ("psql", "postgresql-client"), ("ogrinfo", "gdal-bin")):
        if shutil.which(program) is None:
            raise Missing("%s is missing (Debian package %s)" % (program, package))
    candidates = [path for path in glob.glob("/usr/lib/postgresql/*/bin")
                  if all(os.access(os.path.join(path, tool), os.X_OK) for tool in ("initdb", "pg_ctl", "postgres"))]
    if not candidates:
        raise Missing("no PostgreSQL server binaries (initdb, pg_ctl, postgres; Debian package postgresql)")
    return max(candidates, key=lambda path: int(path.split(os.sep)[-2].split(".")[0]))


def import_and_compare(loadmsg, export_bytes, expected, server, database):
    """Imports the export into a fresh archive and checks every reader against `expected`.

    `expected` None: the readers must only agree with each other and give one row per separator line.
    """
    with tempfile.TemporaryDirectory(prefix="archive-") as work:
        export_path = os.path.join(work, "export.txt")
        archive_dir = os.path.join(work, "archive")
        os.mkdir(archive_dir)
        with open(export_path, "wb") as export:
            export.write(export_bytes)
        run_import(loadmsg, export_path, archive_dir)
        readings = [("dbfread", read_with_dbfread(archive_dir)),
                    ("dbf", read_with_dbf(archive_dir)),
                    ("pgdbf", read_with_pgdbf(archive_dir, server, database))]
        fields_only = read_with_ogrinfo(archive_dir)
    if expected is None:
        reader, expected = readings.pop(0)  # the others must agree with it
        separators = sum(1 for line in export_bytes.split(b"\r\n")
                         if len(line) == 80 and line[78] == 0x20 and line[0] == line[79] and line[0] in (0xC4, 0xCD))
        if len(expected) != separators:
            print("FAIL: %s reads %d rows of %d messages" % (reader, len(expected), separators))
            return False
    results = [compare("%s (%s)" % (name, database), rows, expected) for name, rows in readings]
    results.append(compare("ogrinfo (%s)" % database, fields_only, [row[:-1] for row in expected]))
    return all(results)


def main(arguments):
    if len(arguments) != 3:
        print(__doc__)
        return 1
    loadmsg, sample = arguments[1], arguments[2]
    try:
        bin_dir = find_tools()
    except Missing as missing:
        if os.environ.get("CI") == "true":
            print("FAIL: %s" % missing)
            return 1
        print("SKIP: %s" % missing)
        return SKIP

    # ctest ends a test that runs too long with SIGTERM: stop the server and clean up then too.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit("interrupted"))
    server = PostgresServer(bin_dir)
    try:
        server.start()
        with open(sample, "rb") as sample_file:
            sample_bytes = sample_file.read()
        results = [
            import_and_compare(loadmsg, export_text(MESSAGES), [m.expected for m in MESSAGES], server, "messages"),
            import_and_compare(loadmsg, b"Exportado sin mensajes\r\n\r\n", [], server, "no_messages"),
            import_and_compare(loadmsg, sample_bytes, None, server, "sample"),
        ]
    except AssertionError as failure:
        print("FAIL: %s" % failure)
        return 1
    finally:
        server.stop()
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
