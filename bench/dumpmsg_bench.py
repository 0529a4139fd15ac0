#!/usr/bin/python3
"""Measures dumpmsg --list on a generated archive against cat of its MSG.DBF.

Usage: dumpmsg_bench.py --dumpmsg PATH [--records N]

Writes an archive of N records (1,000,000 unless told) into a fresh temporary directory, warms the
page cache with it, and times three rounds each of `cat MSG.DBF > /dev/null`, `dumpmsg --list >
/dev/null`, `dumpmsg --count` and `dumpmsg --list --from TEXT > /dev/null`, the fastest of each
round counting. It prints the times, the ratios to cat, and the peak resident set of dumpmsg --list
at N and at N/10 records. Nothing is asserted of the figures; the run fails only when dumpmsg's
output is wrong (its count, its number of lines, its first and last line) or a command fails.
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
from loadmsg_bench import ExportGenerator, become_subreaper, best, read_through, run_child  # noqa: E402

TIMED_RUNS = 3
TARGET_RATIO = 3  # --list within 3x of cat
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dumpmsg", required=True)
    parser.add_argument("--records", type=int, default=1000000)
    options = parser.parse_args()
    dumpmsg = os.path.abspath(options.dumpmsg)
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
        generate_seconds = time.perf_counter() - start
        table = os.path.join(big, "MSG.DBF")
        read_through(table)
        read_through(os.path.join(small, "MSG.DBF"))

        # A UTF-8 locale, as most users have; 80 columns without a terminal.
        def environment(directory):
            return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8", "SNAPMSG_DIR": directory}

        listed = os.path.join(base, "list.txt")
        check = run_child([dumpmsg, "--list"], base, environment(big), stdout_path=listed)
        with open(listed, "rb") as source:
            lines = source.read().split(b"\n")
        os.remove(listed)
        if check.exit_code != 0 or len(lines) != count + 1 or lines[-1] != b"":
            problems.append("--list gave exit code %d and %d lines" % (check.exit_code, len(lines) - 1))
        elif lines[0] != list_line(1, first, count) or lines[-2] != list_line(count, last, count):
            problems.append("--list lines differ: %r / %r" % (lines[0], lines[-2]))
        counted = subprocess.run([dumpmsg, "--count"], env=environment(big), capture_output=True).stdout
        if counted != b"%d\n" % count:
            problems.append("--count printed %r" % counted)

        rounds = {"cat": [], "list": [], "count": [], "filtered": [], "small list": []}
        for _ in range(TIMED_RUNS):
            rounds["cat"].append(run_child(["cat", table], base))
            rounds["list"].append(run_child([dumpmsg, "--list"], base, environment(big)))
            rounds["count"].append(run_child([dumpmsg, "--count"], base, environment(big)))
            rounds["filtered"].append(run_child([dumpmsg, "--list", "--from", "garc\u00eda"], base, environment(big)))
            rounds["small list"].append(run_child([dumpmsg, "--list"], base, environment(small)))
        for name, runs in rounds.items():
            if any(run.exit_code != 0 for run in runs):
                problems.append("%s exited with %s" % (name, [run.exit_code for run in runs]))
        fastest = {name: best(runs) for name, runs in rounds.items()}
    finally:
        shutil.rmtree(base, ignore_errors=True)

    table_mb = (HEADER_BYTES + RECORD_BYTES * count) / 1e6
    print("dumpmsg on %d records: MSG.DBF of %.1f MB (generated in %.1f s, read from the page cache)"
          % (count, table_mb, generate_seconds))
    print()
    print("  %-44s %8s %10s %9s" % ("command, fastest of %d" % TIMED_RUNS, "seconds", "vs cat", "peak KiB"))
    labels = (("cat", "cat MSG.DBF > /dev/null"), ("list", "dumpmsg --list > /dev/null"),
              ("count", "dumpmsg --count"), ("filtered", "dumpmsg --list --from garc\u00eda > /dev/null"))
    for name, label in labels:
        run = fastest[name]
        print("  %-44s %8.3f %9.2fx %9d" % (label, run.seconds, run.seconds / fastest["cat"].seconds, run.peak_kib))
    print("  %-44s %8.3f %10s %9d" % ("dumpmsg --list on %d records" % small_count, fastest["small list"].seconds, "",
                                      fastest["small list"].peak_kib))
    ratio = fastest["list"].seconds / fastest["cat"].seconds
    print()
    print("target (reported, not asserted): --list within %dx of cat: %.2fx, %s"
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
