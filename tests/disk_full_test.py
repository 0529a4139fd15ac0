#!/usr/bin/python3
"""loadmsg and snapmsg running out of room at many points of a run.

Usage: disk_full_test.py LOADMSG SNAPMSG

A file size limit (RLIMIT_FSIZE, with SIGXFSZ ignored so that a write past it fails with EFBIG)
stops the writes to MSG.DBF and MSG.DBT at sizes across a run: while the table is made, within a
batch and at its end. After each failing run the header, python3-dbfread and python3-dbf agree on
the records that are left, none of them cut, each with its own memo, and loadmsg printed a line
for exactly the messages that were stored; the next run without the limit succeeds and completes
the archive. As root, where a tmpfs can be mounted, a few imports also fill a small file system.

Exit codes: 0 passed, 1 failed, 77 a reader is missing (1 instead when CI=true).
"""

import gc
import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile

import archive_files as files

# The long body takes 166 memo blocks, so that many limits fall inside one memo.
IMPORTED = [files.message("NOTICIAS.ES", "Mensaje %d" % number,
                          ["L\u00ednea %d del mensaje %d, con texto de relleno." % (line, number)
                           for line in range(1 + number % 7 * 3)])
            for number in range(1, 41)]
IMPORTED.insert(20, files.message("GRANDE", "Mensaje largo",
                                  ["%04d %s" % (line, "x" * 70) for line in range(1100)]))
SMALL = [files.message("CORTOS", "Corto %d" % number, ["Texto %d." % number]) for number in range(1, 31)]
CAPTURED = [files.message("SYSOPS", "Cambio de nodo", ["El nodo cambia el lunes.", "Mar\u00eda"])]
EARLIER = [files.message("VIEJO", "Mensaje anterior", ["Texto guardado antes."]),
           files.message("VIEJO", "Otro anterior", ["Otro texto ya guardado."])]
WIDE_RECORDS = 120  # records without memos: a table larger than its memo file


def wide_archive(directory):
    """A table of records without memos beside a memo file of its header only, built from the layout."""
    os.mkdir(directory)
    header = files.table_header(count=WIDE_RECORDS)
    record = bytearray(b" " * files.RECORD_BYTES)
    record[1:6] = b"ANCHO"
    record[81:89] = b"19940105"
    records = b"".join(bytes(record[:31]) + ("Registro %d" % number).encode().ljust(35) + bytes(record[66:])
                       for number in range(WIDE_RECORDS))
    files.write_file(os.path.join(directory, "MSG.DBF"), header + records + files.END_OF_FILE)
    files.write_file(os.path.join(directory, "MSG.DBT"), struct.pack("<I", 1) + b"\0" * 508)


class Scenario:
    def __init__(self, name, program, messages, template, limits):
        self.name = name
        self.program = program
        self.messages = messages
        self.added = files.expected_rows(messages)
        self.template = template
        self.limits = limits
        self.before = files.rows_from_bytes(template) if template else None


def size_limit(limit):
    def set_limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return set_limit


class Runner:
    def __init__(self, work, loadmsg, snapmsg):
        self.work = work
        self.loadmsg = loadmsg
        self.snapmsg = snapmsg
        self.exports = {}
        self.body = files.write_file(os.path.join(work, "body.txt"), files.body_file(CAPTURED[0]))
        self.screen = files.write_file(os.path.join(work, "screen.vcsa"), files.screen_snapshot(CAPTURED[0]))

    def run(self, scenario, directory, **options):
        if scenario.program == "snapmsg":
            return files.run_snapmsg(self.snapmsg, self.body, self.screen, directory, **options)
        name = "%s.txt" % scenario.messages[0].area
        if name not in self.exports:
            self.exports[name] = files.write_file(os.path.join(self.work, name), files.export_text(scenario.messages))
        return files.run_loadmsg(self.loadmsg, [self.exports[name]], directory, **options)

    def failing_run(self, scenario, directory, result):
        """Judges a run that may have run out of room, then runs the next one with room; gives the
        problems found."""
        everything = {len(scenario.added)}
        if result.returncode == 0:
            return files.archive_problems(directory, scenario.before, scenario.added, everything)
        allowed = (3,) if scenario.program == "loadmsg" else (4, 5, 6)
        if result.returncode not in allowed:
            return ["exited %d, not %s: %s" % (result.returncode, " or ".join(map(str, allowed)), last_line(result))]
        problems = files.archive_problems(directory, scenario.before, scenario.added,
                                          set(range(len(scenario.added) + 1)), end="closed")
        left = files.read_bytes(os.path.join(directory, "MSG.DBF"))
        has_count = isinstance(left, bytes) and len(left) >= files.HEADER_BYTES
        stored = (files.counted(left) if has_count else 0) - len(scenario.before or [])
        if scenario.program == "loadmsg":
            problems += printed_problems(result.stdout, directory, scenario.messages, stored)
        kept = (scenario.before or []) + scenario.added[:stored]
        result = self.run(scenario, directory)
        if result.returncode != 0:
            return problems + ["the next run exited %d: %s" % (result.returncode, last_line(result))]
        return problems + ["after the next run, " + problem for problem in
                           files.archive_problems(directory, kept, scenario.added, everything,
                                                  new_table=scenario.template is None)]


def printed_problems(stdout, directory, messages, stored):
    """loadmsg's lines after a failed write: one per stored message, and the file that failed."""
    problems = []
    printed = len(files.progress_lines(stdout, messages))
    if printed != stored:
        problems.append("printed %d messages as stored, %d are" % (printed, stored))
    failed = [b"Error %s el fichero %s" % (verb, os.path.join(directory, name).encode())
              for verb in (b"grabando", b"abriendo") for name in ("MSG.DBF", "MSG.DBT")]
    if not any(line in failed for line in stdout.split(b"\n")):
        problems.append("no line \"Error grabando el fichero\" naming MSG.DBF or MSG.DBT")
    return problems


def last_line(result):
    lines = (result.stdout + result.stderr).decode("cp437").strip().splitlines()
    return lines[-1] if lines else "nothing printed"


def fresh_archive(scenario, directory):
    if scenario.template:
        shutil.copytree(scenario.template, directory)
    else:
        os.mkdir(directory)


def file_size_cases(runner, scenarios):
    failures = []
    for scenario in scenarios:
        for limit in scenario.limits:
            directory = os.path.join(runner.work, "%s-%d" % (re.sub(r"\W+", "-", scenario.name), limit))
            fresh_archive(scenario, directory)
            result = runner.run(scenario, directory, preexec_fn=size_limit(limit))
            problems = runner.failing_run(scenario, directory, result)
            failures += [(scenario.name, "files limited to %d bytes" % limit, problem) for problem in problems]
            shutil.rmtree(directory)
        print("%s: %d limits from %d to %d bytes" % (scenario.name, len(scenario.limits), scenario.limits[0],
                                                       scenario.limits[-1]))
    return failures


def mount_tmpfs(path, size):
    """Mounts a tmpfs of `size` bytes at path; gives why not when it cannot."""
    if os.geteuid() != 0:
        return "not root"
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d,mode=0755" % size, "tmpfs", path],
                            capture_output=True)
    return None if result.returncode == 0 else result.stderr.decode(errors="replace").strip() or "mount failed"


def tmpfs_cases(runner, scenarios):
    """Imports and captures on a small tmpfs that a filler file leaves a few pages free on."""
    mount_point = os.path.join(runner.work, "tmpfs")
    os.mkdir(mount_point)
    why_not = mount_tmpfs(mount_point, 1 << 20)
    if why_not:
        print("tmpfs: skipped (%s)" % why_not)
        return []
    failures = []
    try:
        for scenario, free_pages in scenarios:
            for pages in free_pages:
                directory = os.path.join(mount_point, "archive")
                fresh_archive(scenario, directory)
                state = os.statvfs(mount_point)
                filler = os.path.join(mount_point, "filler")
                with open(filler, "wb") as out:
                    out.write(b"\0" * (state.f_bavail * state.f_frsize - pages * 4096))
                result = runner.run(scenario, directory)
                os.remove(filler)  # room for the next run
                problems = runner.failing_run(scenario, directory, result)
                failures += [(scenario.name + " on a tmpfs", "%d pages free" % pages, problem) for problem in problems]
                shutil.rmtree(directory)
            print("%s on a tmpfs: %d runs with %s pages free" % (scenario.name, len(free_pages),
                                                                   ", ".join(map(str, free_pages))))
    finally:
        gc.collect()  # python3-dbf leaves files open in tables it failed to read until they are collected
        if subprocess.run(["umount", mount_point], capture_output=True).returncode != 0:
            subprocess.run(["umount", "-l", mount_point], capture_output=True)
    return failures


def main(arguments):
    if len(arguments) != 3:
        print(__doc__)
        return 1
    missing = files.missing_readers()
    if missing:
        files.skip_or_fail(missing)
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit("interrupted"))
    loadmsg, snapmsg = (os.path.abspath(path) for path in arguments[1:3])
    with tempfile.TemporaryDirectory(prefix="archive-full-") as work:
        runner = Runner(work, loadmsg, snapmsg)
        existing = os.path.join(work, "existing")
        os.mkdir(existing)
        earlier = files.write_file(os.path.join(work, "earlier.txt"), files.export_text(EARLIER))
        if files.run_loadmsg(loadmsg, [earlier], existing).returncode != 0:
            print("FAIL: loadmsg cannot make the existing archive")
            return 1
        wide = os.path.join(work, "wide")
        wide_archive(wide)
        memo_size = os.path.getsize(os.path.join(existing, "MSG.DBT"))
        wide_size = os.path.getsize(os.path.join(wide, "MSG.DBF"))
        creation = [0, 1, 31, 32, 100, 257, 258, 259, 300, 467, 468, 511, 512, 513, 600, 1023, 1024, 1025, 1500]
        scenarios = [
            Scenario("loadmsg, new archive", "loadmsg", IMPORTED, None,
                     creation + list(range(2048, 170 * 1024, 4 * 1024))),
            Scenario("loadmsg, existing archive", "loadmsg", IMPORTED, existing,
                     list(range(memo_size - 100, 170 * 1024, 6 * 1024))),
            Scenario("loadmsg, table larger than its memo file", "loadmsg", SMALL, wide,
                     list(range(wide_size - 420, wide_size + 209 * len(SMALL) + 200, 199))),
            Scenario("snapmsg, new archive", "snapmsg", CAPTURED, None, creation),
            Scenario("snapmsg, existing archive", "snapmsg", CAPTURED, existing,
                     list(range(memo_size - 100, memo_size + 700, 50))),
            Scenario("snapmsg, table larger than its memo file", "snapmsg", CAPTURED, wide,
                     list(range(wide_size - 250, wide_size + 260, 30))),
        ]
        failures = file_size_cases(runner, scenarios)
        failures += tmpfs_cases(runner, [(scenarios[0], (1, 2, 3, 5, 10, 20, 35)), (scenarios[3], (0, 1, 2))])
    return files.report(failures, "every run that ran out of room left an archive that reads alike, "
                                  "and the next run completed it")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
