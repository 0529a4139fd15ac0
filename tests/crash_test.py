#!/usr/bin/python3
"""Kills loadmsg and snapmsg at each write-side system call of a small run, fails each of their
syncs, and checks what is left.

Usage: crash_test.py LOADMSG SNAPMSG

`strace -e inject=CALL:signal=KILL:when=N` ends a program with SIGKILL at its Nth call of CALL, for
N = 1, 2, ... until a run ends by itself; each program runs so on a new archive and on one that
already holds records and memos. After every kill python3-dbf must read exactly the records that
the header counts, each with its own memo and the older ones unchanged; an import counts either none
of its messages or all of them. python3-dbfread, which reads records up to the 0x1A whatever the
count, must find the old records or all of them, each whole. The next run, without strace, must
succeed, and afterwards the header, python3-dbfread and python3-dbf agree on every record and memo.

`inject=CALL:error=EIO:when=N` fails the Nth fsync or fdatasync of each thread instead (strace
numbers the calls of each thread apart). The run must then end with its failure code, and count
none of its messages unless the failed sync was the very last one, the table's count's own (the
count may then be on disk already); python3-dbfread again finds the old records or all of them. A
large import, whose memos the writing starts syncing while it goes on, is killed and failed at its
syncs too.

Exit codes: 0 passed, 1 failed, 77 strace or a reader is missing (1 instead when CI=true).
"""

import collections
import concurrent.futures
import os
import re
import shutil
import signal
import sys
import tempfile

import archive_files as files

# Every call through which a run changes a file or the directory, and the openat and fcntl that
# make and lock them.
CALLS = ("write", "writev", "pwrite64", "pwritev", "fsync", "fdatasync", "ftruncate", "rename", "renameat",
         "renameat2", "link", "linkat", "close", "openat", "fcntl", "unlink", "unlinkat")
SYNC_CALLS = ("fsync", "fdatasync")
MOST_CALLS = 1000  # a run still killed at this many calls of one kind never ends by itself
# The exit codes of a failed sync: loadmsg's one for either file; snapmsg's while it makes MSG.DBT,
# while it makes MSG.DBF, and later.
IMPORT_FAILED = {3}
CAPTURE_FAILED_NEW, CAPTURE_FAILED = {4, 5, 6}, {6}

LONG_BODY = ["L\u00ednea %02d de un mensaje que ocupa varios bloques del fichero de memos." % number
             for number in range(1, 31)]
IMPORTED = [
    files.message("NOTICIAS.ES", "Reuni\u00f3n del s\u00e1bado", ["Nos vemos el s\u00e1bado.", "", "Juan"]),
    files.message("PROGRAMACION", "Punteros lejanos", LONG_BODY),
    files.message("HUMOR", "Sin texto", []),
    files.message("NOTICIAS.ES", "Re: Reuni\u00f3n del s\u00e1bado", ["\u00a1All\u00ed estar\u00e9!"]),
]
IMPORTED_NEXT = [files.message("HUMOR", "El m\u00f3dem y el gato", ["Mi gato cuelga el m\u00f3dem."])]
# Memos of 8 KiB, 18.75 MiB in all: the writing starts a sync of MSG.DBT after 8 and after 16 MiB.
# strace numbers the calls of each thread apart; both syncs run on the one thread of the memo file's,
# so "fdatasync #2" is always the second.
LARGE = [files.message("ARCHIVO", "Mensaje largo %d" % number,
                       ["%03d %s" % (line, "texto de relleno " * 4) for line in range(100)])
         for number in range(2400)]
CAPTURED = [files.message("SYSOPS", "Cambio de nodo", ["El nodo 2:341/14 pasa a", "2:341/15 el lunes."],
                          sender="Mar\u00eda L\u00f3pez")]
EARLIER = [files.message("VIEJO", "Mensaje anterior", ["Texto guardado antes.", "Segunda l\u00ednea."]),
           files.message("VIEJO", "Otro anterior", ["Otro texto ya guardado."])]


class Scenario:
    """One program on one kind of archive: how to start it, what it may add, and the run after a kill."""

    def __init__(self, name, command, added, next_command, next_added, template, failure_codes, calls=CALLS):
        self.name = name
        self.command = command  # (prefix, directory) -> CompletedProcess
        self.failure_codes = failure_codes  # those a failed sync may end it with
        self.calls = calls  # those it is killed at
        self.added = files.expected_rows(added)
        # The next run stores fewer records than the killed one may have left behind it.
        self.next_command = next_command
        self.next_added = files.expected_rows(next_added)
        self.template = template  # a directory to start from, or None for a new archive
        self.before = None


def prepare(work, loadmsg, snapmsg):
    """The inputs, the existing archive that half the runs start from, and the four scenarios."""
    def export_file(name, messages):
        return files.write_file(os.path.join(work, name), files.export_text(messages))

    export = export_file("export.txt", IMPORTED)
    next_export = export_file("next.txt", IMPORTED_NEXT)
    body = files.write_file(os.path.join(work, "body.txt"), files.body_file(CAPTURED[0]))
    screen = files.write_file(os.path.join(work, "screen.vcsa"), files.screen_snapshot(CAPTURED[0]))

    def import_run(prefix, directory, path=export):
        return files.run_loadmsg(loadmsg, [path], directory, prefix)

    def capture_run(prefix, directory):
        return files.run_snapmsg(snapmsg, body, screen, directory, prefix)

    existing = os.path.join(work, "existing")
    os.mkdir(existing)
    problems = []
    result = import_run((), existing, export_file("earlier.txt", EARLIER))
    if result.returncode != 0:
        problems.append(("the existing archive", "as loadmsg made it", "loadmsg exited %d" % result.returncode))
    earlier = files.expected_rows(EARLIER)
    problems += [("the existing archive", "as loadmsg made it", problem)
                 for problem in files.archive_problems(existing, None, earlier, {len(earlier)})]
    scenarios = []
    for template in (None, existing):
        kind = "existing" if template else "new"
        scenarios.append(Scenario("loadmsg, %s archive" % kind, import_run, IMPORTED,
                                  lambda directory: import_run((), directory, next_export), IMPORTED_NEXT, template,
                                  IMPORT_FAILED))
        scenarios.append(Scenario("snapmsg, %s archive" % kind, capture_run, CAPTURED,
                                  lambda directory: capture_run((), directory), CAPTURED, template,
                                  CAPTURE_FAILED if template else CAPTURE_FAILED_NEW))
    large_export = export_file("large.txt", LARGE)
    scenarios.append(Scenario("loadmsg, existing archive, large import",
                              lambda prefix, directory: import_run(prefix, directory, large_export), LARGE,
                              lambda directory: import_run((), directory, next_export), IMPORTED_NEXT, existing,
                              IMPORT_FAILED, SYNC_CALLS))
    for scenario in scenarios:
        if scenario.template:
            scenario.before = files.rows_from_bytes(existing)  # as written, whatever the readers make of it
    return scenarios, problems


def fresh_archive(scenario, directory):
    if scenario.template:
        shutil.copytree(scenario.template, directory)
    else:
        os.mkdir(directory)


def injecting(injection):
    """The strace command line before a program that makes it meet `injection` (strace's -e inject=)."""
    return ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "inject=" + injection, "--"]


def end_byte_reader_problems(scenario, directory):
    """What python3-dbfread finds after a stopped run, when that is neither the records that were
    there before nor those and all the run's: it reads records up to the 0x1A or the end of the file,
    whatever the header counts, so it would find a record torn or cut behind the counted ones."""
    table = files.read_bytes(os.path.join(directory, "MSG.DBF"))
    if not isinstance(table, bytes) or len(table) < files.HEADER_BYTES:
        return []  # no table, or none that any reader opens
    before = scenario.before or []
    try:
        rows = files.rows_from_dbfread(directory)
    except Exception as error:  # a record it cannot read
        return ["dbfread fails: %s: %s" % (type(error).__name__, str(error)[:200])]
    if rows in (before, before + scenario.added):
        return []
    found = files.difference(rows, before + scenario.added[:max(0, len(rows) - len(before))])
    return ["dbfread finds %d records, not %d or %d%s" % (len(rows), len(before), len(before) + len(scenario.added),
                                                          ": " + found if found else "")]


def next_run_problems(scenario, directory):
    """What is wrong after the next run, which must take the archive as a stopped run left it."""
    before = scenario.before or []
    left = files.read_bytes(os.path.join(directory, "MSG.DBF"))
    committed = isinstance(left, bytes) and len(left) >= files.HEADER_BYTES and files.counted(left) > len(before)
    kept = before + (scenario.added if committed else [])
    result = scenario.next_command(directory)
    if result.returncode != 0:
        return ["the next run exited %d: %s" % (result.returncode, output(result))]
    return ["after the next run, " + problem for problem in
            files.archive_problems(directory, kept, scenario.next_added, {len(scenario.next_added)},
                                   new_table=scenario.template is None)]


def kill_point(scenario, call, number, directory):
    """Runs the scenario killed at the given call, then the next run; returns (killed, problems)."""
    fresh_archive(scenario, directory)
    result = scenario.command(injecting("%s:signal=KILL:when=%d" % (call, number)), directory)
    if result.returncode != -signal.SIGKILL:
        # The run did not reach that call: it is a whole run, under strace.
        if result.returncode != 0:
            return False, ["the run exited %d: %s" % (result.returncode, output(result))]
        return False, files.archive_problems(directory, scenario.before, scenario.added, {len(scenario.added)})
    problems = ["after the kill, " + problem for problem in
                files.archive_problems(directory, scenario.before, scenario.added, {0, len(scenario.added)},
                                       readers=("the bytes", "dbf"), end="killed") +
                end_byte_reader_problems(scenario, directory)]
    return True, problems + next_run_problems(scenario, directory)


def syncs_of_a_run(scenario, directory):
    """How a whole run calls each of SYNC_CALLS, as strace numbers them, each thread's apart: for each
    call the most calls of it that one thread makes, and the number the run's last one has in its
    thread."""
    fresh_archive(scenario, directory)
    trace = directory + ".trace"
    result = scenario.command(["strace", "-f", "-qq", "-o", trace, "-e", "trace=" + ",".join(SYNC_CALLS), "--"],
                              directory)
    made, most, last = collections.Counter(), collections.Counter(), {}
    with open(trace) as lines:
        for match in map(re.compile(r"(?:(\d+) +)?(\w+)\(").match, lines):
            if match:
                thread, call = match.groups()
                made[call, thread] += 1
                most[call] = max(most[call], made[call, thread])
                last[call] = made[call, thread]
    os.remove(trace)
    shutil.rmtree(directory, ignore_errors=True)
    return result.returncode, most, last


def fail_point(scenario, call, number, last, directory):
    """Runs the scenario with the given sync failing, then the next run; gives the problems found.
    `last`: whether that sync is the last of a whole run."""
    fresh_archive(scenario, directory)
    result = scenario.command(injecting("%s:error=EIO:when=%d" % (call, number)), directory)
    if result.returncode not in scenario.failure_codes:
        return ["the run exited %d, not %s: %s" % (result.returncode,
                                                         " or ".join(map(str, sorted(scenario.failure_codes))),
                                                         output(result))]
    problems = ["after the failure, " + problem for problem in
                files.archive_problems(directory, scenario.before, scenario.added,
                                       {0, len(scenario.added)} if last else {0},
                                       readers=("the bytes", "dbf"), end="killed") +
                end_byte_reader_problems(scenario, directory)]
    return problems + next_run_problems(scenario, directory)


def fail_every_sync(scenario, work):
    """Fails each sync of a run in turn (the Nth of every thread at once); gives the failures made and
    the problems found."""
    name = re.sub(r"\W+", "-", scenario.name)
    exit_code, most, last = syncs_of_a_run(scenario, os.path.join(work, name + "-syncs"))
    if exit_code != 0:
        return 0, [(scenario.name, "run to its end under strace", "the run exited %d" % exit_code)]
    failures = []
    if scenario.calls == SYNC_CALLS and most["fdatasync"] == 0:
        failures.append((scenario.name, "run to its end under strace", "no sync was started while it wrote"))
    for call in SYNC_CALLS:
        for number in range(1, most[call] + 1):
            directory = os.path.join(work, "%s-%s-failed-%d" % (name, call, number))
            problems = fail_point(scenario, call, number, call == "fsync" and number == last.get(call), directory)
            failures += [(scenario.name, "%s #%d failed" % (call, number), problem) for problem in problems]
            shutil.rmtree(directory, ignore_errors=True)
    return sum(most.values()), failures


def output(result):
    """The last lines a program printed, for a failure message."""
    text = (result.stdout + result.stderr).decode("cp437").strip().splitlines()
    return " | ".join(text[-3:])


def kill_at_every_call(scenario, call, work):
    """Kills the scenario at call 1, 2, ... of `call`; gives the kills made and the failures."""
    failures = []
    for number in range(1, MOST_CALLS + 1):
        directory = os.path.join(work, "%s-%s-%d" % (re.sub(r"\W+", "-", scenario.name), call, number))
        killed, problems = kill_point(scenario, call, number, directory)
        point = "killed at %s #%d" % (call, number) if killed else "run to its end under strace"
        failures += [(scenario.name, point, problem) for problem in problems]
        shutil.rmtree(directory, ignore_errors=True)
        if not killed:
            return number - 1, failures
    return MOST_CALLS, failures + [(scenario.name, "killed at %s #%d" % (call, MOST_CALLS), "never ends by itself")]


def main(arguments):
    if len(arguments) != 3:
        print(__doc__)
        return 1
    loadmsg, snapmsg = (os.path.abspath(path) for path in arguments[1:3])
    missing = files.missing_strace() or files.missing_readers()
    if missing:
        files.skip_or_fail(missing)
    # ctest ends a test that runs too long with SIGTERM: the temporary files go then too.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit("interrupted"))
    with tempfile.TemporaryDirectory(prefix="archive-crash-") as work:
        scenarios, failures = prepare(work, loadmsg, snapmsg)
        kills = collections.defaultdict(dict)
        with concurrent.futures.ThreadPoolExecutor(max_workers=2 * (os.cpu_count() or 2)) as pool:
            jobs = {pool.submit(kill_at_every_call, scenario, call, work): (scenario, call)
                    for scenario in scenarios for call in scenario.calls}
            jobs.update({pool.submit(fail_every_sync, scenario, work): (scenario, "failed syncs")
                         for scenario in scenarios})
            for job in concurrent.futures.as_completed(jobs):
                scenario, call = jobs[job]
                count, found = job.result()
                kills[scenario.name][call] = count
                failures += found
    for scenario in scenarios:
        counts = kills[scenario.name]
        print("%s: %d kills (%s), %d failed syncs" %
              (scenario.name, sum(counts[call] for call in scenario.calls),
               ", ".join("%s %d" % (call, counts[call]) for call in scenario.calls if counts[call]),
               counts["failed syncs"]))
    return files.report(failures, "every kill and every failed sync left an archive that reads as counted, and "
                                  "the next run completed it")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
