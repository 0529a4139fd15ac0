#!/usr/bin/python3
"""loadmsg and snapmsg on a table and memo file that do not belong together, or are damaged.

Usage: damaged_pairs_test.py LOADMSG SNAPMSG

Each case damages an archive that holds two messages, then runs each program on its own copy. A
refused pair makes loadmsg print the refused file's path and exit 3 before it stores anything, and
snapmsg exit 4 (MSG.DBT) or 5 (MSG.DBF); every file is then byte for byte as it was. The remains of
an interrupted creation become a new table; a symbolic link MSG.DBF keeps its memos beside its
target. As root the programs run as nobody, so that an unwritable file is one.

Exit codes: 0 passed, 1 failed, 77 a reader is missing (1 instead when CI=true).
"""

import os
import shutil
import signal
import struct
import sys
import tempfile
import unittest

import archive_files as files

LOADMSG = SNAPMSG = None
EARLIER = [files.message("VIEJO", "Mensaje anterior", ["Texto guardado antes.", "Con una \u00f1."]),
           files.message("VIEJO", "Otro anterior", ["L\u00ednea %d de un texto largo, de varios bloques." % number
                                                    for number in range(1, 25)])]
IMPORTED = [files.message("NOTICIAS.ES", "Reuni\u00f3n", ["Nos vemos el s\u00e1bado."]),
            files.message("HUMOR", "El gato", ["Mi gato cuelga el m\u00f3dem.", "", "Juan"])]
CAPTURED = [files.message("SYSOPS", "Cambio de nodo", ["El nodo cambia el lunes."], sender="Mar\u00eda L\u00f3pez")]
RUNS = {"loadmsg": IMPORTED, "snapmsg": CAPTURED}
# snapmsg's exit code for a refused file
SNAPMSG_CODES = {"MSG.DBT": 4, "MSG.DBF": 5}


# ---- the damage, each done to a copy of the two-message archive in `archive`

def replace(path, data):
    if os.path.isdir(path):
        os.rmdir(path)
    elif os.path.exists(path):
        os.remove(path)
    if data is not None:
        files.write_file(path, data)


def set_next_free(archive, block):
    path = os.path.join(archive, "MSG.DBT")
    with open(path, "r+b") as memo:
        memo.write(struct.pack("<I", block))


def last_memo_block(archive):
    table = files.read_bytes(os.path.join(archive, "MSG.DBF"))
    return files.memo_block(table[-1 - files.RECORD_BYTES:-1])


def move_behind_link(archive, with_memo=True, memo_beside_link=None):
    """MSG.DBF becomes a relative link to ../other/MSG.DBF; its memo file goes along or not at all."""
    other = os.path.join(os.path.dirname(archive), "other")
    os.mkdir(other)
    os.rename(os.path.join(archive, "MSG.DBF"), os.path.join(other, "MSG.DBF"))
    if with_memo:
        os.rename(os.path.join(archive, "MSG.DBT"), os.path.join(other, "MSG.DBT"))
    else:
        os.remove(os.path.join(archive, "MSG.DBT"))
    if memo_beside_link is not None:
        files.write_file(os.path.join(archive, "MSG.DBT"), memo_beside_link)
    os.symlink(os.path.join("..", "other", "MSG.DBF"), os.path.join(archive, "MSG.DBF"))
    return other


def leave_memo_past_next_free(archive):
    """What a run killed after writing a memo but before the memo file's header leaves."""
    path = os.path.join(archive, "MSG.DBT")
    size = os.path.getsize(path)
    with open(path, "ab") as memo:
        memo.write(b"\0" * (-size % files.BLOCK_BYTES) + b"Memo de una carga interrumpida\r\n" + files.MEMO_END)


def leave_records_past_count(archive):
    """What a run killed after writing records but before the count leaves: records in place of the
    0x1A, more than the next run appends."""
    path = os.path.join(archive, "MSG.DBF")
    table = files.read_bytes(path)
    records = table[files.HEADER_BYTES:-1]
    files.write_file(path, table[:-1] + records + records[:files.RECORD_BYTES])


def point_where_the_next_memo_goes(next_free=None):
    """A pair as a fuzzer mutated one: behind the counted records, a record whose memo block is the one
    the next memo would take (the first behind MSG.DBT's end), then one without a memo, and MSG.DBT's
    next free block `next_free` (None: that same block). Taken, the next memo stored would become that
    record's body too."""
    def damage(archive):
        path = os.path.join(archive, "MSG.DBF")
        table = files.read_bytes(path)
        count = files.counted(table)
        first = table[files.HEADER_BYTES:files.HEADER_BYTES + files.RECORD_BYTES]
        block = -(-os.path.getsize(os.path.join(archive, "MSG.DBT")) // files.BLOCK_BYTES)
        pointing = first[:files.TEXT_OFFSET] + str(block).rjust(files.TEXT_WIDTH).encode()
        without_memo = first[:files.TEXT_OFFSET] + b" " * files.TEXT_WIDTH
        records_end = files.HEADER_BYTES + files.RECORD_BYTES * count
        files.write_file(path, counting(table[:records_end] + pointing + without_memo + files.END_OF_FILE, count + 2))
        set_next_free(archive, block if next_free is None else next_free)
    return damage


def memo_directory(archive):
    os.remove(os.path.join(archive, "MSG.DBT"))
    os.mkdir(os.path.join(archive, "MSG.DBT"))


def interrupted_creation(table, keep_memo=False):
    """What a creation killed early leaves: the first bytes of MSG.DBF, and no MSG.DBT unless kept."""
    def damage(archive):
        replace(os.path.join(archive, "MSG.DBF"), table)
        if not keep_memo:
            os.remove(os.path.join(archive, "MSG.DBT"))
    return damage


def counting(table, count):
    return table[:files.COUNT_OFFSET] + struct.pack("<I", count) + table[files.COUNT_OFFSET + 4:]


def foreign_table():
    """A dBase III table of other fields (NAME C 10, AGE N 3) with one record."""
    header = bytearray(32)
    header[0] = 0x03
    header[1:4] = bytes((94, 1, 5))
    header[4:12] = struct.pack("<IHH", 1, 32 * 3 + 2, 14)
    for name, kind, width in ((b"NAME", b"C", 10), (b"AGE", b"N", 3)):
        header += name.ljust(11, b"\0") + kind + b"\0" * 4 + bytes([width]) + b"\0" * 15
    return bytes(header) + b"\r\0" + b" Ana        42" + files.END_OF_FILE


TEXT = b"Esto es un fichero de texto cualquiera, no un fichero de memos.\r\n" * 40

# Each case: a name, the damage (archive directory -> the directory that holds the table's real
# files, or None for `archive`), and the outcome: ("refused", file name), ("works",) or ("created",).
CASES = [
    ("MSG.DBT missing while MSG.DBF counts records", lambda a: replace(os.path.join(a, "MSG.DBT"), None),
     ("refused", "MSG.DBT")),
    ("MSG.DBT a text file", lambda a: replace(os.path.join(a, "MSG.DBT"), TEXT), ("refused", "MSG.DBT")),
    ("MSG.DBT empty", lambda a: replace(os.path.join(a, "MSG.DBT"), b""), ("refused", "MSG.DBT")),
    ("MSG.DBT shorter than its header block", lambda a: replace(os.path.join(a, "MSG.DBT"), b"\x02" + b"\0" * 299),
     ("refused", "MSG.DBT")),
    ("MSG.DBT a directory", memo_directory, ("refused", "MSG.DBT")),
    ("MSG.DBT not writable", lambda a: os.chmod(os.path.join(a, "MSG.DBT"), 0o444), ("refused", "MSG.DBT")),
    ("next free block at the last record's memo", lambda a: set_next_free(a, last_memo_block(a)),
     ("refused", "MSG.DBT")),
    ("next free block far past the end", lambda a: set_next_free(a, 0x31626F4C), ("refused", "MSG.DBT")),
    ("next free block 0, the header's", lambda a: set_next_free(a, 0), ("refused", "MSG.DBT")),
    ("the last record without a memo, the one before it where the next memo goes, next free block 0",
     point_where_the_next_memo_goes(0), ("refused", "MSG.DBT")),
    ("the last record without a memo, the one before it at the next free block", point_where_the_next_memo_goes(),
     ("refused", "MSG.DBT")),
    ("MSG.DBF a link to a table with records whose directory has no MSG.DBT",
     lambda a: move_behind_link(a, with_memo=False), ("refused", "MSG.DBT")),
    ("MSG.DBF a table of other fields", lambda a: replace(os.path.join(a, "MSG.DBF"), foreign_table()),
     ("refused", "MSG.DBF")),
    ("MSG.DBF a text file", lambda a: replace(os.path.join(a, "MSG.DBF"), TEXT[:300]), ("refused", "MSG.DBF")),
    ("MSG.DBF a cut header whose first field is not AREA",
     lambda a: replace(os.path.join(a, "MSG.DBF"), files.table_header().replace(b"AREA", b"AREX")[:100]),
     ("refused", "MSG.DBF")),
    ("MSG.DBF a cut header that counts records",
     lambda a: replace(os.path.join(a, "MSG.DBF"), files.table_header(count=3)[:64]), ("refused", "MSG.DBF")),
    ("MSG.DBF counting more records than it holds",
     lambda a: replace(os.path.join(a, "MSG.DBF"), counting(files.read_bytes(os.path.join(a, "MSG.DBF")), 4)),
     ("refused", "MSG.DBF")),
    ("MSG.DBF a link, its memo file beside the target", lambda a: move_behind_link(a), ("works",)),
    ("MSG.DBF a link, its memo file beside the target and another beside the link",
     lambda a: move_behind_link(a, memo_beside_link=b"\x01" + b"\0" * 511), ("works",)),
    ("memos left past the next free block", leave_memo_past_next_free, ("works",)),
    ("records left past the counted ones", leave_records_past_count, ("works",)),
    ("MSG.DBF empty", interrupted_creation(b""), ("created",)),
    ("MSG.DBF empty beside the memo file of earlier messages", interrupted_creation(b"", keep_memo=True),
     ("created",)),
]
for length, code_page in ((1, 0x01), (4, 0x01), (12, 0x01), (31, 0x00), (32, 0x01), (100, 0x00), (257, 0x01)):
    CASES.append(("MSG.DBF the first %d bytes of a new table's header, byte 29 0x%02X" % (length, code_page),
                  interrupted_creation(files.table_header(code_page=code_page)[:length]), ("created",)))


def tree(root):
    """Every MSG.DBF and MSG.DBT under root: a file's bytes, a link's target, or "directory"."""
    entries = {}
    for directory, names, file_names in os.walk(root):
        for name in names + file_names:
            path = os.path.join(directory, name)
            if name not in ("MSG.DBF", "MSG.DBT"):
                continue
            entries[os.path.relpath(path, root)] = ("link", os.readlink(path)) if os.path.islink(path) else \
                files.read_bytes(path)
    return entries


def added_rows(program):
    return files.expected_rows(RUNS[program])


def memo_problems(root, archive, real, before):
    """Earlier memos overwritten, or a memo file beside a link MSG.DBF written to."""
    problems = []
    if real != archive and before.get("archive/MSG.DBT") != files.read_bytes(os.path.join(archive, "MSG.DBT")):
        problems.append("wrote a MSG.DBT beside the link MSG.DBF")
    memo_before = before.get(os.path.join(os.path.relpath(real, root), "MSG.DBT"))
    memo_after = files.read_bytes(os.path.join(real, "MSG.DBT"))
    if isinstance(memo_before, bytes) and memo_before[4:] != (memo_after or b"")[4:len(memo_before)]:
        problems.append("overwrote memos that were in MSG.DBT")
    return problems


class DamagedPairsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix="archive-pairs-")
        cls.dir = cls.temp.name
        cls.account = files.unprivileged_account()
        os.chmod(cls.dir, 0o755)  # nobody reads the inputs
        cls.inputs = {
            "export": files.write_file(os.path.join(cls.dir, "export.txt"), files.export_text(IMPORTED)),
            "body": files.write_file(os.path.join(cls.dir, "body.txt"), files.body_file(CAPTURED[0])),
            "screen": files.write_file(os.path.join(cls.dir, "screen.vcsa"), files.screen_snapshot(CAPTURED[0])),
        }
        cls.base = os.path.join(cls.dir, "base")
        os.mkdir(cls.base)
        earlier = files.write_file(os.path.join(cls.dir, "earlier.txt"), files.export_text(EARLIER))
        result = files.run_loadmsg(LOADMSG, [earlier], cls.base)
        assert result.returncode == 0, result.stdout
        cls.earlier = files.rows_from_bytes(cls.base, "cp437")

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def run_program(self, program, archive):
        options = files.without_root(self.account)
        if program == "loadmsg":
            loadmsg = files.reachable_copy(LOADMSG, self.dir, self.account)
            return files.run_loadmsg(loadmsg, [self.inputs["export"]], archive, **options)
        snapmsg = files.reachable_copy(SNAPMSG, self.dir, self.account)
        return files.run_snapmsg(snapmsg, self.inputs["body"], self.inputs["screen"], archive, **options)

    def damaged_copy(self, number, program, damage):
        root = os.path.join(self.dir, "%s-%d" % (program, number))
        archive = os.path.join(root, "archive")
        os.mkdir(root)
        shutil.copytree(self.base, archive)
        real = damage(archive) or archive
        files.hand_over(root, self.account)
        return root, archive, real

    def test_damaged_pairs(self):
        for number, (name, damage, outcome) in enumerate(CASES):
            for program in ("loadmsg", "snapmsg"):
                with self.subTest(program=program, case=name):
                    self.check_case(number, program, damage, outcome)

    def check_case(self, number, program, damage, outcome):
        root, archive, real = self.damaged_copy(number, program, damage)
        before = tree(root)
        result = self.run_program(program, archive)
        problems = []
        if outcome[0] == "refused":
            refused = outcome[1]
            want = 3 if program == "loadmsg" else SNAPMSG_CODES[refused]
            if result.returncode != want:
                problems.append("exited %d, not %d" % (result.returncode, want))
            if program == "loadmsg":
                path = os.path.join(os.path.realpath(real), refused)
                if self.printed_path(result.stdout) != path:
                    problems.append("no line \"Error abriendo el fichero\" with the path of %s" % refused)
                if files.progress_lines(result.stdout, IMPORTED):
                    problems.append("printed stored messages")
            after = tree(root)
            changed = [path for path in sorted(set(before) | set(after)) if before.get(path) != after.get(path)]
            if changed:
                problems.append("changed %s" % ", ".join(changed))
        else:
            if result.returncode != 0:
                problems.append("exited %d, not 0" % result.returncode)
            if outcome[0] == "created" and program == "loadmsg" and \
                    b"Creando el fichero %s\n" % os.path.join(archive, "MSG.DBF").encode() not in result.stdout:
                problems.append("no line \"Creando el fichero\" for MSG.DBF")
            if outcome[0] == "created":
                problems += files.archive_problems(archive, [], added_rows(program), {len(RUNS[program])},
                                                   new_table=True)
            else:
                problems += files.archive_problems(real, self.earlier, added_rows(program), {len(RUNS[program])},
                                                   new_table=False)
            problems += memo_problems(root, archive, real, before)
        if problems:
            printed = (result.stdout + result.stderr).decode("cp437").strip().replace(self.dir, "...")
            self.fail("; ".join(problems) + "\n-- printed:\n" + printed)

    def printed_path(self, stdout):
        """The path on loadmsg's "Error abriendo el fichero" line, with its directory's links resolved."""
        prefix = b"Error abriendo el fichero "
        lines = [line[len(prefix):].decode("cp437") for line in stdout.split(b"\n") if line.startswith(prefix)]
        if len(lines) != 1:
            return "%d lines %r" % (len(lines), prefix.decode())
        return os.path.join(os.path.realpath(os.path.dirname(lines[0])), os.path.basename(lines[0]))


if __name__ == "__main__":
    missing = files.missing_readers()
    if missing:
        files.skip_or_fail(missing)
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit("interrupted"))
    LOADMSG, SNAPMSG = (os.path.abspath(path) for path in sys.argv[1:3])
    del sys.argv[1:3]
    sys.exit(0 if unittest.main(exit=False).result.wasSuccessful() else 1)
