#!/usr/bin/python3
"""A stand-in for the message editor, run in a tmux pane by capture_e2e_test.py.

Usage: capture_e2e_editor.py [--size COLUMNSxROWS] SNAPMSG BODY GO_FILE RESULT_FILE

Draws a message screen of COLUMNS x ROWS (80 x 25 unless given, the size of the pane it runs in) in
the editor's layout and colours, waits until GO_FILE exists, then runs
SNAPMSG BODY on its own terminal as an external tool that does not clear the screen, writes its exit
code, what it wrote on standard error and any keys it left unread into RESULT_FILE (JSON) and waits
to be ended. The tool's standard error goes into a file, as a tool line that ends in 2>FILE sends
it, so that its lines neither land on the screen nor escape the test. It draws nothing after the
tool, so that the screen the test finds afterwards is what the tool left.

On 80 x 25 the header is the one the editor's earlier versions showed there, with a Spanish date at
column 64. On any other size it is the one its current version lays across the whole width W: the
area ending at column W-3, before a blank and a line character, the date in English with seconds and
no weekday at column W-19 ("12 Jan 98 21:05:32"), and a subject longer than the 75 characters that
the archive keeps of it. The body and the status line are the same on every size, the status line
on the last row.
"""

import json
import os
import subprocess
import sys
import termios
import time
import unicodedata

CLASSIC_SIZE = (80, 25)

HEADER = "1;37;44"
LABEL = "36;44"
VALUE = "1;33;44"


def width(text):
    total = 0
    for character in text:
        if unicodedata.combining(character):
            continue
        total += 2 if unicodedata.east_asian_width(character) in ("W", "F") else 1
    return total


def row(columns, number, *pieces):
    """Row `number` drawn whole across `columns`: (SGR parameters, text) pieces, padded with blanks in
    the last colour."""
    out = "\x1b[%d;1H" % (number + 1)
    used = 0
    for parameters, text in pieces:
        out += "\x1b[0%sm%s" % (";" + parameters if parameters else "", text)
        used += width(text)
    assert used <= columns, (number, used)
    return out + " " * (columns - used)


def classic_header():
    """The header of the editor's earlier versions, on 80 columns."""
    return {
        0: [(HEADER, " Mensaje 12 de 40".ljust(71) + "NOTICIA  ")],
        1: [(LABEL, " Msg  :"), (VALUE, " 12 de 40, respuesta al 7")],
        2: [(LABEL, " De   :"), (VALUE, " " + "Juan P\u00e9rez".ljust(36) + "2:341/14".ljust(20) + "05 Ene 94")],
        3: [(LABEL, " Para :"), (VALUE, " Todos")],
        4: [(LABEL, " Tema :"), (VALUE, " Reuni\u00f3n de sysops")],
    }


def current_header(columns):
    """The header of the editor's current version, laid across `columns`."""
    title, area, line = " Mensaje 3 de 17 ", "R34.SYSOP", "\u2550"  # ═
    top = title + line * (columns - len(title) - len(area) - 3) + " " + area + " " + line
    # The sender's value begins at column 7: the name at 8, the address at 44, the date at W-19.
    name, address, date = "Mar\u00eda N\u00fa\u00f1ez", "2:341/14.7", "12 Jan 98 21:05:32"
    sender = (" " + name.ljust(36) + address).ljust(columns - 19 - 7) + date
    subject = ("Convocatoria de la reuni\u00f3n anual de sysops de la red: orden del d\u00eda, lugar, hora y "
               "comida de despu\u00e9s")
    return {
        0: [(HEADER, top)],
        1: [(LABEL, " Msg  :"), (VALUE, " 3 de 17")],
        2: [(LABEL, " De   :"), (VALUE, sender)],
        3: [(LABEL, " Para :"), (VALUE, " Todos los sysops")],
        4: [(LABEL, " Tema :"), (VALUE, " " + subject)],
    }


def screen(columns, rows):
    header = classic_header() if (columns, rows) == CLASSIC_SIZE else current_header(columns)
    body = {
        5: [("34", "\u2500" * columns)],
        6: [("", "Hola a todos,")],
        8: [("", "El s\u00e1bado nos reunimos en el local de siempre.")],
        10: [("", "Texto normal "), ("38;5;200", "en rosa de 256 colores"), ("", " y "),
             ("38;2;255;128;0", "naranja directo")],
        # Under the box: characters that CP437 lacks, wide ones (two across its edges), a combining
        # accent, and renditions that a PC attribute cannot hold, up to and past the shadow.
        11: [("", "   \u00abCitas\u00bb de alguien: "), ("1;32", "> L\u00ednea citada con \u0142 y \u4e2d\u6587")],
        12: [("", " " * 18), ("1;31", "\u5b57"), ("4", "subrayado"), ("", " "), ("5", "parpadeo"), ("", " e\u0301 "),
             ("7", "inverso"), ("", " "), ("2", "tenue"), ("48;2;0;80;0", " fondo verde directo ")],
        13: [("", "   m\u00e1s texto bajo la caja, con un ancho en la sombra:".ljust(60)), ("1;35;47", "\u6f22"),
             ("", " fin")],
        14: [("44", "  bloque azul bajo la sombra".ljust(64))],
        16: [("", "Saludos,")],
        17: [("", "   Juan")],
        rows - 1: [("7", " F1 Ayuda  Alt-X Salir  snapmsg: Alt-S".ljust(columns))],
    }
    drawn = {**header, **body}
    # Every row is drawn whole, so that every cell has been written.
    text = "".join(row(columns, number, *drawn.get(number, [("", "")])) for number in range(rows))
    # The editor's cursor rests in the body.
    return "\x1b[0m\x1b[2J" + text + "\x1b[0m\x1b[10;13H"


def stray_keys():
    """What the tool left unread on the terminal, which the editor would take for keys."""
    descriptor = sys.stdin.fileno()
    mode = termios.tcgetattr(descriptor)
    raw = list(mode)
    raw[3] &= ~(termios.ICANON | termios.ECHO)
    raw[6] = list(raw[6])
    raw[6][termios.VMIN] = 0
    raw[6][termios.VTIME] = 0
    termios.tcsetattr(descriptor, termios.TCSANOW, raw)
    try:
        return os.read(descriptor, 1024).decode("latin-1")
    finally:
        termios.tcsetattr(descriptor, termios.TCSANOW, mode)


def main(arguments):
    arguments = arguments[1:]
    columns, rows = CLASSIC_SIZE
    if arguments[:1] == ["--size"]:
        columns, rows = (int(number) for number in arguments[1].split("x"))
        arguments = arguments[2:]
    snapmsg, body, go_file, result_file = arguments[:4]
    sys.stdout.write(screen(columns, rows))
    sys.stdout.flush()
    while not os.path.exists(go_file):
        time.sleep(0.02)
    # As the editor starts an external tool: on its own terminal, in the terminal's normal mode.
    with open(result_file + ".stderr", "w+b") as errors:
        code = subprocess.call([snapmsg, body], stderr=errors)
        errors.seek(0)
        written = errors.read().decode("utf-8", "replace")
    result = {"code": code, "stderr": written, "stray": stray_keys()}
    with open(result_file + ".part", "w") as out:
        json.dump(result, out)
    os.rename(result_file + ".part", result_file)
    while True:
        time.sleep(60)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
