#!/usr/bin/python3
"""End-to-end test of snapmsg in a real terminal.

Usage: capture_e2e_test.py SNAPMSG

A private tmux server runs a stand-in editor (capture_e2e_editor.py) that draws a message header in
the editor's layout and colours and then starts snapmsg as the editor would. A run without a body
file must show the alert box over the editor's screen, wait for a key, put the screen back cell
for cell and then say why on standard error; a run with a body file must store the message, which
python3-dbfread then reads back. On a
132 x 43 screen the editor lays its header across the width, and the body file is in UTF-8.
Every test runs with snapmsg in a UTF-8 locale and again in the C locale, where the box is drawn in
ASCII and the screen must still be put back exactly.

Exit codes: 0 passed, 1 failed, 77 tmux or dbfread is missing (1 instead when CI=true).
"""

import datetime
import json
import os
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unicodedata
import unittest

from missing_tool import skip_or_fail

WAIT_SECONDS = 30  # long enough for a sanitizer build on a busy machine
EDITOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "capture_e2e_editor.py")
SNAPMSG = None

# The box of message 2 on 80 x 25: frame columns 19 to 58 on rows 11 to 13, the title at 26.
MESSAGE = "Error abriendo el fichero de entrada"
LEFT, RIGHT, TOP = 19, 58, 11
BOX_STYLE = (True, "37", "41", ())     # bright white on red
SHADOW_STYLE = (False, "37", "40", ())  # light grey on black


def wait_for(what, condition):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


class Cell:
    def __init__(self, text, style):
        self.text = text    # empty for the right half of a wide character
        self.style = style  # (bold, foreground, background, other SGR attributes)

    def __repr__(self):
        return "%r%r" % (self.text, self.style)


class Rendition:
    """The SGR state that a stream of capture-pane escapes leaves; its own reading, not snapmsg's."""

    OFF = {"22": ("1", "2"), "23": ("3",), "24": ("4",), "25": ("5", "6"), "27": ("7",), "28": ("8",), "29": ("9",)}

    def __init__(self):
        self.reset()

    def reset(self):
        self.bold, self.foreground, self.background, self.other = False, None, None, set()

    def apply(self, parameters):
        codes = parameters.split(";") if parameters else ["0"]
        while codes:
            code = codes.pop(0) or "0"
            if code == "0":
                self.reset()
            elif code == "1":
                self.bold = True
            elif code in ("38", "48", "58"):
                count = 2 if codes[:1] == ["5"] else 4
                value = ";".join([code] + codes[:count])
                del codes[:count]
                if code == "38":
                    self.foreground = value
                elif code == "48":
                    self.background = value
            elif code == "39":
                self.foreground = None
            elif code == "49":
                self.background = None
            elif 30 <= int(code.split(":")[0]) <= 37 or 90 <= int(code.split(":")[0]) <= 97:
                self.foreground = code
            elif 40 <= int(code.split(":")[0]) <= 47 or 100 <= int(code.split(":")[0]) <= 107:
                self.background = code
            elif code in self.OFF:
                if code == "22":
                    self.bold = False
                self.other -= set(self.OFF[code])
            else:
                self.other.add(code)

    def style(self):
        return (self.bold, self.foreground, self.background, tuple(sorted(self.other)))


def parse_pane(text, columns=80):
    """Rows of cells from `tmux capture-pane -p -e -N` output."""
    rows, row, rendition, at = [], [], Rendition(), 0
    while at < len(text):
        character = text[at]
        if character == "\n":
            rows.append(row + [Cell(" ", (False, None, None, ()))] * (columns - len(row)))
            row = []
            at += 1
        elif character == "\x1b" and text[at + 1:at + 2] == "[":
            end = at + 2
            while not ("\x40" <= text[end] <= "\x7e"):
                end += 1
            if text[end] == "m":
                rendition.apply(text[at + 2:end])
            at = end + 1
        elif unicodedata.combining(character):
            row[-1].text += character
            at += 1
        else:
            row.append(Cell(character, rendition.style()))
            if unicodedata.east_asian_width(character) in ("W", "F"):
                row.append(Cell("", rendition.style()))
            at += 1
    return rows


class TmuxServer:
    """A tmux server of our own, with its socket in a directory of our own."""

    def __init__(self, directory):
        self.name = "snapmsg-e2e-%d-%s" % (os.getpid(), secrets.token_hex(4))
        self.config = os.path.join(directory, "tmux.conf")
        with open(self.config, "w") as config:
            config.write("set -g status off\n")  # the pane gets every row of the window
        self.environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": directory,
                            "TMUX_TMPDIR": directory, "LANG": "C.UTF-8", "TERM": "xterm-256color"}

    def run(self, *arguments):
        return subprocess.run(["tmux", "-u", "-L", self.name, "-f", self.config, *arguments], env=self.environment,
                              capture_output=True, timeout=WAIT_SECONDS, check=True).stdout.decode("utf-8")

    def start(self, command, columns=80, rows=25):
        """Starts `command` in a new pane of `columns` x `rows` and gives the pane's id."""
        return self.run("new-session", "-d", "-P", "-F", "#{pane_id}", "-x", str(columns), "-y", str(rows), "--",
                        *command).strip()

    def capture(self, pane):
        return self.run("capture-pane", "-p", "-e", "-N", "-t", pane)

    def show(self, pane, format_text):
        return self.run("display-message", "-p", "-t", pane, format_text).strip()

    def stop(self):
        subprocess.run(["tmux", "-L", self.name, "kill-server"], env=self.environment, capture_output=True,
                       timeout=WAIT_SECONDS)


def reads_keys_raw(tty_path):
    descriptor = os.open(tty_path, os.O_RDONLY | os.O_NOCTTY)
    try:
        return not termios.tcgetattr(descriptor)[3] & termios.ECHO
    finally:
        os.close(descriptor)


class SnapmsgInTmuxTest(unittest.TestCase):
    # The locale snapmsg runs in: the pane's editor passes its environment on. Python must not
    # replace the C locale with a UTF-8 one for its children.
    LOCALE = {"LC_ALL": "C.UTF-8"}
    FRAME = "\u250c\u2500\u2510\u2502\u2514\u2518"  # ┌─┐│└┘

    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.dir = self.temp.name
        self.tmux = TmuxServer(self.dir)

    def tearDown(self):
        self.tmux.stop()
        self.temp.cleanup()

    def start_editor(self, body, columns=80, rows=25):
        """Starts the stand-in editor on a screen of `columns` x `rows` and gives its pane once the
        editor's screen stands."""
        self.go = os.path.join(self.dir, "go")
        self.result = os.path.join(self.dir, "result")
        locale = ["%s=%s" % item for item in self.LOCALE.items()]
        command = ["env", "-u", "LC_ALL", "-u", "LC_CTYPE", "PYTHONCOERCECLOCALE=0", *locale,
                   "SNAPMSG_DIR=" + self.dir, sys.executable, EDITOR, "--size", "%dx%d" % (columns, rows), SNAPMSG,
                   body, self.go, self.result]
        pane = self.tmux.start(command, columns, rows)
        wait_for("the editor's screen", lambda: "F1 Ayuda" in self.tmux.capture(pane))
        return pane

    def run_tool(self):
        with open(self.go, "w"):
            pass

    def tool_result(self):
        wait_for("snapmsg to end", lambda: os.path.exists(self.result))
        with open(self.result) as result:
            return json.load(result)

    def store(self, body, columns=80, rows=25):
        """Runs snapmsg on `body` over the editor's screen, checks that it stored the message and left
        the screen alone, and gives the records of MSG.DBF as python3-dbfread reads them."""
        import dbfread
        pane = self.start_editor(body, columns, rows)
        self.assertEqual("%d,%d" % (columns, rows), self.tmux.show(pane, "#{pane_width},#{pane_height}"))
        before = self.tmux.capture(pane)
        self.run_tool()
        result = self.tool_result()
        self.assertEqual((0, "", ""), (result["code"], result["stderr"], result["stray"]))
        self.assertEqual(before, self.tmux.capture(pane))
        self.assertEqual("1", self.tmux.show(pane, "#{window_bell_flag}"))  # the success tones' bell
        table = dbfread.DBF(os.path.join(self.dir, "MSG.DBF"), encoding="cp437", char_decode_errors="strict")
        return [dict(record) for record in table]

    def test_alert_box_over_the_editor_and_the_screen_put_back(self):
        body = os.path.join(self.dir, "missing.txt")
        pane = self.start_editor(body)
        before = self.tmux.capture(pane)
        cursor_before = self.tmux.show(pane, "#{cursor_x},#{cursor_y},#{cursor_flag}")
        self.assertEqual("12,9,1", cursor_before)  # where the editor left it, shown
        self.run_tool()

        tty = self.tmux.show(pane, "#{pane_tty}")
        wait_for("the box", lambda: MESSAGE in self.tmux.capture(pane))
        wait_for("snapmsg to wait for a key", lambda: reads_keys_raw(tty))
        shown = parse_pane(self.tmux.capture(pane))
        old = parse_pane(before)
        self.assertEqual("0", self.tmux.show(pane, "#{cursor_flag}"))  # hidden while the box waits

        def text(row, first, last):
            return "".join(cell.text for cell in shown[row][first:last + 1])

        top_left, line, top_right, side, bottom_left, bottom_right = self.FRAME
        self.assertEqual(top_left + line * 6 + " SNAPMSG 1.0 " + line * 19 + top_right, text(TOP, LEFT, RIGHT))
        self.assertEqual(side + " " + MESSAGE + " " + side, text(TOP + 1, LEFT, RIGHT))
        self.assertEqual(bottom_left + line * 38 + bottom_right, text(TOP + 2, LEFT, RIGHT))
        for row in range(TOP, TOP + 3):
            for column in range(LEFT, RIGHT + 1):
                self.assertEqual(BOX_STYLE, shown[row][column].style, (column, row))

        shadow = [(column, row) for row in (TOP + 1, TOP + 2) for column in (RIGHT + 1, RIGHT + 2)]
        shadow += [(column, TOP + 3) for column in range(LEFT + 2, RIGHT + 3)]
        for column, row in shadow:
            self.assertEqual(old[row][column].text, shown[row][column].text, (column, row))
            self.assertEqual(SHADOW_STYLE, shown[row][column].style, (column, row))
        # Everything else is the editor's, but for the two wide characters across the box's edges: the
        # one whose left half the shadow takes in at column 60 of row 13 is shaded whole, and the one
        # whose right half the border covers at column 19 of row 12 loses its left half meanwhile.
        box = {(column, row) for row in range(TOP, TOP + 3) for column in range(LEFT, RIGHT + 1)}
        split_wide = {(RIGHT + 3, TOP + 2), (LEFT - 1, TOP + 1)}
        for row in range(25):
            for column in range(80):
                if (column, row) in box or (column, row) in shadow or (column, row) in split_wide:
                    continue
                self.assertEqual(old[row][column].text, shown[row][column].text, (column, row))
                self.assertEqual(old[row][column].style, shown[row][column].style, (column, row))

        self.tmux.run("send-keys", "-t", pane, "Up")  # an arrow: the rest of its sequence must not reach the editor
        result = self.tool_result()
        self.assertEqual(2, result["code"])
        self.assertEqual("snapmsg: %s: No such file or directory\n" % body, result["stderr"])  # once the box is gone
        self.assertEqual("", result["stray"])
        self.assertEqual(before, self.tmux.capture(pane))  # every cell as it was, character and rendition
        self.assertEqual(cursor_before, self.tmux.show(pane, "#{cursor_x},#{cursor_y},#{cursor_flag}"))
        self.assertEqual("1", self.tmux.show(pane, "#{window_bell_flag}"))  # the error tone's bell

    def test_message_is_stored_and_the_screen_left_alone(self):
        body = os.path.join(self.dir, "mensaje.txt")
        long_line = "x" * 100
        with open(body, "wb") as out:
            out.write(b"Hola a todos,\r\n\r\nEl s\xa0bado nos reunimos.\r\n" + long_line.encode() + b"\r\nJuan")
        records = self.store(body)
        self.assertEqual([{
            "AREA": "NOTICIA",
            "FROM": "Juan P\u00e9rez",
            "FROMAD": "2:341/14",
            "DATE": datetime.date(1994, 1, 5),
            "TO": "Todos",
            "SUBJECT": "Reuni\u00f3n de sysops",
            "TEXT": "Hola a todos,\r\n\r\nEl s\u00e1bado nos reunimos.\r\n" + long_line[:89] + "\r\n" +
                    long_line[89:] + "\r\nJuan\r\n",
        }], records)

    def test_wide_screen_and_a_utf8_body(self):
        # On 132 columns the header is read where the editor lays it across the width: the area at
        # W-3, the date, in English and not at Comienzo + W - 80, found on its row, the subject past
        # column 77. The UTF-8 body reaches the memo in code page 437, its lines counted in characters.
        body = os.path.join(self.dir, "mensaje.txt")
        accents = "\u00e1\u00e9\u00ed\u00f3\u00fa" * 20  # 100 characters, 200 bytes
        with open(body, "wb") as out:
            out.write("\n".join([
                "\u00a1Hola, se\u00f1ores!",
                "La reuni\u00f3n ser\u00e1 el s\u00e1bado; el caf\u00e9 costar\u00e1 2 \u20ac y la paella 9 \u20ac.",
                # 88 characters and a line end: one piece, though its 105 bytes are more than one.
                "A\u00f1os, se\u00f1or\u00edas, ca\u00f1as, ni\u00f1as, pi\u00f1atas, alb\u00f3ndigas, jam\u00f3n, "
                "ping\u00fcinos y m\u00e1s: \u00f1 \u00e1 \u00e9 \u00ed \u00f3 \u00fa \u00fc",
                accents,
                "Juan",
            ]).encode("utf-8"))
        records = self.store(body, 132, 43)
        self.assertEqual([{
            "AREA": "R34.SYSOP",
            "FROM": "Mar\u00eda N\u00fa\u00f1ez",
            "FROMAD": "2:341/14.7",
            "DATE": datetime.date(1998, 1, 12),
            "TO": "Todos los sysops",
            "SUBJECT": "Convocatoria de la reuni\u00f3n anual de sysops de la red: orden del d\u00eda, lugar,",
            "TEXT": "\u00a1Hola, se\u00f1ores!\r\n"
                    "La reuni\u00f3n ser\u00e1 el s\u00e1bado; el caf\u00e9 costar\u00e1 2 ? y la paella 9 ?.\r\n"
                    "A\u00f1os, se\u00f1or\u00edas, ca\u00f1as, ni\u00f1as, pi\u00f1atas, alb\u00f3ndigas, jam\u00f3n, "
                    "ping\u00fcinos y m\u00e1s: \u00f1 \u00e1 \u00e9 \u00ed \u00f3 \u00fa \u00fc\r\n" +
                    accents[:89] + "\r\n" + accents[89:] + "\r\nJuan\r\n",
        }], records)


    def test_help_draws_nothing_and_reads_no_key(self):
        pane = self.start_editor("--help")
        self.run_tool()
        result = self.tool_result()  # no key was sent
        self.assertEqual((0, "", ""), (result["code"], result["stderr"], result["stray"]))
        self.assertIn("6: No se ha podido grabar el mensaje.", self.tmux.capture(pane))  # its last line
        self.assertEqual("0", self.tmux.show(pane, "#{window_bell_flag}"))


class SnapmsgInTmuxInTheCLocaleTest(SnapmsgInTmuxTest):
    LOCALE = {"LANG": "C"}
    FRAME = "+-+|++"


def missing_tools():
    if shutil.which("tmux") is None:
        return "tmux is not installed (Debian package tmux)"
    try:
        import dbfread  # noqa: F401
    except ImportError:
        return "the Python module dbfread is missing (Debian package python3-dbfread)"
    return None


def main(arguments):
    global SNAPMSG
    if len(arguments) != 2:
        print(__doc__)
        return 1
    SNAPMSG = os.path.abspath(arguments[1])
    missing = missing_tools()
    if missing:
        return skip_or_fail(missing)
    # ctest ends a test that runs too long with SIGTERM: the tmux server must go then too.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit("interrupted"))
    program = unittest.main(argv=[arguments[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
