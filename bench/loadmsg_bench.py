#!/usr/bin/python3
"""Measures loadmsg on a generated export of messages.

Usage: loadmsg_bench.py --loadmsg PATH [--messages N] [--baseline-loadmsg PATH]

Generates an export of N messages, imports it with loadmsg into a fresh directory, and compares the
wall time with cp of the same export and with python3-dbf storing the same records and memos. It
also imports an export of N/10 messages to see whether peak memory stays flat as N grows. Timings
are reported against their targets and never fail the run; only a wrong result does (an exit code
other than 0, a wrong record count, or records and memos that differ from what was generated).
With --baseline-loadmsg, another build of loadmsg (an earlier version, say) runs on the same export,
interleaved with the measured one, and the report gives the ratio of the two.
"""

import argparse
import ctypes
import datetime
import json
import os
import random
import shutil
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
TIMED_RUNS = 3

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


def write_exports(path, count, small_path, small_count):
    """Streams count messages to path and the first small_count of them to small_path as well.

    Returns the first and last message of each export, for checking what loadmsg stored."""
    generator = ExportGenerator(seed=1994)
    first = last = small_last = None
    with open(path, "wb", buffering=1 << 20) as export, open(small_path, "wb", buffering=1 << 20) as small:
        for number in range(1, count + 1):
            message = generator.next_message()
            text = export_text(message)
            export.write(text)
            if number <= small_count:
                small.write(text)
                small_last = message
            if number == 1:
                first = message
            last = message
    return {"first": first, "last": last}, {"first": first, "last": small_last}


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
# subreaper, and waited for here, so that os.wait4 gives the command's own figures.
LAUNCHER = 'pid_file=$1; shift; "$@" & echo "$!" > "$pid_file"'


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        error = ctypes.get_errno()
        raise OSError(error, "prctl(PR_SET_CHILD_SUBREAPER): " + os.strerror(error))


def run_child(arguments, base, environment=None, stdout_path=os.devnull, stderr_path=os.devnull):
    """Runs one command to its end: wall time, its own peak resident set (os.wait4), exit code."""
    pid_file = os.path.join(base, "child.pid")
    os.sync()  # writes of earlier runs go to disk now, not during this one; no cache is dropped
    with open(stdout_path, "wb") as stdout, open(stderr_path, "wb") as stderr:
        start = time.perf_counter()
        launcher = subprocess.Popen(["sh", "-c", LAUNCHER, "sh", pid_file] + arguments, env=environment,
                                    stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr)
        if launcher.wait() != 0:
            raise RuntimeError("sh could not start %s" % arguments[0])
        with open(pid_file) as file:
            pid = int(file.read())
        try:
            _, status, usage = os.wait4(pid, 0)
        except ChildProcessError:
            raise RuntimeError("%s was reaped by the shell that started it; no figures" % arguments[0])
        seconds = time.perf_counter() - start
    os.remove(pid_file)
    return Run(seconds, usage.ru_maxrss, os.waitstatus_to_exitcode(status))


def best(runs):
    return min(runs, key=lambda run: run.seconds)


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


def run_loadmsg(loadmsg, export_path, base, name, count, messages):
    """One import into a fresh directory; exits the benchmark when the output is wrong."""
    directory = tempfile.mkdtemp(prefix=name, dir=base)
    environment = dict(os.environ, SNAPMSG_DIR=directory)
    stderr_path = os.path.join(base, "loadmsg.err")
    run = run_child([loadmsg, export_path], base, environment, stderr_path=stderr_path)
    problems = [] if run.exit_code == 0 else ["loadmsg exited with code %d" % run.exit_code]
    problems += check_output(directory, count, messages)
    if problems:
        print("loadmsg stored a wrong result for %d messages:" % count)
        for problem in problems:
            print("  " + problem)
        with open(stderr_path, "rb") as stderr:
            sys.stdout.write(stderr.read().decode("utf-8", "replace"))
        sys.exit(1)
    shutil.rmtree(directory)
    return run


def run_copy(export_path, base):
    target = os.path.join(base, "copy.txt")
    # --reflink=never: a clone would share the blocks instead of copying the bytes.
    run = run_child(["cp", "--reflink=never", export_path, target], base)
    if run.exit_code != 0:
        print("cp exited with code %d" % run.exit_code)
        sys.exit(1)
    os.remove(target)
    return run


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
    parser = argparse.ArgumentParser(description="Measures loadmsg against cp and python3-dbf.")
    parser.add_argument("--loadmsg", required=True, help="the loadmsg program to measure")
    parser.add_argument("--messages", type=int, default=100000, help="messages in the export (default 100000)")
    parser.add_argument("--baseline-loadmsg", help="another loadmsg to run interleaved with it, for a ratio")
    options = parser.parse_args()
    if options.messages < 1:
        parser.error("--messages must be at least 1")
    loadmsg = os.path.abspath(options.loadmsg)
    baseline = os.path.abspath(options.baseline_loadmsg) if options.baseline_loadmsg else None
    for program in [loadmsg] + ([baseline] if baseline else []):
        if not os.access(program, os.X_OK):
            parser.error("%s is not an executable program" % program)
    try:
        import dbf  # noqa: F401  python3-dbf, for the comparison's own process
    except ImportError:
        parser.error("python3-dbf is missing from %s: install Debian's python3-dbf and run the benchmark "
                     "with the system's python3" % sys.executable)
    count = options.messages
    small_count = max(1, count // 10)

    become_subreaper()
    # A short base: loadmsg keeps the path of MSG.DBF in 63 characters.
    base = tempfile.mkdtemp(prefix="lmb")
    try:
        floor = run_child(["true"], base)  # the least peak a command started this way can show
        export_path = os.path.join(base, "EXPORT.TXT")
        small_path = os.path.join(base, "SMALL.TXT")
        start = time.perf_counter()
        messages, small_messages = write_exports(export_path, count, small_path, small_count)
        generate_seconds = time.perf_counter() - start
        export_bytes = os.path.getsize(export_path)
        small_bytes = os.path.getsize(small_path)

        # Warm page cache: each export is read once before any timed run, then every command runs
        # TIMED_RUNS times, interleaved, and the fastest run counts.
        read_through(export_path)
        read_through(small_path)
        loadmsg_runs, copy_runs, small_runs, baseline_runs = [], [], [], []
        for _ in range(TIMED_RUNS):
            copy_runs.append(run_copy(export_path, base))
            loadmsg_runs.append(run_loadmsg(loadmsg, export_path, base, "big", count, messages))
            if baseline:
                baseline_runs.append(run_loadmsg(baseline, export_path, base, "base", count, messages))
            small_runs.append(run_loadmsg(loadmsg, small_path, base, "small", small_count, small_messages))
        dbf_run, dbf = run_dbf(small_path, base, small_count)
    finally:
        shutil.rmtree(base, ignore_errors=True)

    big, copy, small = best(loadmsg_runs), best(copy_runs), best(small_runs)
    big_peak = max(run.peak_kib for run in loadmsg_runs)
    small_peak = max(run.peak_kib for run in small_runs)

    per_message_loadmsg = big.seconds / count
    # The interpreter's start and the import of dbf are paid once, so they are not scaled per message.
    per_message_dbf_same_work = (dbf["parse_s"] + dbf["store_s"]) / small_count
    per_message_dbf_store = dbf["store_s"] / small_count
    copy_ratio = big.seconds / copy.seconds
    dbf_same_work_ratio = per_message_dbf_same_work / per_message_loadmsg
    dbf_store_ratio = per_message_dbf_store / per_message_loadmsg
    peak_mib = big_peak / 1024
    growth_mib = (big_peak - small_peak) / 1024

    print("loadmsg benchmark")
    print("  program   %s" % loadmsg)
    print("  export    %d messages, %d bytes (%.1f MB), %d bytes a message on average; generated in %.1f s"
          % (count, export_bytes, export_bytes / MB, export_bytes // count, generate_seconds))
    print("  N/10      %d messages, %d bytes (%.1f MB)" % (small_count, small_bytes, small_bytes / MB))
    print("  timing    page cache warm (each export read once first, nothing dropped); sync before each run;")
    print("            cp and loadmsg best of %d interleaved runs, python3-dbf one run" % TIMED_RUNS)
    print("            cp is cp --reflink=never (a real copy of the bytes, made in the kernel)")
    print("            loadmsg fsyncs MSG.DBT and MSG.DBF when it closes them; cp and python3-dbf do not")
    print()
    print("  %-26s %9s %11s %9s %12s" % ("", "wall s", "messages/s", "MB/s", "peak RSS"))
    rows = [
        ("loadmsg, N=%d" % count, big.seconds, count, export_bytes, big_peak),
        ("loadmsg, N/10=%d" % small_count, small.seconds, small_count, small_bytes, small_peak),
        ("cp, N=%d" % count, copy.seconds, count, export_bytes, copy.peak_kib),
        ("python3-dbf, N/10=%d" % small_count, dbf_run.seconds, small_count, small_bytes, dbf_run.peak_kib),
    ]
    for label, seconds, messages_done, size, peak in rows:
        print("  %-26s %9.3f %11.0f %9.1f %8.2f MiB" % (label, seconds, messages_done / seconds,
                                                         size / MB / seconds, peak / 1024))
    print("  all runs, wall s: loadmsg N %s; loadmsg N/10 %s; cp %s"
          % (" ".join("%.3f" % r.seconds for r in loadmsg_runs), " ".join("%.3f" % r.seconds for r in small_runs),
             " ".join("%.3f" % r.seconds for r in copy_runs)))
    print("  python3-dbf parses the export itself with loadmsg's header rules, then appends the records;")
    print("  its split: start and import %.3f s, parse %.3f s, store %.3f s (%.0f messages/s storing)"
          % (dbf["import_s"], dbf["parse_s"], dbf["store_s"], small_count / dbf["store_s"]))
    if small_count != count:
        print("  python3-dbf ran on the first N/10 messages; its time is scaled per message to compare with N")
    print("  python3-dbf's peak RSS holds the parsed N/10 messages, so it is not comparable")
    if baseline:
        pairs = sorted(run.seconds / base_run.seconds for run, base_run in zip(loadmsg_runs, baseline_runs))
        print("  baseline  %s" % baseline)
        print("            wall s %s; loadmsg / baseline, run by run: median %.3fx, min %.3fx, max %.3fx"
              % (" ".join("%.3f" % r.seconds for r in baseline_runs), pairs[len(pairs) // 2], pairs[0], pairs[-1]))
    print("  peak RSS is each command's own (os.wait4); the floor, true started the same way, is %d KiB" % floor.peak_kib)
    print()
    print("targets (reported, not asserted)")
    print("  within 10x of cp            loadmsg / cp = %.1fx  %s" % (copy_ratio, verdict(copy_ratio <= 10)))
    print("  10x faster than python3-dbf same work (parse and store, per message) %.1fx  %s"
          % (dbf_same_work_ratio, verdict(dbf_same_work_ratio >= 10)))
    print("                              storing only (its append loop against all of loadmsg) %.1fx  %s"
          % (dbf_store_ratio, verdict(dbf_store_ratio >= 10)))
    print("  peak memory under %d MiB     %.2f MiB (%d KiB)  %s"
          % (PEAK_MEMORY_TARGET_MIB, peak_mib, big_peak, verdict(peak_mib < PEAK_MEMORY_TARGET_MIB)))
    print("  flat as N grows             N/10 %d KiB, N %d KiB, %+d KiB for 10x the messages  %s"
          % (small_peak, big_peak, big_peak - small_peak, verdict(growth_mib < FLAT_MEMORY_SLACK_MIB)))
    print("                              (flat: less than %d MiB more at N than at N/10)" % FLAT_MEMORY_SLACK_MIB)
    print()
    print("output checked: exit code 0, MSG.DBF counts %d (and %d) records, its size, and the first and last"
          % (count, small_count))
    print("records with their memos, in every loadmsg run")


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--dbf-worker":
        dbf_worker(sys.argv[2], sys.argv[3])
    else:
        main()
