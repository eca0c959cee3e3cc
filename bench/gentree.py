#!/usr/bin/env python3
"""Write a synthetic C source tree for timing dependency scanners.

The same --sources and --seed always give the same tree. Layout under --out:

  srcNN/      sources (*.c) and headers local to that directory
  inc/        project headers: flat base headers and module directories mNNN/
  ext/        third-party style modules xNN/, reached with <...>
  sys/        system-style headers reached from every source, with <...>
  sources.rsp one source path a line
  files.txt   every file of the tree, one a line
  iflags      the include directories, one a line, in search order

Every quoted name resolves to the same file whether it is looked up beside
the source named on the command line or beside the including header: local
headers are included only from their own directory, and every other quoted
name is a path relative to an include directory that exists nowhere else.
The only conditionals are include guards. With --dos some directories and
files are upper case on disk and include lines vary in case and use '\\';
the include graph is the same as without --dos for the same seed.
"""

import argparse
import json
import os
import random
import sys

WORDS = (
    "alloc buf cache chan clock conf conn crc ctx dev dict disk dma elem "
    "env err event fifo file flag font fs gfx hash heap hook icon ipc item "
    "joy kbd key lex link list lock log map mem menu msg mux net node obj "
    "opt page pal parse path pipe pool port proc queue rand rect reg res "
    "ring rle scan sched seg sem shell sock sort sound spool stack stat str "
    "sym task term text time timer tok tree tty type uart undo unit util "
    "vec video view vol wait win word xfer zip"
).split()

TYPES = ("int", "long", "unsigned", "char *", "const char *", "void *",
         "short", "unsigned long", "size_t_", "struct node *")


class Text:
    """Cheap, varied C text for file bodies."""

    def __init__(self, rnd):
        self.r = rnd

    def ident(self):
        r = self.r
        return "%s_%s%d" % (r.choice(WORDS), r.choice(WORDS), r.randrange(100))

    def comment(self):
        r = self.r
        words = " ".join(r.choice(WORDS) for _ in range(r.randrange(4, 14)))
        if r.random() < 0.5:
            return ["/* %s */" % words]
        return ["/*", " * %s" % words,
                " * %s" % " ".join(r.choice(WORDS) for _ in range(8)), " */"]

    def decl(self):
        r = self.r
        k = r.randrange(5)
        if k == 0:
            return ["#define %s %d" % (self.ident().upper(), r.randrange(1 << 16))]
        if k == 1:
            name = self.ident()
            lines = ["struct %s {" % name]
            for _ in range(r.randrange(2, 7)):
                lines.append("    %s %s;" % (r.choice(TYPES), self.ident()))
            lines.append("};")
            return lines
        if k == 2:
            return ["typedef %s %s_t;" % (r.choice(TYPES), self.ident())]
        args = ", ".join("%s %s" % (r.choice(TYPES), self.ident())
                         for _ in range(r.randrange(0, 4))) or "void"
        return ["extern %s %s(%s);" % (r.choice(TYPES), self.ident(), args)]

    def function(self):
        r = self.r
        name = self.ident()
        lines = ["", "static int %s(int a, int b)" % name, "{"]
        lines.append("    int %s = a;" % self.ident())
        for _ in range(r.randrange(3, 20)):
            k = r.randrange(4)
            if k == 0:
                lines.append("    if (a > %d)" % r.randrange(1000))
                lines.append("        b += a * %d;" % r.randrange(1, 9))
            elif k == 1:
                lines.append("    for (a = 0; a < %d; a++)" % r.randrange(64))
                lines.append("        b ^= (b << 3) + \"%s\"[a & 3];"
                             % r.choice(WORDS))
            elif k == 2:
                lines.append("    b = %s(b, a);" % self.ident())
            else:
                lines.append("    /* %s %s */" % (r.choice(WORDS), r.choice(WORDS)))
        lines.append("    return b;")
        lines.append("}")
        return lines


class Header:
    __slots__ = ("path", "name", "kind", "incs", "guard")

    def __init__(self, path, name, kind):
        self.path = path      # path on disk relative to the tree root
        self.name = name      # the name used in include lines
        self.kind = kind      # 'sys', 'ext', 'inc' or 'local'
        self.incs = []        # (header, quoted) in order
        self.guard = "Z_" + "".join(
            c if c.isalnum() else "_" for c in path).upper()


def build(n, seed):
    r = random.Random(seed)
    headers = []

    # System-style headers: a chain of configuration headers that every
    # top-level one ends up including, plus leaves.
    syscfg = [Header("sys/zsys/%s.h" % w, "zsys/%s.h" % w, "sys")
              for w in ("cdefs", "feat", "wordsize", "types", "limits",
                        "endian", "align", "stdarg", "errno", "select")]
    for a, b in zip(syscfg, syscfg[1:]):
        a.incs.append((b, False))
    sysleaf = [Header("sys/zsys/%s_%d.h" % (r.choice(WORDS), i), "", "sys")
               for i in range(40)]
    for h in sysleaf:
        h.name = h.path[len("sys/"):]
    systop = [Header("sys/zc_%s.h" % w, "zc_%s.h" % w, "sys")
              for w in ("stdio", "stdlib", "string", "ctype", "time", "math",
                        "signal", "setjmp", "stddef", "assert", "locale",
                        "float", "io", "dos", "conio", "process", "fcntl",
                        "stat", "dir", "mem")]
    for i, h in enumerate(systop):
        h.incs.append((syscfg[0], False))
        for leaf in r.sample(sysleaf, r.randrange(1, 6)):
            h.incs.append((leaf, False))
        if i + 1 < len(systop) and r.random() < 0.3:
            h.incs.append((systop[i + 1], False))
    for i, h in enumerate(sysleaf):
        if r.random() < 0.5:
            h.incs.append((syscfg[r.randrange(2, len(syscfg))], False))
        if i + 1 < len(sysleaf) and r.random() < 0.3:
            h.incs.append((sysleaf[r.randrange(i + 1, len(sysleaf))], False))
    headers += syscfg + sysleaf + systop

    # Flat project base headers in inc/, included with quotes.
    base = [Header("inc/%s_%s%d.h" % (r.choice(WORDS), r.choice(WORDS), i),
                   "", "inc") for i in range(30)]
    for h in base:
        h.name = h.path[len("inc/"):]
    for i, h in enumerate(base):
        for j in sorted(r.sample(range(i + 1, len(base)),
                                 min(len(base) - i - 1, r.randrange(0, 3)))):
            h.incs.append((base[j], True))
        if r.random() < 0.6:
            h.incs.append((r.choice(systop), False))
    headers += base

    # Third-party modules in ext/, always reached with <...>.
    ext = []
    for m in range(max(3, n // 2000)):
        mod = [Header("ext/x%02d/%s%d.h" % (m, r.choice(WORDS), i), "", "ext")
               for i in range(r.randrange(5, 15))]
        for h in mod:
            h.name = h.path[len("ext/"):]
        for i, h in enumerate(mod):
            if i + 1 < len(mod) and r.random() < 0.6:
                h.incs.append((mod[i + 1], False))
            if r.random() < 0.5:
                h.incs.append((r.choice(systop), False))
        ext.append(mod)
        headers += mod

    # Project modules inc/mNNN/: fan-out and chains inside a module, rare
    # links to the next few modules (so the graph has no cycles), base and
    # system headers.
    nmod = max(4, n // 100)
    mods = []
    for m in range(nmod):
        mod = [Header("inc/m%03d/%s_%s.h" % (m, WORDS[(m * 7 + i) % len(WORDS)],
                                             r.choice(WORDS)), "", "inc")
               for i in range(r.randrange(10, 40))]
        seen = set()
        for i, h in enumerate(mod):
            while h.path in seen:
                h.path = h.path[:-2] + "x.h"
            seen.add(h.path)
            h.name = h.path[len("inc/"):]
        mods.append(mod)
    for m, mod in enumerate(mods):
        for i, h in enumerate(mod):
            k = len(mod) - i - 1
            if k and r.random() < 0.5:
                h.incs.append((mod[i + 1], True))
            for j in sorted(r.sample(range(i + 1, len(mod)), min(k, r.randrange(0, 3)))):
                if (mod[j], True) not in h.incs:
                    h.incs.append((mod[j], True))
            if r.random() < 0.5:
                h.incs.append((r.choice(base), True))
            if r.random() < 0.4:
                h.incs.append((r.choice(systop), False))
            if r.random() < 0.05 and m + 1 < nmod:
                other = mods[r.randrange(m + 1, min(nmod, m + 6))]
                h.incs.append((r.choice(other), r.random() < 0.5))
            if r.random() < 0.05:
                h.incs.append((r.choice(r.choice(ext)), False))
            r.shuffle(h.incs)
        headers += mod

    # Source directories with their own local headers.
    ndir = min(32, max(4, n // 500))
    sources = []
    per = [n // ndir + (1 if d < n % ndir else 0) for d in range(ndir)]
    k = 0
    for d in range(ndir):
        dname = "src%02d" % d
        local = [Header("%s/l_%s%d.h" % (dname, r.choice(WORDS), i), "", "local")
                 for i in range(max(2, per[d] // 10))]
        for h in local:
            h.name = h.path[len(dname) + 1:]
        lo = d * nmod // ndir
        hi = max(lo + 1, (d + 1) * nmod // ndir)
        for i, h in enumerate(local):
            if i + 1 < len(local) and r.random() < 0.4:
                h.incs.append((local[r.randrange(i + 1, len(local))], True))
            if r.random() < 0.5:
                h.incs.append((r.choice(mods[r.randrange(lo, hi)]), True))
        headers += local
        for _ in range(per[d]):
            path = "%s/%s_%s%05d.c" % (dname, r.choice(WORDS), r.choice(WORDS), k)
            k += 1
            incs = []
            for h in r.sample(systop, r.randrange(2, 6)):
                incs.append((h, False))
            if r.random() < 0.5:
                incs.append((r.choice(base), True))
            for _ in range(r.randrange(1, 4)):
                if r.random() < 0.8:
                    mod = mods[r.randrange(lo, hi)]
                else:
                    mod = r.choice(mods)
                for h in r.sample(mod, min(len(mod), r.randrange(1, 4))):
                    incs.append((h, r.random() < 0.7))
            if r.random() < 0.2:
                incs.append((r.choice(r.choice(ext)), False))
            for h in r.sample(local, min(len(local), r.randrange(0, 3))):
                incs.append((h, True))
            dedup = []
            for x in incs:
                if x not in dedup:
                    dedup.append(x)
            sources.append((path, dedup))
    return headers, sources


def dosify(path, rd, upper_dirs):
    """Upper-case some directories (fixed per directory) and some files."""
    parts = path.split("/")
    out = []
    for i in range(len(parts) - 1):
        key = "/".join(parts[:i + 1])
        out.append(parts[i].upper() if key in upper_dirs else parts[i])
    out.append(parts[-1].upper() if rd.random() < 0.35 else parts[-1])
    return "/".join(out)


def vary_name(name, rd):
    if rd.random() < 0.2:
        name = name.upper()
    elif rd.random() < 0.1:
        name = name.capitalize()
    if rd.random() < 0.3:
        name = name.replace("/", "\\")
    return name


def write(out, headers, sources, seed, dos):
    t = Text(random.Random(seed + 1))
    rd = random.Random(seed + 2)
    crlf = random.Random(seed + 3)
    dirs = set()
    for h in headers:
        dirs.add(os.path.dirname(h.path))
    for p, _ in sources:
        dirs.add(os.path.dirname(p))
    upper_dirs = set()
    if dos:
        for d in sorted(dirs):
            parts = d.split("/")
            for i in range(len(parts)):
                key = "/".join(parts[:i + 1])
                if key not in ("inc", "ext", "sys") and rd.random() < 0.3:
                    upper_dirs.add(key)
        ondisk = {}
        for h in headers:
            ondisk[h.path] = dosify(h.path, rd, upper_dirs)
        for p, _ in sources:
            ondisk[p] = dosify(p, rd, upper_dirs)
    else:
        ondisk = None

    def disk(p):
        return ondisk[p] if ondisk else p

    made = set()
    allfiles = []

    def emit(path, lines):
        real = disk(path)
        d = os.path.join(out, os.path.dirname(real))
        if d not in made:
            os.makedirs(d, exist_ok=True)
            made.add(d)
        eol = "\r\n" if crlf.random() < 0.3 else "\n"
        with open(os.path.join(out, real), "w", newline="") as f:
            f.write(eol.join(lines) + eol)
        allfiles.append(real)

    def incline(h, quoted):
        name = vary_name(h.name, rd) if dos else h.name
        line = ('#include "%s"' if quoted else "#include <%s>") % name
        if t.r.random() < 0.1:
            line += "  /* %s */" % t.r.choice(WORDS)
        return line

    for h in headers:
        lines = t.comment() + ["#ifndef " + h.guard, "#define " + h.guard, ""]
        for inc, quoted in h.incs:
            if t.r.random() < 0.3:
                lines += t.decl()
            lines.append(incline(inc, quoted))
        lines.append("")
        for _ in range(t.r.randrange(3, 25)):
            if t.r.random() < 0.2:
                lines += t.comment()
            lines += t.decl()
        lines += ["", "#endif"]
        emit(h.path, lines)

    for path, incs in sources:
        lines = t.comment()
        for inc, quoted in incs:
            lines.append(incline(inc, quoted))
        lines.append("")
        for _ in range(t.r.randrange(2, 8)):
            lines += t.decl()
        for _ in range(t.r.randrange(2, 12)):
            lines += t.function()
        emit(path, lines)

    with open(os.path.join(out, "sources.rsp"), "w") as f:
        for p, _ in sources:
            f.write(disk(p) + "\n")
    with open(os.path.join(out, "files.txt"), "w") as f:
        for p in allfiles:
            f.write(p + "\n")
    with open(os.path.join(out, "iflags"), "w") as f:
        f.write("inc\next\nsys\n")
    # clang-scan-deps reads its work from a compilation database.
    root = os.path.abspath(out)
    db = [{"directory": root, "file": disk(p),
           "arguments": ["clang", "-c", disk(p), "-o", os.path.splitext(disk(p))[0] + ".o",
                         "-Iinc", "-Iext", "-Isys"]}
          for p, _ in sources]
    with open(os.path.join(out, "compile_commands.json"), "w") as f:
        json.dump(db, f, indent=0)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--sources", type=int, required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--out", required=True)
    ap.add_argument("--dos", action="store_true",
                    help="upper-case names on disk, varied case in include lines")
    a = ap.parse_args()
    if os.path.exists(a.out) and os.listdir(a.out):
        sys.exit("gentree: %s exists and is not empty" % a.out)
    headers, sources = build(a.sources, a.seed)
    write(a.out, headers, sources, a.seed, a.dos)
    print("gentree: %d sources, %d headers in %s"
          % (len(sources), len(headers), a.out))


if __name__ == "__main__":
    main()
