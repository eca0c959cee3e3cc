#!/usr/bin/env python3
"""Compare dependency rules written by zarn with those of another tool.

  samedeps.py SOURCES ZARN_OUT OTHER_OUT [--other-format make|lines] [--order]

SOURCES lists the sources in the order given to zarn; ZARN_OUT is zarn's
output for them. OTHER_OUT is either make rules in the same order (gcc -MM)
or 'source: deps' lines (checktree.py --expect). Dependencies are compared
as sets per source after lower-casing and turning '\\' into '/', leaving out
the source itself. With --order the lists must also agree in order (for the
checktree oracle, which lists depth first in order of first discovery).
"""

import argparse
import os
import sys


def norm(p):
    p = p.lower().replace("\\", "/")
    while p.startswith("./"):
        p = p[2:]
    return p


def rules(path):
    """Make rules as (target, [deps]) in file order."""
    out = []
    cur = None
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    for line in text.split("\n"):
        line = line.rstrip("\r")
        if not line.strip():
            continue
        words = line.split()
        if not line[0].isspace():
            if cur is not None and cur[2]:
                sys.exit("samedeps: %s: rule ends in a continuation" % path)
            cur = [words[0], [], False]
            out.append(cur)
            words = words[1:]
            if not cur[0].endswith(":"):
                # 'target :' or 'target:dep' forms are not written by zarn or gcc.
                sys.exit("samedeps: %s: bad rule start %r" % (path, line[:60]))
        elif cur is None:
            sys.exit("samedeps: %s: continuation before any rule" % path)
        cur[2] = bool(words) and words[-1] == "\\"
        cur[1] += [w for w in words if w != "\\"]
    return [(t[:-1], d) for t, d, _ in out]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("sources")
    ap.add_argument("zarn")
    ap.add_argument("other")
    ap.add_argument("--other-format", choices=("make", "lines"), default="make")
    ap.add_argument("--order", action="store_true")
    ap.add_argument("--max-report", type=int, default=5)
    a = ap.parse_args()
    sources = open(a.sources).read().split()
    ours = rules(a.zarn)
    if a.other_format == "make":
        theirs = rules(a.other)
    else:
        theirs = []
        for line in open(a.other):
            src, _, deps = line.partition(":")
            theirs.append((src, deps.split()))
    if len(ours) != len(sources) or len(theirs) != len(sources):
        sys.exit("samedeps: %d sources, %d zarn rules, %d other rules"
                 % (len(sources), len(ours), len(theirs)))
    bad = 0
    n = 0
    for src, (zt, zd), (_, od) in zip(sources, ours, theirs):
        s = norm(src)
        stem = os.path.splitext(os.path.basename(s))[0]
        if os.path.splitext(os.path.basename(norm(zt)))[0] != stem:
            sys.exit("samedeps: zarn rule %r is not for %s" % (zt, src))
        zl = [norm(d) for d in zd if norm(d) != s]
        ol = [norm(d) for d in od if norm(d) != s]
        n += len(set(ol))
        zs, os_ = set(zl), set(ol)
        if len(zl) != len(zs):
            bad += 1
            if bad <= a.max_report:
                print("samedeps: %s: zarn lists a header twice" % src)
        elif zs != os_:
            bad += 1
            if bad <= a.max_report:
                print("samedeps: %s: only zarn: %s; only other: %s"
                      % (src, sorted(zs - os_)[:5], sorted(os_ - zs)[:5]))
        elif a.order and zl != ol:
            bad += 1
            if bad <= a.max_report:
                i = next(i for i, (x, y) in enumerate(zip(zl, ol)) if x != y)
                print("samedeps: %s: order differs at %d: zarn %s, other %s"
                      % (src, i, zl[i], ol[i]))
    if bad:
        print("samedeps: %d of %d sources differ" % (bad, len(sources)))
        sys.exit(1)
    print("samedeps: %d sources, %d dependencies, all the same%s"
          % (len(sources), n, " (and in the same order)" if a.order else ""))


if __name__ == "__main__":
    main()
