#!/usr/bin/python3
"""A stand-in for the message editor, run in a tmux pane by capture_e2e_test.py.

Usage: capture_e2e_editor.py SNAPMSG BODY GO_FILE RESULT_FILE

Draws a message screen in the editor's layout and colours, waits until GO_FILE exists, then runs
SNAPMSG BODY on its own terminal as an external tool that does not clear the screen, writes its exit
code and any keys it left unread into RESULT_FILE (JSON) and waits to be ended. It draws nothing after the tool, so that the screen
the test finds afterwards is what the tool left.
"""

import json
import os
import subprocess
import sys
import termios
import time
import unicodedata

COLUMNS = 80


def width(text):
    total = 0
    for character in text:
        if unicodedata.combining(character):
            continue
        total += 2 if unicodedata.east_asian_width(character) in ("W", "F") else 1
    return total


def row(number, *pieces):
    """Row `number` drawn whole: (SGR parameters, text) pieces, padded with blanks in the last colour."""
    out = "\x1b[%d;1H" % (number + 1)
    used = 0
    for parameters, text in pieces:
        out += "\x1b[0%sm%s" % (";" + parameters if parameters else "", text)
        used += width(text)
    assert used <= COLUMNS, (number, used)
    return out + " " * (COLUMNS - used)


def screen():
    header = "1;37;44"
    label = "36;44"
    value = "1;33;44"
    rows = {
        0: [(header, " Mensaje 12 de 40".ljust(71) + "NOTICIA  ")],
        1: [(label, " Msg  :"), (value, " 12 de 40, respuesta al 7")],
        2: [(label, " De   :"), (value, " " + "Juan P\u00e9rez".ljust(36) + "2:341/14".ljust(20) + "05 Ene 94")],
        3: [(label, " Para :"), (value, " Todos")],
        4: [(label, " Tema :"), (value, " Reuni\u00f3n de sysops")],
        5: [("34", "\u2500" * COLUMNS)],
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
        24: [("7", " F1 Ayuda  Alt-X Salir  snapmsg: Alt-S".ljust(COLUMNS))],
    }
    # Every row is drawn whole, so that every cell has been written.
    text = "".join(row(number, *rows.get(number, [("", "")])) for number in range(25))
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
    snapmsg, body, go_file, result_file = arguments[1:5]
    sys.stdout.write(screen())
    sys.stdout.flush()
    while not os.path.exists(go_file):
        time.sleep(0.02)
    # As the editor starts an external tool: on its own terminal, in the terminal's normal mode.
    code = subprocess.call([snapmsg, body])
    result = {"code": code, "stray": stray_keys()}
    with open(result_file + ".part", "w") as out:
        json.dump(result, out)
    os.rename(result_file + ".part", result_file)
    while True:
        time.sleep(60)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
