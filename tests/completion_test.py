#!/usr/bin/python3
"""Checks the bash completion of the three programs: what it offers for a word on a command line,
and that it offers every option that a program's --help names, and no other.

Usage: completion_test.py COMPLETION_DIR DUMPMSG LOADMSG SNAPMSG

Each completion runs in a plain bash, without bash-completion, in a directory of a few files.
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

COMPLETIONS = None
PROGRAMS = {}

# What bash runs: the completion file, then its function on the words given, as bash calls it for
# the last word. compopt works only inside a completion that bash itself started, so it does nothing.
SCRIPT = r"""
compopt() { :; }
source "$1"
program=$2
shift 2
COMP_WORDS=("$program" "$@")
COMP_CWORD=$#
"_$program" "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\n' "${COMPREPLY[@]}"
"""

FILES = ["export1.txt", "export2.txt", "-hoy.txt", "body.txt"]
DIRECTORIES = ["exdir"]

DUMPMSG_OPTIONS = ["--area", "--count", "--from", "--help", "--json", "--list", "--record", "--since", "--subject",
                   "--text", "--to", "--until", "--version", "-h", "-o"]


class CompletionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        for name in FILES:
            open(os.path.join(cls.temp.name, name), "w").close()
        for name in DIRECTORIES:
            os.mkdir(os.path.join(cls.temp.name, name))

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def complete(self, program, *words):
        """The words that the completion of `program` offers for the last of `words`, sorted."""
        result = subprocess.run(
            ["bash", "--norc", "--noprofile", "-c", SCRIPT, "bash", os.path.join(COMPLETIONS, program), program,
             *words], cwd=self.temp.name, capture_output=True, timeout=30, check=True)
        self.assertEqual(b"", result.stderr)
        return sorted(line for line in result.stdout.decode().split("\n") if line)

    def test_offers_options_and_files_where_each_program_takes_them(self):
        cases = [
            # loadmsg: options, and exports wherever a file name may stand, as many as are given
            ("loadmsg", ["-"], ["--", "--help", "--version", "-d", "-h"]),
            ("loadmsg", ["--v"], ["--version"]),
            ("loadmsg", ["ex"], ["exdir", "export1.txt", "export2.txt"]),
            ("loadmsg", ["-d", "export1.txt", "export"], ["export1.txt", "export2.txt"]),
            ("loadmsg", ["--", "-"], ["-hoy.txt"]),  # after "--" a word that begins with "-" is a file
            ("loadmsg", ["--", "export1.txt", "-"], ["-hoy.txt"]),
            # snapmsg: options or the body file first, the body file after "--", then nothing
            ("snapmsg", ["-"], ["--", "--help", "--version", "-h"]),
            ("snapmsg", ["bo"], ["body.txt"]),
            ("snapmsg", ["--", "-"], ["-hoy.txt"]),
            ("snapmsg", ["body.txt", ""], []),
            ("snapmsg", ["--", "body.txt", "ex"], []),
            # dumpmsg: options anywhere, a file for -o, nothing for the values of the filters
            ("dumpmsg", [""], DUMPMSG_OPTIONS),
            ("dumpmsg", ["--list", "--c"], ["--count"]),
            ("dumpmsg", ["-o", "ex"], ["exdir", "export1.txt", "export2.txt"]),
            ("dumpmsg", ["--area", ""], []),
            ("dumpmsg", ["--since", ""], []),
            ("dumpmsg", ["--record", ""], []),
            ("dumpmsg", ["--area", "=", ""], []),  # bash splits --area=TEXT at the "="
            ("dumpmsg", ["--area", "=", "NOT"], []),
            ("dumpmsg", ["--count", "--", ""], []),  # nothing may follow the end of the options
        ]
        for program, words, offered in cases:
            with self.subTest(program=program, words=words):
                self.assertEqual(offered, self.complete(program, *words))

    def test_offers_the_options_that_the_help_names(self):
        for program in ("dumpmsg", "loadmsg", "snapmsg"):
            with self.subTest(program):
                result = subprocess.run([PROGRAMS[program], "--help"], capture_output=True, timeout=30,
                                        env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"})
                self.assertEqual(0, result.returncode)
                # An option in the help is a word of dashes and letters that no letter, digit or dash
                # stands before: "-d", "[-d]", "--area TEXTO", not the "-MM" of "AAAA-MM-DD".
                named = set(re.findall(r"(?<![\w/-])--?[A-Za-z][A-Za-z-]*", result.stdout.decode("ascii", "replace")))
                offered = set(self.complete(program, "-")) - {"--"}
                self.assertEqual(sorted(named), sorted(offered))


def main(arguments):
    global COMPLETIONS
    if len(arguments) != 5:
        print(__doc__)
        return 1
    COMPLETIONS = arguments[1]
    PROGRAMS.update(zip(("dumpmsg", "loadmsg", "snapmsg"), arguments[2:]))
    program = unittest.main(argv=[arguments[0], "-v"], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
