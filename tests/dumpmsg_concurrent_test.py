#!/usr/bin/python3
"""dumpmsg while loadmsg imports into the same archive, on the real disk. A reader takes no lock: it
goes on while an import holds the table's lock, and an import goes on while a reader is stopped in
the middle of its work. It reads the record count once, when it starts, and only the records that
count took in, each whole and with its memo, never those an import has written behind them.

Usage: dumpmsg_concurrent_test.py DUMPMSG LOADMSG
"""

import errno
import fcntl
import os
import select
import struct
import subprocess
import sys
import tempfile
import time
import unittest

DUMPMSG = LOADMSG = None
WAIT_SECONDS = 120  # a bound for what must happen, never a measure of speed

HEADER_BYTES = 258
RECORD_BYTES = 209
TEXT_OFFSET = 199
BLOCK_BYTES = 512


def export(first, count):
    """Messages numbered from `first`: each subject and body line names its message, about 1 KB each."""
    text = bytearray()
    for number in range(first, first + count):
        area = b"AREA%02d" % (number % 7)
        separator = bytearray(b"\xc4" * 80)
        separator[78] = ord(" ")
        separator[78 - len(area):78] = area
        separator[77 - len(area)] = ord(" ")
        sender = (b" De   : Juan P\x82rez").ljust(44) + b"2:341/14"
        text += bytes(separator) + b"\r\n\r\n" + sender.ljust(64) + b"05 Ene 1994\r\n"
        text += b" Para : Todos\r\n Tema : Mensaje %06d\r\n\r\n" % number
        for line in range(14):
            text += b"L\xa1nea %02d del mensaje %06d, con el texto que la hace larga.\r\n" % (line, number)
    return bytes(text)


def environment(directory):
    values = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", "SNAPMSG_DIR": directory}
    values.update({name: os.environ[name] for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS") if name in os.environ})
    return values


def counted(directory):
    with open(os.path.join(directory, "MSG.DBF"), "rb") as table:
        return struct.unpack("<I", table.read(8)[4:8])[0]


def counted_messages(directory):
    """The records that the header counts, each without its TEXT, with its memo."""
    with open(os.path.join(directory, "MSG.DBF"), "rb") as source:
        table = source.read()
    with open(os.path.join(directory, "MSG.DBT"), "rb") as source:
        memo = source.read()
    messages = []
    for index in range(struct.unpack("<I", table[4:8])[0]):
        record = table[HEADER_BYTES + RECORD_BYTES * index:HEADER_BYTES + RECORD_BYTES * (index + 1)]
        start = int(record[TEXT_OFFSET:]) * BLOCK_BYTES
        messages.append((record[:TEXT_OFFSET], memo[start:memo.index(b"\x1a\x1a", start)]))
    return messages


def lock_is_held(directory):
    """Whether another program holds the lock of MSG.DBF, as a writer does while it runs."""
    with open(os.path.join(directory, "MSG.DBF"), "r+b") as table:
        try:
            fcntl.lockf(table, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError as error:
            if error.errno in (errno.EACCES, errno.EAGAIN):
                return True
            raise
        fcntl.lockf(table, fcntl.LOCK_UN)
        return False


def wait_for(condition, what):
    deadline = time.monotonic() + WAIT_SECONDS
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting until " + what)
        time.sleep(0.02)


class DuringImportsTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.dir = self.temp.name
        self.archive = os.path.join(self.dir, "archive")
        os.mkdir(self.archive)

    def tearDown(self):
        self.temp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def load(self, data, directory):
        with open(self.path("export.txt"), "wb") as out:
            out.write(data)
        result = subprocess.run([LOADMSG, self.path("export.txt")], env=environment(directory), capture_output=True,
                                timeout=WAIT_SECONDS)
        self.assertEqual(0, result.returncode, result.stdout[-300:])

    def dump(self, *arguments):
        result = subprocess.run([DUMPMSG, *arguments], env=environment(self.archive), capture_output=True,
                                stdin=subprocess.DEVNULL, timeout=WAIT_SECONDS)
        self.assertEqual(0, result.returncode, result.stderr)
        return result.stdout

    def test_reads_the_counted_records_while_an_import_holds_the_lock(self):
        self.load(export(0, 200), self.archive)
        before = counted_messages(self.archive)
        self.assertEqual(200, len(before))
        committed_size = os.path.getsize(os.path.join(self.archive, "MSG.DBF"))

        # An import whose export comes through a pipe that stays open: once it has written records
        # behind the counted ones it waits for more, holding the lock.
        fifo = self.path("import.fifo")
        os.mkfifo(fifo)
        importer = subprocess.Popen([LOADMSG, fifo], env=environment(self.archive), stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        try:
            with open(fifo, "wb") as feed:
                feed.write(export(200, 3000))
                feed.flush()
                wait_for(lambda: os.path.getsize(os.path.join(self.archive, "MSG.DBF")) > committed_size + RECORD_BYTES,
                         "the import has written records behind the counted ones")
                self.assertTrue(lock_is_held(self.archive))

                self.assertEqual(b"200\n", self.dump("--count"))
                listed = self.dump("--list").splitlines()
                self.assertEqual(200, len(listed))
                self.assertTrue(listed[-1].endswith(b"Mensaje 000199"), listed[-1])
                self.dump("-o", self.path("written.txt"))
                # All that while the import went on, and held its lock.
                self.assertIsNone(importer.poll())
                self.assertTrue(lock_is_held(self.archive))
            self.assertEqual(0, importer.wait(timeout=WAIT_SECONDS))
        finally:
            if importer.poll() is None:
                importer.kill()
                importer.wait()

        # The export holds the counted messages, each whole: imported into an empty archive, it gives
        # them back as they were.
        copy = self.path("copy")
        os.mkdir(copy)
        with open(self.path("written.txt"), "rb") as source:
            self.load(source.read(), copy)
        self.assertEqual(before, counted_messages(copy))
        self.assertEqual(b"3200\n", self.dump("--count"))

    def test_a_reader_stopped_midway_makes_no_import_wait(self):
        self.load(export(0, 2000), self.archive)
        # Its output goes into a pipe that nobody reads: it stops once the pipe is full.
        reader = subprocess.Popen([DUMPMSG], env=environment(self.archive), stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        try:
            ready, _, _ = select.select([reader.stdout], [], [], WAIT_SECONDS)
            self.assertTrue(ready, "the reader printed nothing")
            self.load(export(2000, 500), self.archive)
            self.assertEqual(2500, counted(self.archive))
            self.assertIsNone(reader.poll())  # it was stopped all the while
            shown = reader.stdout.read()
            self.assertEqual(0, reader.wait(timeout=WAIT_SECONDS))
        finally:
            if reader.poll() is None:
                reader.kill()
                reader.wait()
            reader.stdout.close()
        # The count it read when it started: none of the messages stored meanwhile.
        lines = shown.split(b"\n")
        self.assertEqual(2000, sum(1 for line in lines if line.startswith(b" De   : ")))
        self.assertEqual(b" Tema : Mensaje 001999", [line for line in lines if line.startswith(b" Tema : ")][-1])
        self.assertEqual(b"2500\n", self.dump("--count"))


def main(arguments):
    global DUMPMSG, LOADMSG
    if len(arguments) != 3:
        print(__doc__)
        return 1
    DUMPMSG, LOADMSG = (os.path.abspath(argument) for argument in arguments[1:])
    program = unittest.main(argv=[arguments[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
