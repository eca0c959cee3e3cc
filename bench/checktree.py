#!/usr/bin/env python3
"""Check that a tree from gentree.py is one every scanner reads the same way.

Reads the tree back from disk (not from the generator's model) and checks:
every include names a file that exists with the exact case written; a quoted
name resolves to the same file beside the source named on the command line
as beside the including header; the only conditionals are include guards
around whole headers; the include graph has no cycles. With --expect FILE it
writes each source's dependencies, depth first in order of first discovery,
one 'source: deps' line per source.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^#include\s*(?:"([^"]*)"|<([^>]*)>)')
DIRECTIVE = re.compile(r"^\s*#\s*(\w+)")


def fail(msg):
    sys.exit("checktree: " + msg)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tree")
    ap.add_argument("--expect")
    a = ap.parse_args()
    label = os.path.basename(os.path.abspath(a.tree))
    os.chdir(a.tree)
    idirs = open("iflags").read().split()
    sources = open("sources.rsp").read().split()
    # Exact-case lookups: build the set of every file on disk once.
    ondisk = set()
    for d, _, names in os.walk("."):
        for n in names:
            ondisk.add(os.path.normpath(os.path.join(d, n)))

    parsed = {}

    def parse(path, is_header):
        got = parsed.get(path)
        if got is not None:
            return got
        with open(path, "rb") as f:
            lines = f.read().decode("ascii").split("\n")
        lines = [l.rstrip("\r") for l in lines]
        incs = []
        conds = []
        for no, line in enumerate(lines, 1):
            m = DIRECTIVE.match(line)
            if not m:
                continue
            word = m.group(1)
            if word == "include":
                mi = INCLUDE.match(line)
                if not mi:
                    fail("%s:%d: include line not in plain form" % (path, no))
                incs.append((mi.group(1) if mi.group(1) is not None else mi.group(2),
                             mi.group(1) is not None, no))
            elif word != "define":
                conds.append((no, word, line))
        if is_header:
            body = [c for c in conds]
            ok = (len(body) == 2 and body[0][1] == "ifndef" and body[1][1] == "endif"
                  and body[1][0] == max(i for i, l in enumerate(lines, 1) if l.strip()))
            guard = body[0][2].split()[1] if ok else None
            if not ok or not any(l.strip() == "#define " + guard for l in lines):
                fail("%s: conditionals other than one include guard" % path)
            if any(no < body[0][0] for _, _, no in incs):
                fail("%s: include outside its guard" % path)
        elif conds:
            fail("%s:%d: conditional in a source" % (path, conds[0][0]))
        parsed[path] = incs
        return incs

    def lookup(name, dirs):
        for d in dirs:
            p = os.path.normpath(os.path.join(d, name))
            if p in ondisk:
                return p
        return None

    deps = {}
    with open(a.expect, "w") if a.expect else open(os.devnull, "w") as out:
        for src in sources:
            srcdir = os.path.dirname(src)
            seen = []
            seenset = set()
            stack = []

            def walk(path, is_header):
                stack.append(path)
                for name, quoted, no in parse(path, is_header):
                    if quoted:
                        ours = lookup(name, [srcdir] + idirs)
                        theirs = lookup(name, [os.path.dirname(path)] + idirs)
                        if ours != theirs:
                            fail("%s:%d: \"%s\" is %s beside the source %s but %s "
                                 "beside the includer" % (path, no, name, ours, src, theirs))
                    else:
                        ours = lookup(name, idirs)
                    if ours is None:
                        fail("%s:%d: %s not found" % (path, no, name))
                    if ours in stack:
                        fail("%s: include cycle through %s" % (src, ours))
                    if ours not in seenset:
                        seenset.add(ours)
                        seen.append(ours)
                        walk(ours, True)
                stack.pop()

            walk(src, False)
            deps[src] = seen
            out.write("%s: %s\n" % (src, " ".join(seen)))
    total = sum(len(v) for v in deps.values())
    print("checktree: %s: %d sources, %d files read, %.1f dependencies a source"
          % (label, len(sources), len(parsed), total / max(1, len(sources))))


if __name__ == "__main__":
    main()
