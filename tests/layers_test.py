#!/usr/bin/python3
"""Checks that every include of the code runs down the layers, never up nor across.

Usage: layers_test.py SOURCE_DIR

The folders, from the bottom up, and what each one's code may include besides itself: text/ (code
page 437, the terminal's character set, console lines) nothing; platform/ (the OS seams and their
backends) text/; terminal/ (the capture program's screen, keyboard and speaker) platform/ and
text/; msgdb/ (the archive) platform/ and text/; settings/ msgdb/ and below; editor_header/ (the
editor's header layout) settings/ and below; import/ (loadmsg), capture/ (snapmsg) and dump/
(dumpmsg) the system's lower folders; testing/ (the twins) the seams it
twins. A test (*_test.cc) may include testing/ as well.
"""

import os
import re
import sys

ALLOWED = {
    "text": {"text"},
    "platform": {"platform", "text"},
    "terminal": {"terminal", "platform", "text"},
    "testing": {"testing", "terminal", "platform", "text"},
    "msgdb": {"msgdb", "platform", "text"},
    "settings": {"settings", "msgdb", "platform", "text"},
    "editor_header": {"editor_header", "settings", "msgdb", "platform", "text"},
    "import": {"import", "editor_header", "settings", "msgdb", "platform", "text"},
    "capture": {"capture", "editor_header", "settings", "msgdb", "terminal", "platform", "text"},
    "dump": {"dump", "editor_header", "settings", "msgdb", "platform", "text"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/', re.M)


def main(source_dir):
    problems = []
    for folder, allowed in sorted(ALLOWED.items()):
        path = os.path.join(source_dir, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".cc")):
                continue
            with open(os.path.join(path, name), encoding="utf-8") as source:
                text = source.read()
            may_include = allowed | ({"testing"} if name.endswith("_test.cc") else set())
            for included in INCLUDE.findall(text):
                if included not in may_include:
                    problems.append("%s/%s includes %s/, which %s/ may not" % (folder, name, included, folder))
    for problem in problems:
        print("FAIL: " + problem)
    if not problems:
        print("ok: every include runs down the layers")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
