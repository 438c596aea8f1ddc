#!/usr/bin/env python3
"""Writes a libFuzzer dictionary of the names the programs know: verbs, text
primitives, option and colour names (kzat/compiler), built-in functions
(lib/expr/fn.cpp) and the words of graph blocks.

usage: make_dict.py SOURCE_DIR OUT_FILE
"""
import re
import sys

SOURCES = ["kzat/compiler/verbs.h", "kzat/compiler/keyword.cpp", "kzat/compiler/names.cpp",
           "lib/expr/fn.cpp", "kzat/graph/graph.cpp", "kzat/graph/gstate.cpp", "kzat/graph/dataset.cpp",
           "kzat/graph/key.cpp"]
# Table entries ({"NAME", ...}), the verb list's names (X(id, code, "NAME", ...)
# and S(id, "NAME")) and the words graph lines compare with (w == "NAME").
PATTERNS = [re.compile(r'\{"([^"\\]+)",'), re.compile(r'\b[XS]\(\w+,[^"\n]*"([^"]+)"'),
            re.compile(r'== "([A-Z0-9%$]+)"')]


def main():
    src, out = sys.argv[1], sys.argv[2]
    words = set()
    for name in SOURCES:
        text = open(f"{src}/{name}", encoding="utf-8").read()
        for pattern in PATTERNS:
            words.update(w for w in pattern.findall(text) if w.strip())
    with open(out, "w") as f:
        for w in sorted(words):
            f.write('"%s"\n' % w.lower())
            if w.isalpha():
                f.write('"\\\\%s"\n' % w.lower())  # as a text primitive
        for extra in ["begin graph\n", "end graph\n", "begin text\n", "end text\n", "sub ", "end sub\n",
                      "for i = 1 to ", "next i\n", " from 0 to 1 step ", "\\def\\", "#1"]:
            f.write('"%s"\n' % extra.replace("\\", "\\\\").replace("\n", "\\x0A"))


if __name__ == "__main__":
    main()
