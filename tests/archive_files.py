"""What the archive's integrity tests share: the messages they store, how they start loadmsg and
snapmsg, and how they read MSG.DBF and MSG.DBT back, byte by byte and through python3-dbfread and
python3-dbf. The readers are told no encoding: a table names its code page in header byte 29.

The export builder and the row form come from interop_test.py.
"""

import datetime
import os
import pwd
import re
import shutil
import struct
import subprocess
import sys

from interop_test import FIELD_NAMES, Message, export_text, trimmed  # noqa: F401 (export_text is for the tests)

SKIP = 77
MOST_LINES = 60  # kinds of problem listed in a report
WAIT_SECONDS = 60  # a lock wait is 30 s; a sanitizer build on a busy machine is slow
SANITIZER_OPTIONS = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")

# MSG.DBF: a 258-byte header, 209-byte records behind it, one 0x1A after the last counted record.
HEADER_BYTES = 258
RECORD_BYTES = 209
COUNT_OFFSET = 4
CODE_PAGE_OFFSET = 29
CODE_PAGE_437 = 0x01
END_OF_FILE = b"\x1a"
# Each field: name, offset in the record, width. TEXT holds the memo's block number, blank for none.
FIELDS = (("AREA", 1, 30), ("FROM", 31, 35), ("FROMAD", 66, 15), ("DATE", 81, 8), ("TO", 89, 35),
          ("SUBJECT", 124, 75), ("TEXT", 199, 10))
TEXT_OFFSET, TEXT_WIDTH = FIELDS[-1][1:]
# MSG.DBT: 512-byte blocks; bytes 0..3 the next free block; a memo ends with 1A 1A.
BLOCK_BYTES = 512
MEMO_END = b"\x1a\x1a"


# ---- what goes in

def message(area, subject, body, sender="Juan P\u00e9rez", to="Todos"):
    """A message of the editor's layout dated 5 January 1994; body lines of at most 89 characters."""
    assert all(len(line) <= 89 for line in body), "a longer line would be stored in pieces"
    memo = "".join(line + "\r\n" for line in body)
    return Message(area, sender, "2:341/14", "05 Ene 94", datetime.date(1994, 1, 5), to, subject, body, memo)


def expected_rows(messages):
    return [m.expected for m in messages]


def table_header(count=0, code_page=CODE_PAGE_437, date=(94, 11, 28)):
    """The 258 bytes that MSG.DBF begins with, from the layout: version 0x83, the date, the record
    count, the header and record lengths, the code page at byte 29, then the seven field descriptors
    and 0D 00."""
    header = bytearray(32)
    header[0] = 0x83
    header[1:4] = bytes(date)
    header[4:12] = struct.pack("<IHH", count, HEADER_BYTES, RECORD_BYTES)
    header[CODE_PAGE_OFFSET] = code_page
    for name, offset, width in FIELDS:
        kind = {"DATE": b"D", "TEXT": b"M"}.get(name, b"C")
        header += name.encode().ljust(11, b"\0") + kind + b"\0" * 4 + bytes([width]) + b"\0" * 15
    return bytes(header + b"\r\0")


def body_file(message):
    """The body file that the editor hands to snapmsg: CP437, CR LF line ends."""
    return "".join(line + "\r\n" for line in message.body).encode("cp437")


def screen_snapshot(message, rows=25, columns=80):
    """A screen in the layout of /dev/vcsa that shows the message's header where the editor draws it."""
    cells = [[b" "] * columns for _ in range(rows)]

    def put(row, column, text):
        for offset, byte in enumerate(text.encode("cp437")):
            cells[row][column + offset] = bytes([byte])

    put(0, 1, "Mensaje 12 de 40")
    put(0, 78 - len(message.area), message.area)  # the area ends at column 77
    put(1, 1, "Msg  : 12 de 40")
    put(2, 1, "De   : " + message.sender)
    put(2, 44, message.address)
    put(2, 64, message.date_text)
    put(3, 1, "Para : " + message.to)
    put(4, 1, "Tema : " + message.subject)
    header = bytes([rows, columns, 0, 6])  # rows, columns, cursor column and row
    return header + b"".join(cell + b"\x1e" for row in cells for cell in row)


def write_file(path, data):
    with open(path, "wb") as out:
        out.write(data)
    return path


# ---- running the programs

def environment(archive_dir, traced=False, **extra):
    """What the programs run with: the archive directory, the C locale and the sanitizers' options.
    A traced program is told to skip the leak check, which cannot run under ptrace."""
    values = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C", "SNAPMSG_DIR": archive_dir}
    values.update({name: os.environ[name] for name in SANITIZER_OPTIONS if name in os.environ})
    if traced:
        values["ASAN_OPTIONS"] = ":".join(filter(None, [values.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    values.update(extra)
    return values


def run_loadmsg(loadmsg, arguments, archive_dir, prefix=(), **options):
    """loadmsg with its archive in archive_dir; `prefix` goes before it (strace and its options)."""
    options.setdefault("timeout", WAIT_SECONDS)
    return subprocess.run([*prefix, loadmsg, *arguments], env=environment(archive_dir, bool(prefix)),
                          capture_output=True, stdin=subprocess.DEVNULL, **options)


def run_snapmsg(snapmsg, body_path, screen_path, archive_dir, prefix=(), **options):
    """snapmsg without a terminal, so that an alert is a line on standard error and nothing waits for a key."""
    options.setdefault("timeout", WAIT_SECONDS)
    return subprocess.run([*prefix, snapmsg, body_path],
                          env=environment(archive_dir, bool(prefix), SNAPMSG_SCREEN=screen_path),
                          capture_output=True, stdin=subprocess.DEVNULL, start_new_session=True, **options)


def progress_lines(stdout, messages):
    """The "AREA: subject" lines that a loadmsg run printed for `messages`, one per stored message."""
    lines = {("%s: %s" % (m.area, m.subject)).encode("cp437") for m in messages}
    return [line for line in stdout.split(b"\n") if line in lines]


def unprivileged_account():
    """As root, the account that runs what must not have root's rights (nobody); else None."""
    return pwd.getpwnam("nobody") if os.geteuid() == 0 else None


def without_root(account):
    """subprocess options that run a child as `account`, or none when it is None."""
    if account is None:
        return {}
    return {"user": account.pw_uid, "group": account.pw_gid, "extra_groups": []}


def reachable_copy(program, directory, account):
    """The program as `account` can start it: for another account, a copy in `directory` (which that
    account can enter), since the build tree may lie where only its owner can (a mktemp directory);
    the program itself when `account` is None."""
    if account is None:
        return program
    copy = os.path.join(directory, os.path.basename(program))
    if not os.path.exists(copy):
        shutil.copy2(program, copy)
        os.chmod(copy, 0o755)
    return copy


def hand_over(path, account):
    """Gives `path` and everything under it to `account` (None: leaves them as they are)."""
    if account is None:
        return
    for root, directories, names in os.walk(path):
        for name in [root] + [os.path.join(root, entry) for entry in directories + names]:
            os.lchown(name, account.pw_uid, account.pw_gid)


# ---- tools

def missing_readers():
    for module in ("dbfread", "dbf"):
        try:
            __import__(module)
        except ImportError:
            return "the Python module %s is missing (Debian package python3-%s)" % (module, module)
    return None


def missing_strace():
    if shutil.which("strace") is None:
        return "strace is not installed (Debian package strace)"
    probe = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "--", "true"], capture_output=True)
    if probe.returncode != 0:
        return "strace cannot trace here: %s" % probe.stderr.decode(errors="replace").strip()
    return None


def skip_or_fail(reason):
    """Ends the test for a missing tool: skipped (77), or failed where CI installs every tool."""
    if os.environ.get("CI") == "true":
        print("FAIL: " + reason)
        sys.exit(1)
    print("SKIP: " + reason)
    sys.exit(SKIP)


# ---- reading the archive back

def read_bytes(path):
    """A file's bytes; None when it is missing, "directory" for a directory."""
    if os.path.isdir(path):
        return "directory"
    try:
        with open(path, "rb") as source:
            return source.read()
    except FileNotFoundError:
        return None


def counted(table):
    return struct.unpack("<I", table[COUNT_OFFSET:COUNT_OFFSET + 4])[0]


def memo_block(record):
    text = record[TEXT_OFFSET:TEXT_OFFSET + TEXT_WIDTH].strip(b" ")
    return int(text) if text else None


def memo_at(memo_file, block):
    start = block * BLOCK_BYTES
    end = memo_file.find(MEMO_END, start)
    if block < 1 or start >= len(memo_file) or end < 0:
        raise AssertionError("MSG.DBT holds no memo at block %d (%d bytes)" % (block, len(memo_file)))
    return memo_file[start:end]


def rows_from_bytes(directory, encoding=None):
    """The counted records as the tests read them from the bytes, each with its memo; the text is
    always CP437 here, and `encoding` is there only to match the readers."""
    table = read_bytes(os.path.join(directory, "MSG.DBF"))
    memo_file = read_bytes(os.path.join(directory, "MSG.DBT"))
    count = counted(table)
    if len(table) < HEADER_BYTES + RECORD_BYTES * count:
        raise AssertionError("MSG.DBF counts %d records but holds only %d bytes" % (count, len(table)))
    rows = []
    for index in range(count):
        record = table[HEADER_BYTES + RECORD_BYTES * index:HEADER_BYTES + RECORD_BYTES * (index + 1)]
        values = []
        for name, offset, width in FIELDS:
            field = record[offset:offset + width]
            if name == "DATE":
                values.append(datetime.date(int(field[:4]), int(field[4:6]), int(field[6:])))
            elif name == "TEXT":
                block = memo_block(record)
                values.append("" if block is None else memo_at(memo_file, block).decode("cp437"))
            else:
                values.append(field.decode("cp437"))
        rows.append(trimmed(values))
    return rows


def rows_from_dbfread(directory, encoding=None):
    import dbfread
    table = dbfread.DBF(os.path.join(directory, "MSG.DBF"), encoding=encoding)
    return [trimmed(record[name] for name in FIELD_NAMES) for record in table]


def rows_from_dbf(directory, encoding=None):
    import dbf
    table = dbf.Table(os.path.join(directory, "MSG.DBF"), codepage=encoding)
    table.open(dbf.READ_ONLY)
    try:
        return [trimmed(record) for record in table]
    finally:
        table.close()


READERS = {"the bytes": rows_from_bytes, "dbfread": rows_from_dbfread, "dbf": rows_from_dbf}


def difference(rows, expected):
    """The first difference between two lists of rows, in words; None when they are equal."""
    for number, (got, want) in enumerate(zip(rows, expected), 1):
        for name, got_value, want_value in zip(FIELD_NAMES, got, want):
            if got_value != want_value:
                return "record %d %s is %s, not %s" % (number, name, shorten(got_value), shorten(want_value))
    if len(rows) != len(expected):
        return "%d records, not %d" % (len(rows), len(expected))
    return None


def shorten(value):
    text = repr(value)
    return text if len(text) <= 60 else text[:40] + "..." + text[-15:]


def archive_problems(directory, before, added, counts, readers=tuple(READERS), end="clean", new_table=None):
    """What is wrong with the archive in `directory`, as a list of sentences (empty: nothing).

    before: the rows that were there before the run, None when there was no MSG.DBF.
    added: the rows the run may have stored, in order; counts: how many of them may be counted.
    end: "clean" (exactly the counted records and one 0x1A), "closed" (the 0x1A may be missing),
    or "killed" (uncounted bytes may follow the counted records).
    new_table: whether the run made the table, so that its header names code page 437 (None: when
    `before` is None).
    """
    table = read_bytes(os.path.join(directory, "MSG.DBF"))
    if table is None:
        return [] if before is None else ["MSG.DBF is gone"]
    if not isinstance(table, bytes) or len(table) < HEADER_BYTES:
        return ["MSG.DBF is %s" % ("a directory" if isinstance(table, str) else "%d bytes long" % len(table))]
    problems = []
    count = counted(table)
    new = count - len(before or [])
    if new not in counts:
        problems.append("the header counts %d records, %d of them new; the run may add %s" %
                        (count, new, " or ".join(str(number) for number in sorted(counts))))
        return problems
    encoding = None
    if table[CODE_PAGE_OFFSET] != CODE_PAGE_437:
        if new_table or (new_table is None and before is None):
            problems.append("header byte 29 is 0x%02X, not 0x01 (code page 437)" % table[CODE_PAGE_OFFSET])
        encoding = "cp437"  # the table does not say it: the readers are told, to find what else is wrong
    data_end = HEADER_BYTES + RECORD_BYTES * count
    if end == "clean" and (len(table) != data_end + 1 or table[-1:] != END_OF_FILE):
        problems.append("MSG.DBF is %d bytes for %d records, not %d ending in 0x1A" % (len(table), count, data_end + 1))
    elif end == "closed" and not (len(table) == data_end or (len(table) == data_end + 1 and table[-1:] == END_OF_FILE)):
        problems.append("past its %d counted records MSG.DBF holds %s (only one 0x1A may follow them)" %
                        (count, describe_uncounted(table[data_end:])))
    problems += memo_file_problems(directory, table, count)
    expected = (before or []) + added[:new]
    for reader in readers:
        try:
            found = difference(READERS[reader](directory, encoding), expected)
        except Exception as error:  # a reader that cannot read the files at all
            found = "fails: %s: %s" % (type(error).__name__, str(error)[:200])
        if found:
            problems.append("%s: %s" % (reader, found))
    return problems


def describe_uncounted(extra):
    """What a run left behind the counted records, in words."""
    if extra.strip(END_OF_FILE) == b"":
        return "%d bytes 0x1A" % len(extra)
    cut = len(extra.rstrip(END_OF_FILE)) % RECORD_BYTES
    return "%d bytes of uncounted records%s" % (len(extra), ", the last one cut" if cut else "")


def memo_file_problems(directory, table, count):
    """A counted record whose memo lies at or past MSG.DBT's next free block, or a header beyond the file."""
    memo_file = read_bytes(os.path.join(directory, "MSG.DBT"))
    blocks = [memo_block(table[HEADER_BYTES + RECORD_BYTES * index:HEADER_BYTES + RECORD_BYTES * (index + 1)])
              for index in range(count)]
    blocks = [block for block in blocks if block is not None]
    if memo_file is None or isinstance(memo_file, str):
        return ["MSG.DBT is %s while MSG.DBF counts memos" % ("missing" if memo_file is None else "a directory")] \
            if blocks else []
    if len(memo_file) < BLOCK_BYTES:
        return ["MSG.DBT is %d bytes, shorter than its header block" % len(memo_file)]
    next_free = struct.unpack("<I", memo_file[:4])[0]
    problems = []
    if blocks and max(blocks) >= next_free:
        problems.append("MSG.DBT's next free block %d is not past the memo at block %d" % (next_free, max(blocks)))
    if next_free > -(-len(memo_file) // BLOCK_BYTES) + 1:
        problems.append("MSG.DBT's next free block %d lies past its end (%d bytes)" % (next_free, len(memo_file)))
    return problems


def report(failures, passed):
    """Prints (scenario, point, problem) failures, one line per kind of problem in each scenario with
    its first case in full and how often it came again; gives the exit code."""
    if not failures:
        print("ok: " + passed)
        return 0

    def in_order(text):
        return [int(part) if part.isdigit() else part for part in re.split(r"(\d+)", text)]

    kinds = {}
    for scenario, point, problem in sorted(failures, key=lambda failure: (failure[0], in_order(failure[1]))):
        kinds.setdefault((scenario, re.sub(r"\d+", "#", problem)), []).append((point, problem))
    print("FAIL: %d problems of %d kinds" % (len(failures), len(kinds)))
    for (scenario, _), cases in list(kinds.items())[:MOST_LINES]:
        point, problem = cases[0]
        again = " (and %d more)" % (len(cases) - 1) if len(cases) > 1 else ""
        print("  %s, %s: %s%s" % (scenario, point, problem, again))
    if len(kinds) > MOST_LINES:
        print("  ... and %d kinds more" % (len(kinds) - MOST_LINES))
    return 1
