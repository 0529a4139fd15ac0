#!/usr/bin/python3
"""Checks that every include of the code runs down the layers, never up nor across, and that only
platform/ calls the operating system for the environment, other processes and file input.

Usage: layers_test.py SOURCE_DIR

The folders, from the bottom up, and what each one's code may include besides itself: text/ (code
page 437, the terminal's character set, console lines) nothing; platform/ (the OS seams and their
backends) text/; terminal/ (the capture program's screen, keyboard and speaker) platform/ and
text/; msgdb/ (the archive) platform/ and text/; settings/ msgdb/ and below; editor_header/ (the
editor's header layout) settings/ and below; import/ (loadmsg), capture/ (snapmsg) and dump/
(dumpmsg) the system's lower folders; testing/ (the twins, and the tests' helpers) the seams it
twins, and msgdb/ for the helpers that lay out or read archives. A test (*_test.cc) may include
testing/ as well.

Outside platform/, no code calls getenv, fork, exec*, poll, open or read of the C library (nor
their close relatives: secure_getenv, vfork, posix_spawn, popen, openat, pread and the like). Tests
(*_test.cc, and the folders tests/, fuzz/ and bench/, which this check does not read) may, and so
may testing/pseudo_terminal_pair.h, the real pseudo-terminal of the backends' tests. Member
functions of the same names (file.Read, files->Open, a declaration such as `long read(char*)`)
are no calls of the OS.
"""

import os
import re
import sys

ALLOWED = {
    "text": {"text"},
    "platform": {"platform", "text"},
    "terminal": {"terminal", "platform", "text"},
    "testing": {"testing", "msgdb", "terminal", "platform", "text"},
    "msgdb": {"msgdb", "platform", "text"},
    "settings": {"settings", "msgdb", "platform", "text"},
    "editor_header": {"editor_header", "settings", "msgdb", "platform", "text"},
    "import": {"import", "editor_header", "settings", "msgdb", "platform", "text"},
    "capture": {"capture", "editor_header", "settings", "msgdb", "terminal", "platform", "text"},
    "dump": {"dump", "editor_header", "settings", "msgdb", "platform", "text"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/', re.M)

OS_CALL = re.compile(
    r"\b(getenv|secure_getenv|fork|vfork|exec(?:l|lp|le|v|vp|ve|vpe)|fexecve|posix_spawnp?|popen"
    r"|poll|ppoll|open|open64|openat|creat|read|pread|pread64|readv|preadv)\s*\(")
# Words after which a name and its parenthesis are a call rather than a declaration.
EXPRESSION_KEYWORDS = {"return", "else", "do", "case", "throw", "co_return", "co_await", "co_yield"}
MAY_CALL_THE_OS = {"testing/pseudo_terminal_pair.h"}


def code_only(text):
    """The text with its comments and its string and character literals blanked, lines kept."""
    out = []
    at = 0
    while at < len(text):
        if text.startswith("//", at):
            end = text.find("\n", at)
            end = len(text) if end < 0 else end
        elif text.startswith("/*", at):
            end = text.find("*/", at + 2)
            end = len(text) if end < 0 else end + 2
        elif text.startswith('R"', at) and not (at > 0 and (text[at - 1].isalnum() or text[at - 1] == "_")):
            open_paren = text.find("(", at + 2)
            delimiter = ")" + text[at + 2:open_paren] + '"'
            end = text.find(delimiter, open_paren)
            end = len(text) if end < 0 else end + len(delimiter)
        elif text[at] in "\"'":
            quote = text[at]
            end = at + 1
            while end < len(text) and text[end] != quote and text[end] != "\n":
                end += 2 if text[end] == "\\" else 1
            end += 1
        else:
            out.append(text[at])
            at += 1
            continue
        out.append(re.sub(r"[^\n]", " ", text[at:end]))
        at = end
    return "".join(out)


def os_calls(text):
    """(line, name) of every call of one of the OS functions in C++ source text."""
    code = code_only(text)
    calls = []
    for match in OS_CALL.finditer(code):
        before = code[:match.start()].rstrip()
        if before.endswith((".", "->")):
            continue  # a member function of that name
        if before.endswith("::"):
            qualifier = re.search(r"(\w*)$", before[:-2].rstrip()).group(1)
            if qualifier not in ("", "std"):
                continue  # another namespace's or class's own function
        else:
            word = re.search(r"(\w+)$", before)
            if word and word.group(1) not in EXPRESSION_KEYWORDS:
                continue  # a declaration: `long read(char* buffer)`, `DbfTable open(files)`
        calls.append((code.count("\n", 0, match.start()) + 1, match.group(1)))
    return calls


# What the check must find and what it must pass over; a regex that drifts fails here first.
SELF_CHECK = [
    ('const char* home = std::getenv("HOME");', ["getenv"]),
    ("int fd = ::open(path, O_RDONLY);", ["open"]),
    ("if (fork() == 0) execvp(argv[0], argv);", ["fork", "execvp"]),
    ("return read(fd, buffer, n);", ["read"]),
    ("(void)poll(&ready, 1, 0);", ["poll"]),
    ("const auto n = RetryInterrupted([&] { return pread(fd, b, n, 0); });", ["pread"]),
    ("n = file.Read(buffer, n); f->read(b); auto r = files->Open(p);", []),
    ("long read(char* buffer, long count) override;", []),
    ("DbfTable open(files, clock);", []),
    ("bool Socket::read(char* b) { return true; }", []),
    ('// cannot open (the file is gone)\nPrint("read( me"); char c = \'(\';', []),
    ('auto s = R"(fork() open(x))";', []),
    ("int ReadKey(); reader.ReadWholeFile(p, 1, b); reopen(x); fuzz::read(x);", []),
]


def main(source_dir):
    problems = []
    for snippet, expected in SELF_CHECK:
        found = [name for _, name in os_calls(snippet)]
        if found != expected:
            problems.append("the OS call check finds %s in %r, not %s" % (found, snippet, expected))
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
            relative = folder + "/" + name
            if folder == "platform" or name.endswith("_test.cc") or relative in MAY_CALL_THE_OS:
                continue
            for line, call in os_calls(text):
                problems.append("%s:%d calls %s() of the OS, which only platform/ may" % (relative, line, call))
    for problem in problems:
        print("FAIL: " + problem)
    if not problems:
        print("ok: every include runs down the layers, and only platform/ calls the OS")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
