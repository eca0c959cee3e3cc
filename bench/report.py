#!/usr/bin/env python3
"""Write RESULTS.md from the measurements bench/run.sh leaves in RESULTS_DIR.

  report.py RESULTS_DIR OUT.md
"""

import datetime
import glob
import json
import os
import re
import sys

ORDER = ["floor", "zarn", "makedepend", "clang-scan-deps", "gcc-MM-xargs", "gcc-MM"]


def rank(name):
    for i, p in enumerate(ORDER):
        if name == p or (name.startswith(p) and p not in ("gcc-MM",)):
            return i
    return len(ORDER)


def load(d):
    rows = {}
    for js in glob.glob(os.path.join(d, "*.json")):
        name = os.path.basename(js)[:-5]
        try:
            r = json.load(open(js))["results"][0]
        except (ValueError, KeyError, IndexError):
            continue  # a run that did not finish
        times = sorted(r["times"])
        row = {"median": r["median"], "mean": r["mean"], "stddev": r.get("stddev") or 0.0,
               "min": r["min"], "max": r["max"], "runs": len(times),
               "codes": sorted(set(r.get("exit_codes") or [0]))}
        tv = os.path.join(d, name + ".time")
        m = re.search(r"Maximum resident set size \(kbytes\): (\d+)",
                      open(tv).read()) if os.path.exists(tv) else None
        row["rss"] = int(m.group(1)) / 1024 if m else None
        row["cmd"] = open(os.path.join(d, name + ".cmd")).read().strip()
        rows[name] = row
    return rows


def tree_info(path):
    srcs = open(os.path.join(path, "sources.rsp")).read().split()
    files = open(os.path.join(path, "files.txt")).read().split()
    size = sum(os.path.getsize(os.path.join(path, f)) for f in files)
    return len(srcs), len(files), size


def fmt_t(s):
    if s < 1:
        return "%.1f ms" % (s * 1000)
    return "%.2f s" % s


def main():
    resdir, outmd = sys.argv[1], sys.argv[2]
    outdir = os.path.dirname(resdir)
    ncpu = os.cpu_count()
    trees = sorted((d for d in os.listdir(resdir) if os.path.isdir(os.path.join(resdir, d))),
                   key=lambda d: (d == "usr", int(d[1:]) if d[1:].isdigit() else 0, d[0] == "d"))
    data = {t: load(os.path.join(resdir, t)) for t in trees}
    checks = open(os.path.join(resdir, "checks.txt")).read().strip().splitlines() \
        if os.path.exists(os.path.join(resdir, "checks.txt")) else []
    cpu = ""
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    revfile = os.path.join(outdir, "build", "zarn.rev")
    rev = open(revfile).read().strip() if os.path.exists(revfile) else "?"

    w = []
    w.append("# zarn benchmark results\n")
    w.append("Written by `bench/run.sh` (see bench/README.md) on %s, zarn at commit %s; "
             "%d cores (`nproc`), %s. The machine carries other load, so compare the "
             "ratios within one run rather than times across runs.\n"
             % (datetime.date.today().isoformat(), rev or "?", ncpu, cpu or "unknown CPU"))
    w.append("Times are hyperfine medians over warm page-cache runs; spread is the "
             "standard deviation and the min…max range. Max RSS is one run under "
             "`/usr/bin/time -v`; for `xargs` commands it is the largest single child "
             "process, not the sum. \"× floor\" is the command's median over the "
             "read-all floor's; \"÷ zarn\" is the command's median over zarn's, so a "
             "value above 1 means zarn is that many times faster.\n")

    w.append("Runs: on 200 and 2,000 sources the floor, zarn and makedepend get 3 warm-up "
             "runs and 10 timed runs, the other peers 1 and 3; on 20,000 the one-process "
             "gcc -MM gets no warm-up and 2 runs; on 100,000 the fast commands get 1 and 5, "
             "the parallel peers none and 2, and the one-process gcc -MM is not run. On "
             "/usr/include many headers stop with `#error` or need headers outside "
             "/usr/include, so gcc and clang-scan-deps exit non-zero there (shown as "
             "\"exit\") although they go through every file; only makedepend exits 0.\n")

    summary = {}
    for t in trees:
        rows = data[t]
        if not rows:
            continue
        path = os.path.join(outdir, t)
        try:
            ns, nf, size = tree_info(path)
            what = "%d sources, %d files, %.1f MiB" % (ns, nf, size / 2**20)
        except OSError:
            ns, what = (int(t[1:]) if t[1:].isdigit() else 0), "?"
        if t == "usr":
            title = "/usr/include, every header a source: " + what
        elif t.startswith("d"):
            title = "`%s`: %s, upper-case DOS names, zarn only" % (t, what)
        elif t.startswith("x"):
            title = "`%s`: %s, dense: about 12 include lines a file" % (t, what)
        else:
            title = "`%s`: %s" % (t, what)
        w.append("\n## %s\n" % title)
        w.append("| command | median | mean ± σ | min … max | runs | max RSS | × floor | ÷ zarn |")
        w.append("|---|---:|---:|---:|---:|---:|---:|---:|")
        floor = rows.get("floor", {}).get("median")
        zarn = rows.get("zarn", {}).get("median")
        for name in sorted(rows, key=lambda n: (rank(n), n)):
            r = rows[name]
            note = "" if r["codes"] == [0] else " (exit %s)" % ",".join(map(str, r["codes"]))
            w.append("| %s%s | %s | %s ± %s | %s … %s | %d | %s | %s | %s |" % (
                name, note, fmt_t(r["median"]), fmt_t(r["mean"]), fmt_t(r["stddev"]),
                fmt_t(r["min"]), fmt_t(r["max"]), r["runs"],
                "%.1f MiB" % r["rss"] if r["rss"] is not None else "?",
                "%.2f" % (r["median"] / floor) if floor else "",
                "%.2f" % (r["median"] / zarn) if zarn else ""))
        summary[t] = (ns, rows)
        w.append("\nCommands (run in `bench/out/%s`):\n" % t)
        w.append("```")
        for name in sorted(rows, key=lambda n: (rank(n), n)):
            w.append(rows[name]["cmd"])
        w.append("```")
        mb = os.path.join(resdir, t, "makedepend.batch")
        if os.path.exists(mb):
            w.append("\nmakedepend runs %s sources a process, the largest batch that stays "
                     "within its file limit on this tree." % open(mb).read().strip())

    # Targets.
    def get(t, name):
        rows = summary.get(t, (0, {}))[1]
        for n, r in rows.items():
            if n == name or n.startswith(name + "-"):
                return r
        return None

    tg = []

    def target(text, ok, detail):
        tg.append("| %s | %s | %s |" % (text, "n/a" if ok is None else ("met" if ok else "**not met**"), detail))

    for t in ("t2000", "t20000", "t100000", "x2000", "x20000", "x100000", "usr"):
        z, f = get(t, "zarn"), get(t, "floor")
        if z and f:
            x = z["median"] / f["median"]
            target("%s: zarn ≤ 2× floor" % t, x <= 2, "%.2f×" % x)
    for t, peer, k in (("t2000", "makedepend", 5), ("t2000", "clang-scan-deps", 5),
                       ("t20000", "clang-scan-deps", 10)):
        z, p = get(t, "zarn"), get(t, peer)
        if z and p:
            x = p["median"] / z["median"]
            target("%s: zarn ≥ %d× faster than %s" % (t, k, peer), x >= k, "%.2f×" % x)
    for s in ("t", "x"):
        z2, z100 = get(s + "2000", "zarn"), get(s + "100000", "zarn")
        if z2 and z100:
            a = z2["median"] / summary[s + "2000"][0]
            b = z100["median"] / summary[s + "100000"][0]
            target("%s: time a source at 100,000 ≤ 1.3× at 2,000" % s, b <= 1.3 * a,
                   "%.1f µs vs %.1f µs (%.2f×)" % (b * 1e6, a * 1e6, b / a))
        z = get(s + "20000", "zarn")
        if z and z["rss"] is not None:
            target("%s20000: zarn max RSS ≤ 64 MiB" % s, z["rss"] <= 64, "%.1f MiB" % z["rss"])
        z = get(s + "100000", "zarn")
        if z and z["rss"] is not None:
            target("%s100000: zarn max RSS ≤ 256 MiB" % s, z["rss"] <= 256, "%.1f MiB" % z["rss"])
    if "usr" in summary:
        z = get("usr", "zarn")
        slower = []
        for n, r in summary["usr"][1].items():
            if n in ("zarn", "floor") or r["codes"] != [0]:
                continue
            slower.append((n, r["median"] / z["median"]))
        if z:
            target("/usr/include: zarn faster than every peer that completes it",
                   all(x > 1 for _, x in slower),
                   ", ".join("%s %.2f×" % s for s in sorted(slower)) or "no peer completed")
    same = [c for c in checks if "vs gcc" in c]
    if same:
        target("same dependency sets as gcc -MM on every generated tree",
               all("all the same" in c for c in same), "%d trees" % len(same))
    w.append("\n## Targets\n")
    w.append("| target | status | measured |")
    w.append("|---|---|---|")
    w += tg

    w.append("\n## Checks\n")
    w.append("Every tree of `bench/gentree.py` is read back by `bench/checktree.py` (every include "
             "exists with the case written, quoted names resolve to the same file beside "
             "the source and beside the includer, the only conditionals are include "
             "guards, no cycles). zarn's rules are compared with gcc -MM's as sets per "
             "source (`bench/samedeps.py`), with the checker's own depth-first walk in "
             "order, and on the upper-case DOS tree with zarn's rules for the plain tree "
             "of the same seed. The dense trees of `bench/densetree.py`, which have "
             "cycles ended by include guards, are compared with gcc -MM as sets.\n")
    w.append("```")
    w += checks
    w.append("```")

    prof = os.path.join(outdir, "profile.md")
    if os.path.exists(prof):
        w.append("\n" + open(prof).read().strip())
    open(outmd, "w").write("\n".join(w) + "\n")


if __name__ == "__main__":
    main()
