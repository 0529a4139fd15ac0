#!/usr/bin/python3
"""Measures loadmsg on a generated export of messages.

Usage: loadmsg_bench.py --loadmsg PATH [--messages N] [--pairs K] [--baseline-loadmsg PATH]
                        [--callgrind-messages C] [--keep-callgrind DIR]
                        [--snapmsg PATH --archive-records M]

Generates an export of N messages. First it counts with callgrind the instructions loadmsg executes
importing the first C of them (10,000 unless told) and the first one alone: per message, whole
process, and per message after the first. Then it imports the export with loadmsg into a fresh
directory, and compares the wall time with a durable copy of the same export (dd conv=fsync), run
interleaved with it, with cp, and with python3-dbf storing the same records and memos. It also
imports an export of N/10 messages to see whether peak memory stays flat as N grows, and with
--archive-records, appends that export to an archive of M records and (with --snapmsg) captures one
message into it. Counts and timings are reported against their targets and never fail
the run; only a wrong result does (an exit code other than 0, a wrong record count, or records and
memos that differ from what was generated).
With --baseline-loadmsg, another build of loadmsg (an earlier version, say) is counted on the same
export and runs interleaved with the measured one, and the report gives the ratios of the two.
"""

import argparse
import ctypes
import datetime
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# MSG.DBF and MSG.DBT as loadmsg writes them.
DBF_HEADER_BYTES = 258  # 32-byte file header, 7 field descriptors of 32, 0x0D 0x00
DBF_RECORD_BYTES = 209  # deletion flag and the fields below
DBF_RECORD_COUNT_OFFSET = 4  # unsigned 32-bit, little-endian
DBT_BLOCK_BYTES = 512
DBT_MEMO_END = b"\x1a\x1a"

# (name, offset in the record, width) of the fields of one MSG.DBF record.
RECORD_FIELDS = (
    ("AREA", 1, 30),
    ("FROM", 31, 35),
    ("FROMAD", 66, 15),
    ("DATE", 81, 8),
    ("TO", 89, 35),
    ("SUBJECT", 124, 75),
    ("TEXT", 199, 10),
)

# The export's header layout.
SEPARATOR_LENGTH = 80  # without CR LF
AREA_END = 77  # last column of the area name; 78 is a blank, 79 a line character
DOUBLE_LINE = 0xCD  # ═
LIGHT_LINE = 0xC4  # ─
FIELD_START = 8
FROM_ADDRESS_START = 44
DATE_START = 64
MONTH_NAMES = ("Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic")

MB = 1000 * 1000  # throughput in MB/s counts decimal megabytes
MIB = 1024 * 1024  # memory in MiB
PEAK_MEMORY_TARGET_MIB = 8
FLAT_MEMORY_SLACK_MIB = 1  # peak at N may exceed peak at N/10 by less than this
CALLGRIND_MESSAGES = 10000  # the export whose instructions are counted: some seconds under callgrind
INSTRUCTIONS_TARGET = 3500  # instructions a message, whole process

# ---------------------------------------------------------------------------------------------
# The export.

AREAS = ("NOTICIAS.ES", "PROGRAMACION", "HUMOR", "R34.SYSOP", "LINUX.ES", "COCINA", "MUSICA.CLASICA",
         "ASTRONOMIA", "CIENCIA.FICCION", "FUTBOL", "INTERNET.ES", "CINE", "FOTOGRAFIA", "VIAJES",
         "LIBROS.Y.LECTURA.RECOMENDADA.E")  # the last one fills all 30 characters
FIRST_NAMES = ("Juan", "María", "Andrés", "José", "Lucía", "Iñaki", "Begoña", "Ramón", "Sofía", "Jesús",
               "Noé", "Nuria", "Gonzalo", "Carmen", "Pedro", "Mónica", "Raúl", "Elena", "Joaquín", "Inés")
LAST_NAMES = ("Pérez", "López", "Ibáñez", "García", "Martínez", "Muñoz", "Sánchez", "Gómez", "Fernández",
              "Díaz", "Ordóñez", "Romero", "Peña", "Núñez", "Castaño", "Güell", "Ortiz", "Rubio")
WORDS = ("el", "la", "de", "que", "y", "en", "un", "una", "por", "con", "para", "nodo", "módem", "baudios",
         "mensaje", "área", "sysop", "fichero", "programa", "versión", "pantalla", "teclado", "disco",
         "memoria", "puntero", "compilador", "reunión", "próximo", "sábado", "mañana", "después", "también",
         "aquí", "allí", "así", "está", "están", "había", "señal", "compañero", "año", "niño", "pingüino",
         "¿qué", "tal?", "¡hola!", "gracias", "saludos", "conexión", "línea", "código", "página", "número",
         "último", "rápido", "fácil", "difícil", "árbol", "canción", "corazón", "cámara", "película", "viaje")
LINE_POOL_SIZE = 4096
SUBJECT_POOL_SIZE = 1024


def cp437(text):
    return text.encode("cp437")


def capitalized(text):
    """The text with its first letter in capitals, where code page 437 has that capital (no Á, Í, Ó, Ú)."""
    upper = text[:1].upper() + text[1:]
    try:
        upper.encode("cp437")
        return upper
    except UnicodeEncodeError:
        return text


def words_up_to(rng, width):
    """Words joined by single blanks, at most width characters, at least one word."""
    words = [rng.choice(WORDS)]
    length = len(words[0])
    while True:
        word = rng.choice(WORDS)
        if length + 1 + len(word) > width:
            return " ".join(words)
        words.append(word)
        length += 1 + len(word)


class ExportGenerator:
    """Makes messages one at a time, the same ones for the same seed."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        rng = self.rng
        self.lines = [cp437(words_up_to(rng, rng.randint(50, 78))) for _ in range(LINE_POOL_SIZE)]
        self.subjects = [cp437(capitalized(words_up_to(rng, rng.randint(12, 60)))) for _ in range(SUBJECT_POOL_SIZE)]
        self.names = [cp437(first + " " + last) for first in FIRST_NAMES for last in LAST_NAMES]
        self.areas = [cp437(area) for area in AREAS]
        self.index = 0

    def next_message(self):
        """A dict of the header values as bytes, the DATE field as stored, and the memo as stored."""
        rng = self.rng
        self.index += 1
        year = rng.randint(1985, 2024)
        month = rng.randint(1, 12)
        day = rng.randint(1, 28 if month == 2 else 30 if month in (4, 6, 9, 11) else 31)
        # Most dates carry two year digits, as the editor writes them; some carry four.
        year_text = "%04d" % year if rng.random() < 0.2 else "%02d" % (year % 100)
        subject = rng.choice(self.subjects)
        if rng.random() < 0.3:
            subject = b"Re: " + subject
        to_name = rng.choice(self.names) if rng.random() < 0.7 else b"Todos"
        body = [b"Hola " + to_name.split(b" ")[0] + b",", b"", cp437("Mensaje número %d de la prueba." % self.index)]
        body += rng.choices(self.lines, k=rng.randint(13, 17))
        body += [b"", b"Saludos."]
        return {
            "area": rng.choice(self.areas),
            "from": rng.choice(self.names),
            "address": cp437("2:%d/%d%s" % (rng.randint(340, 349), rng.randint(1, 400),
                                             ".%d" % rng.randint(1, 99) if rng.random() < 0.3 else "")),
            "date_text": cp437("%02d %s %s" % (day, MONTH_NAMES[month - 1], year_text)),
            "date": "%04d%02d%02d" % (year, month, day),
            "to": to_name,
            "subject": subject,
            "body": body,
        }


def padded(text, width):
    return text + b" " * (width - len(text))


def export_text(message):
    """The message in the export layout, every line ended by CR LF."""
    area = message["area"]
    separator = bytearray([DOUBLE_LINE] * SEPARATOR_LENGTH)
    start = AREA_END + 1 - len(area)
    separator[start - 1] = 0x20
    separator[start:AREA_END + 1] = area
    separator[AREA_END + 1] = 0x20
    from_line = padded(padded(b" De   : " + message["from"], FROM_ADDRESS_START) + message["address"], DATE_START)
    lines = [bytes(separator),
             b" " * 79,
             from_line + message["date_text"],
             b" Para : " + message["to"],
             b" Tema : " + message["subject"],
             bytes([LIGHT_LINE] * 79)]
    lines += message["body"]
    return b"\r\n".join(lines) + b"\r\n"


def stored_memo(message):
    return b"".join(line + b"\r\n" for line in message["body"])


def write_export_files(targets):
    """Streams the generator's messages to each (path, count) of targets: the first count of them.

    Returns the first and last message of each export, in the order of targets, for checking what
    loadmsg stored."""
    generator = ExportGenerator(seed=1994)
    exports = [(open(path, "wb", buffering=1 << 20), count) for path, count in targets]
    ends = [{"first": None, "last": None} for _ in targets]
    try:
        for number in range(1, max(count for _, count in targets) + 1):
            message = generator.next_message()
            text = export_text(message)
            for (export, count), end in zip(exports, ends):
                if number <= count:
                    export.write(text)
                    end["first"] = end["first"] or message
                    end["last"] = message
    finally:
        for export, _ in exports:
            export.close()
    return ends


def write_exports(path, count, small_path, small_count):
    """Streams count messages to path and the first small_count of them to small_path as well.

    Returns the first and last message of each export, for checking what loadmsg stored."""
    messages, small_messages = write_export_files([(path, count), (small_path, small_count)])
    return messages, small_messages


def read_through(path):
    with open(path, "rb", buffering=0) as file:
        while file.read(1 << 20):
            pass


# ---------------------------------------------------------------------------------------------
# Running and timing a child.


class Run:
    def __init__(self, seconds, peak_kib, exit_code):
        self.seconds = seconds
        self.peak_kib = peak_kib
        self.exit_code = exit_code


PR_SET_CHILD_SUBREAPER = 36  # from <linux/prctl.h>

# A child forked from this interpreter counts the interpreter's own resident set as its peak (the
# kernel keeps the high-water mark across exec). So the shell starts each command in the background
# and exits at once: the command is forked from the small shell, handed to this process, which is a
# subreaper, and waited for here, so that os.wait4 gives the command's own figures. The command
# waits on a gate (the shell's standard input, a pipe) until the shell has ended: dash reaps a
# background child that has already exited before it exits itself, and its figures would be lost.
# The clock starts when the gate opens, so the shell's own start is not in the time.
LAUNCHER = 'pid_file=$1; shift; exec 3<&0; { read -r _ <&3; exec "$@" 3<&- </dev/null; } & echo "$!" > "$pid_file"'


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        error = ctypes.get_errno()
        raise OSError(error, "prctl(PR_SET_CHILD_SUBREAPER): " + os.strerror(error))


def run_child(arguments, base, environment=None, stdout_path=os.devnull, stderr_path=os.devnull):
    """Runs one command to its end: wall time, its own peak resident set (os.wait4), exit code."""
    pid_file = os.path.join(base, "child.pid")
    os.sync()  # writes of earlier runs go to disk now, not during this one; no cache is dropped
    gate, opener = os.pipe()
    try:
        with open(stdout_path, "wb") as stdout, open(stderr_path, "wb") as stderr:
            launcher = subprocess.Popen(["sh", "-c", LAUNCHER, "sh", pid_file] + arguments, env=environment,
                                        stdin=gate, stdout=stdout, stderr=stderr)
            os.close(gate)
            gate = None
            if launcher.wait() != 0:
                raise RuntimeError("sh could not start %s" % arguments[0])
            with open(pid_file) as file:
                pid = int(file.read())
            start = time.perf_counter()
            os.close(opener)  # the command reads the end of the pipe and starts
            opener = None
            try:
                _, status, usage = os.wait4(pid, 0)
            except ChildProcessError:
                raise RuntimeError("%s was reaped by the shell that started it; no figures" % arguments[0])
            seconds = time.perf_counter() - start
    finally:
        for end in (gate, opener):
            if end is not None:
                os.close(end)
    os.remove(pid_file)
    return Run(seconds, usage.ru_maxrss, os.waitstatus_to_exitcode(status))


def best(runs):
    return min(runs, key=lambda run: run.seconds)


# ---------------------------------------------------------------------------------------------
# Counting a child's instructions.
#
# callgrind counts every instruction the process executes, in all its threads, from the dynamic
# loader to exit. The count depends on the program and its input, not on the machine's load or the
# disk's speed, so it is the figure that two runs on different days can compare.


class Count:
    def __init__(self, instructions, exit_code, problem):
        self.instructions = instructions  # None when callgrind gave no count
        self.exit_code = exit_code
        self.problem = problem  # why there is no count, or the end of the command's standard error


def valgrind_program():
    """The valgrind program on PATH, or None."""
    return shutil.which("valgrind")


def callgrind_total(out_path):
    """The instructions (the Ir event) of a callgrind output file, or None when it holds no total."""
    events, total = None, None
    try:
        with open(out_path) as out:
            for line in out:
                if line.startswith("events:"):
                    events = line.split()[1:]
                elif line.startswith(("summary:", "totals:")) and events and "Ir" in events:
                    total = int(line.split()[1 + events.index("Ir")])
    except OSError:
        return None
    return total


def count_instructions(valgrind, arguments, base, environment, name, keep_dir=None, stdout_path=os.devnull):
    """Runs one command under callgrind to its end: all the instructions of its process and its exit
    code. With keep_dir, the callgrind output is kept there as callgrind.out.NAME, for
    callgrind_annotate."""
    out_path = os.path.join(keep_dir or base, "callgrind.out." + name)
    if os.path.exists(out_path):
        os.remove(out_path)  # a file kept from an earlier run must not give this run's count
    stderr_path = os.path.join(base, "callgrind.err")
    with open(stdout_path, "wb") as stdout, open(stderr_path, "wb") as stderr:
        completed = subprocess.run([valgrind, "--tool=callgrind", "--callgrind-out-file=" + out_path] + arguments,
                                   env=environment, stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr)
    with open(stderr_path, "rb") as stderr:
        messages = stderr.read().decode("utf-8", "replace")
    os.remove(stderr_path)
    instructions = callgrind_total(out_path)
    if not keep_dir and os.path.exists(out_path):
        os.remove(out_path)
    problem = "" if instructions is not None else "callgrind gave no count"
    if instructions is None or completed.returncode != 0:
        problem = (problem + "\n" + "\n".join(messages.splitlines()[-8:])).strip()
    return Count(instructions, completed.returncode, problem)


def per_item(count, items):
    """Instructions per message or record, or None without a count."""
    return None if count is None or count.instructions is None else count.instructions / items


def after_the_first(count, single, items):
    """Instructions per item beyond the first, the start and end of the process left out: the count
    of items less that of one, over items - 1; None without both counts."""
    if count is None or single is None or count.instructions is None or single.instructions is None or items < 2:
        return None
    return (count.instructions - single.instructions) / (items - 1)


def print_counts(title, unit, items, programs):
    """Prints the counts of programs, a list of (name, Count of items, Count of one item), the first
    the measured program and the second, if any, its baseline; returns the measured program's
    instructions per item, whole process, or None."""
    row = "    %-40s %14s %10s"
    print("  " + title)
    for name, counted, single in programs:
        for label, run in (("%s, %d %ss" % (name, items, unit), counted), ("%s, 1 %s" % (name, unit), single)):
            if run.instructions is None:
                print("    %-40s no count: %s" % (label, run.problem.replace("\n", "\n      ")))
            elif run is counted:
                print(row % (label, "{:,}".format(run.instructions), "{:,.0f}".format(run.instructions / items))
                      + " a " + unit)
            else:
                print(row % (label, "{:,}".format(run.instructions), "") + "  the start and end of the process")
        beyond = after_the_first(counted, single, items)
        if beyond is not None:
            print(row % ("%s, each %s after the first" % (name, unit), "", "{:,.0f}".format(beyond)) + " a " + unit)
    if len(programs) == 2:
        (name, own, own_single), (other_name, other, other_single) = programs
        whole = (per_item(own, items), per_item(other, items))
        beyond = (after_the_first(own, own_single, items), after_the_first(other, other_single, items))
        if None not in whole:
            ratios_text = "%.3fx whole process" % (whole[0] / whole[1])
            if None not in beyond and beyond[1] > 0:
                ratios_text += ", %.3fx after the first %s" % (beyond[0] / beyond[1], unit)
            print("    %-40s %s" % ("%s / %s" % (name, other_name), ratios_text))
    return per_item(programs[0][1], items)


# ---------------------------------------------------------------------------------------------
# Checking loadmsg's output.


def read_memo(memo_file, block):
    memo_file.seek(block * DBT_BLOCK_BYTES)
    data = b""
    while DBT_MEMO_END not in data:
        chunk = memo_file.read(4096)
        if not chunk:
            return None
        data += chunk
    return data[:data.index(DBT_MEMO_END)]


def check_record(problems, label, record, memo_file, message):
    expected = {
        "AREA": message["area"], "FROM": message["from"], "FROMAD": message["address"],
        "DATE": message["date"].encode("ascii"), "TO": message["to"], "SUBJECT": message["subject"],
    }
    if record[0:1] != b" ":
        problems.append("%s: deletion flag %r" % (label, record[0:1]))
    for name, offset, width in RECORD_FIELDS:
        value = record[offset:offset + width]
        if name == "TEXT":
            try:
                block = int(value.decode("ascii"))
            except ValueError:
                problems.append("%s: TEXT %r is no block number" % (label, value))
                continue
            memo = read_memo(memo_file, block)
            if memo != stored_memo(message):
                problems.append("%s: memo at block %d differs from the body" % (label, block))
        elif value != padded(expected[name], width):
            problems.append("%s: %s is %r, expected %r" % (label, name, value, expected[name]))


def check_output(directory, count, messages):
    """Problems with MSG.DBF and MSG.DBT after importing count messages; empty when all is right."""
    problems = []
    table_path = os.path.join(directory, "MSG.DBF")
    memo_path = os.path.join(directory, "MSG.DBT")
    if not os.path.exists(table_path) or not os.path.exists(memo_path):
        return ["MSG.DBF or MSG.DBT is missing"]
    with open(table_path, "rb") as table, open(memo_path, "rb") as memo_file:
        header = table.read(DBF_HEADER_BYTES)
        stored = int.from_bytes(header[DBF_RECORD_COUNT_OFFSET:DBF_RECORD_COUNT_OFFSET + 4], "little")
        if stored != count:
            problems.append("MSG.DBF counts %d records, expected %d" % (stored, count))
        size = os.path.getsize(table_path)
        expected_size = DBF_HEADER_BYTES + DBF_RECORD_BYTES * count + 1  # and the end byte 0x1A
        if size != expected_size:
            problems.append("MSG.DBF is %d bytes, expected %d" % (size, expected_size))
        for label, number in (("record 1", 1), ("record %d" % count, count)):
            table.seek(DBF_HEADER_BYTES + DBF_RECORD_BYTES * (number - 1))
            record = table.read(DBF_RECORD_BYTES)
            if len(record) != DBF_RECORD_BYTES:
                problems.append("%s is missing" % label)
                continue
            check_record(problems, label, record, memo_file, messages["first" if number == 1 else "last"])
    return problems


def program_environment(directory, **more):
    """The environment of every timed loadmsg and snapmsg run: the archive in directory, and a UTF-8
    locale, as most users have, so that the console lines cost the same in every run."""
    return dict(os.environ, SNAPMSG_DIR=directory, LC_ALL="C.UTF-8", **more)


def counted_environment(directory):
    """The environment of a run under callgrind: the same archive and locale and nothing else of the
    caller's, whose variables the dynamic loader and the C library would go through."""
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8", "SNAPMSG_DIR": directory}


def check_import(loadmsg, directory, exit_code, count, messages, standard_error):
    """Exits the benchmark when an import by loadmsg into directory ended or stored wrongly."""
    problems = [] if exit_code == 0 else ["it exited with code %d" % exit_code]
    problems += check_output(directory, count, messages)
    if problems:
        print("%s stored a wrong result for %d messages:" % (loadmsg, count))
        for problem in problems:
            print("  " + problem)
        sys.stdout.write(standard_error)
        sys.exit(1)


def run_loadmsg(loadmsg, export_path, base, name, count, messages):
    """One import into a fresh directory; exits the benchmark when the output is wrong."""
    directory = tempfile.mkdtemp(prefix=name, dir=base)
    stderr_path = os.path.join(base, "loadmsg.err")
    run = run_child([loadmsg, export_path], base, program_environment(directory), stderr_path=stderr_path)
    with open(stderr_path, "rb") as stderr:
        check_import(loadmsg, directory, run.exit_code, count, messages, stderr.read().decode("utf-8", "replace"))
    shutil.rmtree(directory)
    return run


def count_loadmsg(valgrind, loadmsg, export_path, base, name, count, messages, keep_dir):
    """One import under callgrind into a fresh directory; exits the benchmark when the output is
    wrong. The Count has no instructions when callgrind itself failed."""
    directory = tempfile.mkdtemp(prefix=name, dir=base)
    counted = count_instructions(valgrind, [loadmsg, export_path], base, counted_environment(directory), name,
                                 keep_dir)
    if counted.instructions is not None:  # callgrind ran loadmsg to its end: its result must be right
        check_import(loadmsg, directory, counted.exit_code, count, messages, counted.problem + "\n")
    shutil.rmtree(directory)
    return counted


def run_copy(export_path, base):
    target = os.path.join(base, "copy.txt")
    # --reflink=never: a clone would share the blocks instead of copying the bytes.
    run = run_child(["cp", "--reflink=never", export_path, target], base)
    if run.exit_code != 0:
        print("cp exited with code %d" % run.exit_code)
        sys.exit(1)
    os.remove(target)
    return run


def run_durable_copy(source_path, base):
    """The same bytes copied and made durable before the command ends, as loadmsg makes its files."""
    target = os.path.join(base, "durable.txt")
    run = run_child(["dd", "if=" + source_path, "of=" + target, "bs=1M", "conv=fsync"], base)
    if run.exit_code != 0:
        print("dd exited with code %d" % run.exit_code)
        sys.exit(1)
    os.remove(target)
    return run


# ---------------------------------------------------------------------------------------------
# snapmsg: one capture into a large archive.

SCREEN_COLUMNS = 80
SCREEN_ROWS = 25


def screen_snapshot(path):
    """A screen in the layout of /dev/vcsa (rows, columns, cursor column and row, then character and
    attribute of every cell) that shows the editor's header of one message."""
    rows = [bytearray(b" " * SCREEN_COLUMNS) for _ in range(SCREEN_ROWS)]
    rows[0][71:78] = b"NOTICIA"
    rows[1][0:7] = b"      :"
    rows[2][0:12] = b" De   : Juan"
    rows[2][44:52] = b"2:341/14"
    rows[2][64:73] = b"05 Ene 94"
    rows[3][0:13] = b" Para : Todos"
    rows[4][0:14] = b" Tema : Prueba"
    with open(path, "wb") as snapshot:
        snapshot.write(bytes([SCREEN_ROWS, SCREEN_COLUMNS, 0, 0]))
        for row in rows:
            snapshot.write(b"".join(bytes([character, 0x07]) for character in row))


def run_snapmsg(snapmsg, body_path, archive_dir, screen_path, base):
    environment = program_environment(archive_dir, SNAPMSG_SCREEN=screen_path)
    stderr_path = os.path.join(base, "snapmsg.err")
    run = run_child([snapmsg, body_path], base, environment, stderr_path=stderr_path)
    if run.exit_code != 0:
        with open(stderr_path, "rb") as stderr:
            sys.stdout.write(stderr.read().decode("utf-8", "replace"))
        print("snapmsg exited with code %d" % run.exit_code)
        sys.exit(1)
    return run


def record_count(directory):
    with open(os.path.join(directory, "MSG.DBF"), "rb") as table:
        header = table.read(DBF_HEADER_BYTES)
    return int.from_bytes(header[DBF_RECORD_COUNT_OFFSET:DBF_RECORD_COUNT_OFFSET + 4], "little")


def ratios(runs, baselines):
    """The run-by-run ratios of interleaved pairs, as (median, min, max)."""
    pairs = sorted(run.seconds / base.seconds for run, base in zip(runs, baselines))
    return pairs[len(pairs) // 2], pairs[0], pairs[-1]


# ---------------------------------------------------------------------------------------------
# The python3-dbf comparison, run as its own process.


def parse_export(path):
    """The messages of an export as python3-dbf takes them: the same header rules as loadmsg."""
    messages = []
    current = None

    def field(line, start, width):
        value = line[start:start + width]
        end = value.find(b"   ")
        return (value if end < 0 else value[:end]).decode("cp437")

    with open(path, "rb", buffering=1 << 20) as export:
        for raw in export:
            line = raw[:-2] if raw.endswith(b"\r\n") else raw.rstrip(b"\n")
            if (len(line) == SEPARATOR_LENGTH and line[0] in (DOUBLE_LINE, LIGHT_LINE) and line[79] == line[0]
                    and line[78] == 0x20):
                if current is not None:
                    messages.append(current)
                start = AREA_END + 1
                while start > AREA_END + 1 - 30 and line[start - 1] != 0x20:
                    start -= 1
                current = {"area": line[start:AREA_END + 1].decode("cp437"), "number": 1, "body": []}
                continue
            if current is None:
                continue
            current["number"] += 1
            number = current["number"]
            if number == 3:
                current["from"] = field(line, FIELD_START, 35)
                current["address"] = field(line, FROM_ADDRESS_START, 15)
                day, month, year = line[DATE_START:].decode("cp437").split()
                year = int(year) if len(year) == 4 else (2000 if int(year) < 80 else 1900) + int(year)
                current["date"] = datetime.date(year, MONTH_NAMES.index(month) + 1, int(day))
            elif number == 4:
                current["to"] = field(line, FIELD_START, 35)
            elif number == 5:
                current["subject"] = field(line, FIELD_START, 75)
            elif number >= 7:
                current["body"].append(line.decode("cp437"))
    if current is not None:
        messages.append(current)
    return [(m["area"], m["from"], m["address"], m["date"], m["to"], m["subject"],
             "".join(line + "\r\n" for line in m["body"])) for m in messages]


def dbf_worker(export_path, directory):
    """Parses the export, then appends its records and memos to a new dBase III table; prints JSON."""
    start = time.perf_counter()
    import dbf  # python3-dbf
    import_seconds = time.perf_counter() - start

    start = time.perf_counter()
    records = parse_export(export_path)
    parse_seconds = time.perf_counter() - start

    start = time.perf_counter()
    table = dbf.Table(os.path.join(directory, "MSG.DBF"),
                      "AREA C(30); FROM C(35); FROMAD C(15); DATE D; TO C(35); SUBJECT C(75); TEXT M",
                      dbf_type="db3", codepage="cp437")
    table.open(dbf.READ_WRITE)
    for record in records:
        table.append(record)
    stored = len(table)
    table.close()
    store_seconds = time.perf_counter() - start
    print(json.dumps({"messages": len(records), "stored": stored, "import_s": import_seconds,
                      "parse_s": parse_seconds, "store_s": store_seconds}))


def run_dbf(export_path, base, count):
    directory = tempfile.mkdtemp(prefix="dbf", dir=base)
    result_path = os.path.join(base, "dbf.json")
    run = run_child([sys.executable, os.path.abspath(__file__), "--dbf-worker", export_path, directory], base,
                    stdout_path=result_path, stderr_path=os.path.join(base, "dbf.err"))
    if run.exit_code != 0:
        with open(os.path.join(base, "dbf.err"), "rb") as stderr:
            sys.stdout.write(stderr.read().decode("utf-8", "replace"))
        print("the python3-dbf script exited with code %d" % run.exit_code)
        sys.exit(1)
    with open(result_path) as result:
        figures = json.load(result)
    if figures["messages"] != count or figures["stored"] != count:
        print("the python3-dbf script stored %d of %d messages" % (figures["stored"], count))
        sys.exit(1)
    shutil.rmtree(directory)
    return run, figures


# ---------------------------------------------------------------------------------------------
# The report.


def verdict(met):
    return "met" if met else "MISSED"


def main():
    parser = argparse.ArgumentParser(description="Measures loadmsg against a durable copy, cp and python3-dbf.")
    parser.add_argument("--loadmsg", required=True, help="the loadmsg program to measure")
    parser.add_argument("--messages", type=int, default=100000, help="messages in the export (default 100000)")
    parser.add_argument("--pairs", type=int, default=5, help="interleaved runs of each command (default 5)")
    parser.add_argument("--baseline-loadmsg", help="another loadmsg to count and run interleaved with it, for ratios")
    parser.add_argument("--callgrind-messages", type=int, default=CALLGRIND_MESSAGES,
                        help="messages of the export whose instructions callgrind counts (default %d; 0: no count)"
                        % CALLGRIND_MESSAGES)
    parser.add_argument("--keep-callgrind", metavar="DIR",
                        help="keep the callgrind output files in DIR, for callgrind_annotate")
    parser.add_argument("--snapmsg", help="the snapmsg program, for one capture into a large archive")
    parser.add_argument("--archive-records", type=int, default=0,
                        help="records of the large archive that the append and snapmsg figures use "
                             "(0, the default: no such figures; 1000000 as the targets say)")
    options = parser.parse_args()
    if options.messages < 10 or options.pairs < 1 or options.callgrind_messages < 0:
        parser.error("--messages must be at least 10, --pairs at least 1 and --callgrind-messages at least 0")
    if options.keep_callgrind and not os.path.isdir(options.keep_callgrind):
        parser.error("%s is not a directory" % options.keep_callgrind)
    loadmsg = os.path.abspath(options.loadmsg)
    baseline = os.path.abspath(options.baseline_loadmsg) if options.baseline_loadmsg else None
    snapmsg = os.path.abspath(options.snapmsg) if options.snapmsg else None
    for program in [loadmsg] + [p for p in (baseline, snapmsg) if p]:
        if not os.access(program, os.X_OK):
            parser.error("%s is not an executable program" % program)
    if snapmsg and options.archive_records <= 0:
        parser.error("--snapmsg needs --archive-records")
    try:
        import dbf  # noqa: F401  python3-dbf, for the comparison's own process
    except ImportError:
        parser.error("python3-dbf is missing from %s: install Debian's python3-dbf and run the benchmark "
                     "with the system's python3" % sys.executable)
    count = options.messages
    small_count = max(1, count // 10)

    become_subreaper()
    base = tempfile.mkdtemp(prefix="loadmsg-bench-")
    try:
        floor = run_child(["true"], base)  # the least peak a command started this way can show
        export_path = os.path.join(base, "EXPORT.TXT")
        small_path = os.path.join(base, "SMALL.TXT")
        single_path = os.path.join(base, "SINGLE.TXT")
        targets = [(export_path, count), (small_path, small_count)]
        # The export callgrind reads: the big or the small one when it has as many messages, since
        # every export begins with the same messages; else one of its own.
        counted = [index for index, (_, size) in enumerate(targets) if size == options.callgrind_messages]
        if options.callgrind_messages and not counted:
            counted = [len(targets)]
            targets.append((os.path.join(base, "COUNTED.TXT"), options.callgrind_messages))
        if options.callgrind_messages:
            targets.append((single_path, 1))
        start = time.perf_counter()
        written = write_export_files(targets)
        messages, small_messages = written[0], written[1]
        generate_seconds = time.perf_counter() - start
        export_bytes = os.path.getsize(export_path)
        small_bytes = os.path.getsize(small_path)

        # Instructions first: callgrind runs each program once, on its own, before anything is timed.
        counts = {"valgrind": valgrind_program() if options.callgrind_messages else None}
        if counts["valgrind"]:
            keep = os.path.abspath(options.keep_callgrind) if options.keep_callgrind else None
            counted_path, counted_messages = targets[counted[0]][0], written[counted[0]]
            counts["loadmsg"] = count_loadmsg(counts["valgrind"], loadmsg, counted_path, base, "loadmsg",
                                              options.callgrind_messages, counted_messages, keep)
            if baseline:
                counts["baseline"] = count_loadmsg(counts["valgrind"], baseline, counted_path, base, "baseline",
                                                   options.callgrind_messages, counted_messages, keep)
            counts["single"] = count_loadmsg(counts["valgrind"], loadmsg, single_path, base, "single", 1, written[-1],
                                             keep)
            if baseline:
                counts["baseline single"] = count_loadmsg(counts["valgrind"], baseline, single_path, base,
                                                          "baseline-single", 1, written[-1], keep)

        # Warm page cache: each export is read once before any timed run; then the commands run in
        # interleaved rounds, so that the disk's drift reaches all of them alike.
        read_through(export_path)
        read_through(small_path)
        runs = {name: [] for name in ("durable", "loadmsg", "baseline", "cp", "small")}
        for _ in range(options.pairs):
            runs["durable"].append(run_durable_copy(export_path, base))
            runs["loadmsg"].append(run_loadmsg(loadmsg, export_path, base, "big", count, messages))
            if baseline:
                runs["baseline"].append(run_loadmsg(baseline, export_path, base, "base", count, messages))
            runs["cp"].append(run_copy(export_path, base))
            runs["small"].append(run_loadmsg(loadmsg, small_path, base, "small", small_count, small_messages))
        dbf_run, dbf = run_dbf(small_path, base, small_count)

        large = None
        if options.archive_records > 0:
            large = measure_large_archive(options, loadmsg, snapmsg, export_path, count, small_path, small_count,
                                          small_messages, base)
    finally:
        shutil.rmtree(base, ignore_errors=True)

    report(options, loadmsg, baseline, count, small_count, export_bytes, small_bytes, generate_seconds, counts, runs,
           dbf_run, dbf, floor, large)


def measure_large_archive(options, loadmsg, snapmsg, export_path, count, small_path, small_count, small_messages,
                          base):
    """Builds an archive of --archive-records records, then times appending the N/10 export to it
    against importing it into an empty archive, and one capture of a 4 KB body against a durable
    copy of 4 KB, in interleaved rounds."""
    archive = os.path.join(base, "archive")
    os.mkdir(archive)
    environment = program_environment(archive)
    start = time.perf_counter()
    while record_count_or_zero(archive) + count <= options.archive_records:
        if run_child([loadmsg, export_path], base, environment).exit_code != 0:
            print("loadmsg failed while building the large archive")
            sys.exit(1)
    build_seconds = time.perf_counter() - start
    records = record_count_or_zero(archive)
    with open(os.path.join(archive, "SNAPMSG.INI"), "wb") as settings:
        settings.write(b"[snapmsg]\r\nSonidoOK=0\r\n")  # no tones: the bell would reach the terminal
    body_path = os.path.join(base, "BODY.TXT")
    with open(body_path, "wb") as body:
        body.write((b"Una l\xa1nea de prueba del cuerpo del mensaje, con sesenta caracteres.\r\n" * 60)[:4096])
    screen_path = os.path.join(base, "SCREEN.VCSA")
    screen_snapshot(screen_path)

    result = {"records": records, "build_s": build_seconds, "append": [], "fresh": [], "snapmsg": [],
              "durable4k": []}
    for _ in range(options.pairs):
        before = record_count(archive)
        result["append"].append(run_child([loadmsg, small_path], base, environment))
        if result["append"][-1].exit_code != 0 or record_count(archive) != before + small_count:
            print("loadmsg did not append the N/10 export to the large archive")
            sys.exit(1)
        result["fresh"].append(run_loadmsg(loadmsg, small_path, base, "fresh", small_count, small_messages))
        if snapmsg:
            before = record_count(archive)
            result["snapmsg"].append(run_snapmsg(snapmsg, body_path, archive, screen_path, base))
            if record_count(archive) != before + 1:
                print("snapmsg did not store its message")
                sys.exit(1)
            result["durable4k"].append(run_durable_copy(body_path, base))
    return result


def record_count_or_zero(directory):
    return record_count(directory) if os.path.exists(os.path.join(directory, "MSG.DBF")) else 0


def report_instructions(options, baseline, counts):
    """The callgrind counts, as the report's first figures. Returns the instructions per message of
    loadmsg, or None, and the reason there is none."""
    title = "instructions, whole process (callgrind; LC_ALL=C.UTF-8, output to /dev/null)"
    if not options.callgrind_messages:
        print("  %s\n    not counted (--callgrind-messages 0)" % title)
        return None, "not counted (--callgrind-messages 0)"
    if not counts["valgrind"]:
        print("  %s\n    not counted: valgrind is missing (apt-get install valgrind); the wall times follow" % title)
        return None, "not counted: valgrind is missing"
    programs = [("loadmsg", counts["loadmsg"], counts["single"])]
    if baseline:
        programs.append(("baseline", counts["baseline"], counts["baseline single"]))
    return print_counts(title, "message", options.callgrind_messages, programs), "no count: callgrind failed"


def report(options, loadmsg, baseline, count, small_count, export_bytes, small_bytes, generate_seconds, counts, runs,
           dbf_run, dbf, floor, large):
    durable, copy, small = best(runs["durable"]), best(runs["cp"]), best(runs["small"])
    big = best(runs["loadmsg"])
    big_peak = max(run.peak_kib for run in runs["loadmsg"])
    small_peak = max(run.peak_kib for run in runs["small"])
    median, low, high = ratios(runs["loadmsg"], runs["durable"])

    per_message_loadmsg = statistics.median(run.seconds for run in runs["loadmsg"]) / count
    # The interpreter's start and the import of dbf are paid once, so they are not scaled per message.
    per_message_dbf_same_work = (dbf["parse_s"] + dbf["store_s"]) / small_count
    per_message_dbf_store = dbf["store_s"] / small_count
    copy_ratio = statistics.median(run.seconds for run in runs["loadmsg"]) / statistics.median(
        run.seconds for run in runs["cp"])
    dbf_same_work_ratio = per_message_dbf_same_work / per_message_loadmsg
    dbf_store_ratio = per_message_dbf_store / per_message_loadmsg
    peak_mib = big_peak / 1024
    growth_mib = (big_peak - small_peak) / 1024

    print("loadmsg benchmark")
    print("  program   %s" % loadmsg)
    print("  export    %d messages, %d bytes (%.1f MB), %d bytes a message on average; generated in %.1f s"
          % (count, export_bytes, export_bytes / MB, export_bytes // count, generate_seconds))
    print("  N/10      %d messages, %d bytes (%.1f MB)" % (small_count, small_bytes, small_bytes / MB))
    print()
    per_message, why_none = report_instructions(options, baseline, counts)
    print()
    print("  timing    page cache warm (each export read once first, nothing dropped); sync before each run;")
    print("            %d interleaved rounds of: durable copy, loadmsg N, %scp, loadmsg N/10; python3-dbf once"
          % (options.pairs, "the baseline loadmsg N, " if baseline else ""))
    print("            the durable copy is dd bs=1M conv=fsync: the export's bytes written and made durable,")
    print("            as loadmsg makes MSG.DBT and MSG.DBF durable before it ends; cp and python3-dbf do not")
    print()
    print("  %-26s %9s %11s %9s %12s" % ("", "wall s", "messages/s", "MB/s", "peak RSS"))
    rows = [
        ("loadmsg, N=%d" % count, big.seconds, count, export_bytes, big_peak),
        ("loadmsg, N/10=%d" % small_count, small.seconds, small_count, small_bytes, small_peak),
        ("durable copy, N=%d" % count, durable.seconds, count, export_bytes, durable.peak_kib),
        ("cp, N=%d" % count, copy.seconds, count, export_bytes, copy.peak_kib),
        ("python3-dbf, N/10=%d" % small_count, dbf_run.seconds, small_count, small_bytes, dbf_run.peak_kib),
    ]
    for label, seconds, messages_done, size, peak in rows:
        print("  %-26s %9.3f %11.0f %9.1f %8.2f MiB" % (label, seconds, messages_done / seconds,
                                                         size / MB / seconds, peak / 1024))
    print("  (the fastest run of each; all runs, wall s:)")
    for name, label in (("loadmsg", "loadmsg N"), ("durable", "durable copy"), ("cp", "cp"), ("small", "loadmsg N/10")):
        print("    %-14s %s" % (label, " ".join("%.3f" % run.seconds for run in runs[name])))
    print("  python3-dbf parses the export itself with loadmsg's header rules, then appends the records;")
    print("  its split: start and import %.3f s, parse %.3f s, store %.3f s (%.0f messages/s storing)"
          % (dbf["import_s"], dbf["parse_s"], dbf["store_s"], small_count / dbf["store_s"]))
    print("  python3-dbf ran on the first N/10 messages; its time is scaled per message to compare with N")
    print("  python3-dbf's peak RSS holds the parsed N/10 messages, so it is not comparable")
    if baseline:
        base_median, base_low, base_high = ratios(runs["loadmsg"], runs["baseline"])
        print("  baseline  %s" % baseline)
        print("            wall s %s; loadmsg / baseline, pair by pair: median %.3fx, min %.3fx, max %.3fx"
              % (" ".join("%.3f" % r.seconds for r in runs["baseline"]), base_median, base_low, base_high))
    print("  peak RSS is each command's own (os.wait4); the floor, true started the same way, is %d KiB" % floor.peak_kib)
    if large:
        append_median, append_low, append_high = ratios(large["append"], large["fresh"])
        print()
        print("  large archive: %d records, built by loadmsg in %.1f s" % (large["records"], large["build_s"]))
        print("    loadmsg N/10 appended to it, wall s %s" % " ".join("%.3f" % r.seconds for r in large["append"]))
        print("    loadmsg N/10 into an empty archive  %s" % " ".join("%.3f" % r.seconds for r in large["fresh"]))
        if large["snapmsg"]:
            print("    snapmsg, a 4 KB body into it, wall s %s" % " ".join("%.4f" % r.seconds for r in large["snapmsg"]))
            print("    durable copy of the 4 KB body        %s" % " ".join("%.4f" % r.seconds for r in large["durable4k"]))
    print()
    print("targets (reported, not asserted)")
    label = "at most %s instructions" % "{:,}".format(INSTRUCTIONS_TARGET)
    if per_message is None:
        print("  %-31s a message: %s" % (label, why_none))
    else:
        print("  %-31s a message, whole process, at %d messages: %s  %s"
              % (label, options.callgrind_messages, "{:,.0f}".format(per_message),
                 verdict(per_message <= INSTRUCTIONS_TARGET)))
    print("  within 1.3x of a durable copy   loadmsg / durable copy, pair by pair: median %.2fx (min %.2fx, max %.2fx)  %s"
          % (median, low, high, verdict(median <= 1.3)))
    print("  (cp, for scale)                 loadmsg / cp, medians: %.1fx" % copy_ratio)
    print("  30x faster than python3-dbf     same work (parse and store, per message) %.1fx  %s"
          % (dbf_same_work_ratio, verdict(dbf_same_work_ratio >= 30)))
    print("                                  storing only (its append loop against all of loadmsg) %.1fx" % dbf_store_ratio)
    print("  peak memory under %d MiB         %.2f MiB (%d KiB)  %s"
          % (PEAK_MEMORY_TARGET_MIB, peak_mib, big_peak, verdict(peak_mib < PEAK_MEMORY_TARGET_MIB)))
    print("  flat as N grows                 N/10 %d KiB, N %d KiB, %+d KiB for 10x the messages  %s"
          % (small_peak, big_peak, big_peak - small_peak, verdict(growth_mib < FLAT_MEMORY_SLACK_MIB)))
    if large:
        print("  appending costs as importing    into %d records / into none, pair by pair: median %.2fx "
              "(min %.2fx, max %.2fx)  %s" % (large["records"], append_median, append_low, append_high,
                                               verdict(append_median <= 1.1)))
        if large["snapmsg"]:
            snap_median, snap_low, snap_high = ratios(large["snapmsg"], large["durable4k"])
            print("  snapmsg into %d records         / durable copy of 4 KB, pair by pair: median %.1fx "
                  "(min %.1fx, max %.1fx)" % (large["records"], snap_median, snap_low, snap_high))
    print()
    print("output checked: exit code 0, MSG.DBF counts %d (and %d) records, its size, and the first and last"
          % (count, small_count))
    print("records with their memos, in every loadmsg run of N and N/10 and under callgrind; the record counts of")
    print("the large archive")


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--dbf-worker":
        dbf_worker(sys.argv[2], sys.argv[3])
    else:
        main()
