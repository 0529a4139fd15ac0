#!/usr/bin/python3
"""Measures dumpmsg --list on a generated archive against cat of its MSG.DBF.

Usage: dumpmsg_bench.py --dumpmsg PATH [--records N] [--baseline-dumpmsg PATH]
                        [--callgrind-records C] [--keep-callgrind DIR]

Writes an archive of N records (1,000,000 unless told) into a fresh temporary directory. First it
counts with callgrind the instructions `dumpmsg --list > /dev/null` executes on an archive of C
records (100,000 unless told) and on one of a single record: per record, whole process, and per
record after the first. Then it warms the page cache with the big archive and
times three rounds each of `cat MSG.DBF > /dev/null`, `dumpmsg --list > /dev/null`, `dumpmsg
--count` and `dumpmsg --list --from TEXT > /dev/null`, the fastest of each round counting. It prints
the counts, the times, the ratios to cat, and the peak resident set of dumpmsg --list at N and at
N/10 records. With --baseline-dumpmsg, another build of dumpmsg is counted and its --list timed
beside the measured one, with the ratios of the two. Nothing is asserted of the figures; the run
fails only when dumpmsg's output is wrong (its count, its number of lines, its first and last line)
or a command fails.
"""

import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The same way of starting, timing and measuring a command as loadmsg's benchmark.
from loadmsg_bench import (ExportGenerator, become_subreaper, best, count_instructions, print_counts,  # noqa: E402
                           ratios, read_through, run_child, valgrind_program)

TIMED_RUNS = 3
TARGET_RATIO = 3  # --list within 3x of cat
TARGET_INSTRUCTIONS = 350  # --list at most this many instructions a record, whole process
CALLGRIND_RECORDS = 100000  # the archive whose --list callgrind counts: a second or so under callgrind
MEMOS = 64  # distinct bodies the records point to: --list reads none of them

# MSG.DBF: the header of the message table, then records of 209 bytes; MSG.DBT: 512-byte blocks.
FIELDS = (("AREA", b"C", 30), ("FROM", b"C", 35), ("FROMAD", b"C", 15), ("DATE", b"D", 8), ("TO", b"C", 35),
          ("SUBJECT", b"C", 75), ("TEXT", b"M", 10))
HEADER_BYTES = 258
RECORD_BYTES = 209
BLOCK_BYTES = 512


def table_header(count):
    header = bytearray(b"\x83\x7c\x03\x05" + struct.pack("<IHH", count, HEADER_BYTES, RECORD_BYTES) + bytes(20))
    header[29] = 0x01  # code page 437
    for name, kind, width in FIELDS:
        header += name.encode().ljust(11, b"\0") + kind + bytes(4) + bytes([width]) + bytes(15)
    return bytes(header + b"\r\0")


def write_archive(directory, count):
    """count records with the loadmsg benchmark's areas, names and subjects, and MEMOS memos that
    they point to in turn. Returns the first and the last record."""
    generator = ExportGenerator(seed=2024)
    rng = random.Random(7)
    memo = bytearray(BLOCK_BYTES)
    blocks = []
    for index in range(MEMOS):
        blocks.append(len(memo) // BLOCK_BYTES)
        body = b"".join(line + b"\r\n" for line in rng.sample(generator.lines, 15)) + b"\x1a\x1a"
        memo += body + bytes(-len(body) % BLOCK_BYTES)
    memo[0:4] = struct.pack("<I", len(memo) // BLOCK_BYTES)
    with open(os.path.join(directory, "MSG.DBT"), "wb") as out:
        out.write(memo)
    records = []
    with open(os.path.join(directory, "MSG.DBF"), "wb", buffering=1 << 20) as out:
        out.write(table_header(count))
        for number in range(count):
            date = b"%04d%02d%02d" % (rng.randint(1985, 2024), rng.randint(1, 12), rng.randint(1, 28))
            record = (b" " + rng.choice(generator.areas).ljust(30) + rng.choice(generator.names).ljust(35) +
                      (b"2:%d/%d" % (rng.randint(340, 349), rng.randint(1, 400))).ljust(15) + date +
                      rng.choice(generator.names).ljust(35) + rng.choice(generator.subjects).ljust(75) +
                      str(blocks[number % MEMOS]).encode().rjust(10))
            assert len(record) == RECORD_BYTES
            out.write(record)
            if number in (0, count - 1):
                records.append(record)
        out.write(b"\x1a")
    return records


def list_line(number, record, count):
    """The line --list prints for a record in 80 columns, in UTF-8: the number, the date, and the
    area, the sender and the subject cut to a quarter, three tenths and the rest of what is left."""
    digits = len(str(count))
    texts = 80 - digits - 14
    area, sender = max(6, min(30, texts * 25 // 100)), max(6, min(35, texts * 30 // 100))
    subject = max(6, min(75, texts - area - sender))
    date = record[81:89]
    line = b"%*d %s-%s-%s %s %s %s" % (digits, number, date[:4], date[4:6], date[6:], record[1:31].rstrip()[:area]
                                       .ljust(area), record[31:66].rstrip()[:sender].ljust(sender),
                                       record[124:199].rstrip()[:subject])
    return line.rstrip().decode("cp437").encode("utf-8")


def check_list(dumpmsg, base, env, count, first, last):
    """Problems with the --list output of dumpmsg on the archive of first and last; empty when right."""
    listed = os.path.join(base, "list.txt")
    check = run_child([dumpmsg, "--list"], base, env, stdout_path=listed)
    with open(listed, "rb") as source:
        lines = source.read().split(b"\n")
    os.remove(listed)
    if check.exit_code != 0 or len(lines) != count + 1 or lines[-1] != b"":
        return ["%s --list gave exit code %d and %d lines" % (dumpmsg, check.exit_code, len(lines) - 1)]
    if lines[0] != list_line(1, first, count) or lines[-2] != list_line(count, last, count):
        return ["%s --list lines differ: %r / %r" % (dumpmsg, lines[0], lines[-2])]
    return []


def count_list(valgrind, dumpmsg, base, env, name, keep_dir, problems):
    """dumpmsg --list under callgrind, its output to /dev/null; a problem when it did not end with 0."""
    counted = count_instructions(valgrind, [dumpmsg, "--list"], base, env, name, keep_dir)
    if counted.instructions is not None and counted.exit_code != 0:
        problems.append("%s --list under callgrind exited with %d" % (dumpmsg, counted.exit_code))
    return counted


def report_instructions(options, counts):
    """The callgrind counts, as the report's first figures. Returns the instructions per record of
    --list, or None, and the reason there is none."""
    title = "instructions of dumpmsg --list, whole process (callgrind; LC_ALL=C.UTF-8, output to /dev/null)"
    if not options.callgrind_records:
        print("  %s\n    not counted (--callgrind-records 0)" % title)
        return None, "not counted (--callgrind-records 0)"
    if not counts["valgrind"]:
        print("  %s\n    not counted: valgrind is missing (apt-get install valgrind); the wall times follow" % title)
        return None, "not counted: valgrind is missing"
    programs = [("dumpmsg", counts["list"], counts["single"])]
    if options.baseline_dumpmsg:
        programs.append(("baseline", counts["baseline"], counts["baseline single"]))
    return print_counts(title, "record", options.callgrind_records, programs), "no count: callgrind failed"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dumpmsg", required=True, help="the dumpmsg program to measure")
    parser.add_argument("--records", type=int, default=1000000, help="records of the archive (default 1000000)")
    parser.add_argument("--baseline-dumpmsg", help="another dumpmsg to count and time beside it, for ratios")
    parser.add_argument("--callgrind-records", type=int, default=CALLGRIND_RECORDS,
                        help="records of the archive whose --list callgrind counts (default %d; 0: no count)"
                        % CALLGRIND_RECORDS)
    parser.add_argument("--keep-callgrind", metavar="DIR",
                        help="keep the callgrind output files in DIR, for callgrind_annotate")
    options = parser.parse_args()
    if options.records < 10 or options.callgrind_records < 0:
        parser.error("--records must be at least 10 and --callgrind-records at least 0")
    if options.keep_callgrind and not os.path.isdir(options.keep_callgrind):
        parser.error("%s is not a directory" % options.keep_callgrind)
    dumpmsg = os.path.abspath(options.dumpmsg)
    baseline = os.path.abspath(options.baseline_dumpmsg) if options.baseline_dumpmsg else None
    for program in [dumpmsg] + ([baseline] if baseline else []):
        if not os.access(program, os.X_OK):
            parser.error("%s is not an executable program" % program)
    keep = os.path.abspath(options.keep_callgrind) if options.keep_callgrind else None
    count, small_count = options.records, options.records // 10
    become_subreaper()
    base = tempfile.mkdtemp(prefix="dmb")
    problems = []
    try:
        big, small = os.path.join(base, "big"), os.path.join(base, "small")
        os.mkdir(big)
        os.mkdir(small)
        start = time.perf_counter()
        first, last = write_archive(big, count)
        write_archive(small, small_count)
        # The archive that callgrind lists: the same records as the small or the big one when it has as
        # many, since the records come from a fixed seed; and one of a single record.
        counted, single = os.path.join(base, "counted"), os.path.join(base, "single")
        if options.callgrind_records:
            archives = {small_count: small, count: big}
            if options.callgrind_records in archives:
                counted = archives[options.callgrind_records]
            else:
                os.mkdir(counted)
                write_archive(counted, options.callgrind_records)
            os.mkdir(single)
            write_archive(single, 1)
        generate_seconds = time.perf_counter() - start
        table = os.path.join(big, "MSG.DBF")

        # A UTF-8 locale, as most users have; 80 columns without a terminal.
        def environment(directory):
            return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8", "SNAPMSG_DIR": directory}

        # Instructions first: callgrind runs each program once, on its own, before anything is timed.
        counts = {"valgrind": valgrind_program() if options.callgrind_records else None}
        if counts["valgrind"]:
            counts["list"] = count_list(counts["valgrind"], dumpmsg, base, environment(counted), "dumpmsg", keep,
                                        problems)
            if baseline:
                counts["baseline"] = count_list(counts["valgrind"], baseline, base, environment(counted), "baseline",
                                                keep, problems)
            counts["single"] = count_list(counts["valgrind"], dumpmsg, base, environment(single), "single", keep,
                                          problems)
            if baseline:
                counts["baseline single"] = count_list(counts["valgrind"], baseline, base, environment(single),
                                                       "baseline-single", keep, problems)

        read_through(table)
        read_through(os.path.join(small, "MSG.DBF"))
        for program in [dumpmsg] + ([baseline] if baseline else []):
            problems += check_list(program, base, environment(big), count, first, last)
        counted_lines = subprocess.run([dumpmsg, "--count"], env=environment(big), capture_output=True).stdout
        if counted_lines != b"%d\n" % count:
            problems.append("--count printed %r" % counted_lines)

        rounds = {"cat": [], "list": [], "baseline list": [], "count": [], "filtered": [], "small list": []}
        for _ in range(TIMED_RUNS):
            rounds["cat"].append(run_child(["cat", table], base))
            rounds["list"].append(run_child([dumpmsg, "--list"], base, environment(big)))
            if baseline:
                rounds["baseline list"].append(run_child([baseline, "--list"], base, environment(big)))
            rounds["count"].append(run_child([dumpmsg, "--count"], base, environment(big)))
            rounds["filtered"].append(run_child([dumpmsg, "--list", "--from", "garc\u00eda"], base, environment(big)))
            rounds["small list"].append(run_child([dumpmsg, "--list"], base, environment(small)))
        for name, runs in rounds.items():
            if any(run.exit_code != 0 for run in runs):
                problems.append("%s exited with %s" % (name, [run.exit_code for run in runs]))
        fastest = {name: best(runs) for name, runs in rounds.items() if runs}
    finally:
        shutil.rmtree(base, ignore_errors=True)

    table_mb = (HEADER_BYTES + RECORD_BYTES * count) / 1e6
    print("dumpmsg on %d records: MSG.DBF of %.1f MB (generated in %.1f s, read from the page cache)"
          % (count, table_mb, generate_seconds))
    print("  program   %s" % dumpmsg)
    if baseline:
        print("  baseline  %s" % baseline)
    print()
    per_record, why_none = report_instructions(options, counts)
    print()
    print("  %-44s %8s %10s %9s" % ("command, fastest of %d" % TIMED_RUNS, "seconds", "vs cat", "peak KiB"))
    labels = [("cat", "cat MSG.DBF > /dev/null"), ("list", "dumpmsg --list > /dev/null")]
    if baseline:
        labels.append(("baseline list", "baseline dumpmsg --list > /dev/null"))
    labels += [("count", "dumpmsg --count"), ("filtered", "dumpmsg --list --from garc\u00eda > /dev/null")]
    for name, label in labels:
        run = fastest[name]
        print("  %-44s %8.3f %9.2fx %9d" % (label, run.seconds, run.seconds / fastest["cat"].seconds, run.peak_kib))
    print("  %-44s %8.3f %10s %9d" % ("dumpmsg --list on %d records" % small_count, fastest["small list"].seconds, "",
                                      fastest["small list"].peak_kib))
    if baseline:
        median, low, high = ratios(rounds["list"], rounds["baseline list"])
        print("  dumpmsg --list / baseline --list: fastest runs %.3fx; round by round median %.3fx, min %.3fx, "
              "max %.3fx" % (fastest["list"].seconds / fastest["baseline list"].seconds, median, low, high))
    ratio = fastest["list"].seconds / fastest["cat"].seconds
    print()
    print("targets (reported, not asserted)")
    if per_record is None:
        print("  --list at most %d instructions a record: %s" % (TARGET_INSTRUCTIONS, why_none))
    else:
        print("  --list at most %d instructions a record: %s, whole process, at %d records, %s"
              % (TARGET_INSTRUCTIONS, "{:,.0f}".format(per_record), options.callgrind_records,
                 "met" if per_record <= TARGET_INSTRUCTIONS else "NOT met"))
    print("  --list within %dx of cat: %.2fx, %s"
          % (TARGET_RATIO, ratio, "met" if ratio <= TARGET_RATIO else "NOT met"))
    print("memory: %d KiB at %d records, %d KiB at %d" % (fastest["list"].peak_kib, count,
                                                         fastest["small list"].peak_kib, small_count))
    if problems:
        print()
        print("FAIL: " + "; ".join(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
