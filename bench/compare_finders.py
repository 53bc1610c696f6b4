#!/usr/bin/env python3
"""Runs duplicate-finder-cli and other duplicate finders side by side.

    bench/compare_finders.py [--profiles tiny,home] [--runs 5] [--root /tmp/brx-bench] [--cold]

Generates the corpora with ../shared/bench/gen_corpus.py when missing, installs
fdupes, jdupes, rdfind, rmlint and duff from Debian's packages when missing,
checks that every tool finds the groups of the corpus' ground truth, and prints
each tool's median wall time, median CPU time, peak memory and its ratio to ours.

Warm (the default), every tool runs once before it is measured. With --cold the
page cache is emptied before every run (`sync; echo 3 > /proc/sys/vm/drop_caches`,
which needs root); where that is refused, every file of the corpus is evicted
with posix_fadvise(DONTNEED) instead, which leaves folders and inodes cached, and
the table says so. The floor is what no finder can beat: walking the tree with
find(1) and then reading every file of the truth's groups once with cat(1), 16 at a time.
The load average before and after each tool is printed: on a shared machine the
figures of a busy minute are noisy.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
GEN = os.path.join(REPO, "..", "shared", "bench", "gen_corpus.py")
PACKAGES = {"/usr/bin/time": "time", "fdupes": "fdupes", "jdupes": "jdupes", "rdfind": "rdfind", "rmlint": "rmlint", "duff": "duff"}


def ensure_tools():
    missing = [pkg for tool, pkg in PACKAGES.items() if shutil.which(tool) is None]
    if missing:
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        subprocess.run(sudo + ["apt-get", "update", "-q"], check=True)
        subprocess.run(sudo + ["apt-get", "install", "-y", "-q"] + missing, check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def ensure_corpus(root, profile):
    tree = os.path.join(root, profile)
    truth = os.path.join(root, profile + ".truth.json")
    if not (os.path.isdir(tree) and os.path.exists(truth)):
        print(f"generating the {profile} corpus in {tree} ...", file=sys.stderr)
        subprocess.run([sys.executable, GEN, "--profile", profile, "--seed", "1", "--out", tree], check=True)
    with open(truth) as f:
        groups = json.load(f)["groups"]
    return tree, {frozenset(g) for g in groups}


def parse_blank_separated(text):
    groups, current = [], []
    for line in text.split("\n"):
        if line.strip() == "":
            if current:
                groups.append(current)
            current = []
        else:
            current.append(line)
    if current:
        groups.append(current)
    return groups


def parse_duff(text):
    groups = []
    for line in text.split("\n"):
        if " files in cluster " in line and line.endswith(")"):
            groups.append([])
        elif line and groups:
            groups[-1].append(line)
    return groups


def parse_rdfind(path):
    by_id = {}
    with open(path, errors="surrogateescape") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            parts = line.rstrip("\n").split(" ", 7)
            by_id.setdefault(abs(int(parts[1])), []).append(parts[7])
    return [g for g in by_id.values() if len(g) > 1]


def drop_caches(tree):
    """Empties the page cache; returns how: "drop_caches" or "fadvise"."""
    subprocess.run(["sync"], check=False)
    try:
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
        return "drop_caches"
    except OSError:
        pass
    for folder, _, names in os.walk(tree):
        for name in names:
            try:
                fd = os.open(os.path.join(folder, name), os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
            except OSError:
                continue
            try:
                os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
            finally:
                os.close(fd)
    return "fadvise"


def run_floor(tree, truth, work):
    """Walks the tree with find, then reads every file of the truth's groups once with cat, 16 at a time."""
    files = [os.path.join(tree, p) for g in truth for p in g]
    listing = os.path.join(work, "floor.list")
    with open(listing, "wb") as f:
        f.write(b"\0".join(os.fsencode(p) for p in files) + b"\0")
    start = time.perf_counter()
    subprocess.run(["find", tree, "-type", "f", "-printf", "%s %T@\\n"], stdout=subprocess.DEVNULL, check=True)
    walked = time.perf_counter()
    with open(listing, "rb") as f:
        subprocess.run(["xargs", "-0", "-P", "16", "-n", "256", "cat"], stdin=f, stdout=subprocess.DEVNULL, check=True)
    end = time.perf_counter()
    return end - start, walked - start


def load():
    return os.getloadavg()[0]


def tools(cli, tree, work, baseline=None):
    out = lambda name: os.path.join(work, name)
    before = [("before", [baseline, "search", "--hidden", "--format", "fdupes", tree], None)] if baseline else []
    return before + [
        # A first search: the digest cache of earlier runs would spare reads
        # no other tool can spare (bench/digest_cache.py measures it).
        ("ours", [cli, "search", "--hidden", "--no-cache", "--format", "fdupes", tree], None),
        ("jdupes", ["jdupes", "-r", "-q", tree], None),
        ("duff", ["duff", "-r", "-a", "-z", "-p", tree], None),
        ("fdupes", ["fdupes", "-r", "-n", "-q", tree], None),
        ("rdfind", ["rdfind", "-dryrun", "true", "-outputname", out("rdfind.txt"), tree], out("rdfind.txt")),
        ("rmlint", ["rmlint", "-T", "df", "--hidden", "-o", "fdupes:" + out("rmlint.txt"), tree], out("rmlint.txt")),
    ]


def run_once(cmd, cwd):
    # GNU time measures the tool alone; the memory of a child forked from this
    # script would count the script's own pages too.
    stats = os.path.join(cwd, "time.txt")
    start = time.perf_counter()
    proc = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", stats] + cmd, cwd=cwd,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    with open(stats) as f:
        user, system, rss_kb = f.read().split()[-3:]
    return wall, float(user) + float(system), int(rss_kb) / 1024.0, proc.stdout, proc.returncode


def groups_of(name, output, outfile, tree):
    if name == "rdfind":
        groups = parse_rdfind(outfile)
    elif name == "duff":
        groups = parse_duff(output.decode("utf-8", "surrogateescape"))
    elif outfile:
        with open(outfile, errors="surrogateescape") as f:
            groups = parse_blank_separated(f.read())
    else:
        groups = parse_blank_separated(output.decode("utf-8", "surrogateescape"))
    rel = lambda p: os.path.relpath(p, tree)
    return {frozenset(rel(p) for p in g) for g in groups}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--profiles", default="tiny,home")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--root", default="/tmp/brx-bench")
    ap.add_argument("--cli", default=os.path.join(REPO, "build", "bin", "duplicate-finder-cli"))
    ap.add_argument("--only", default="", help="comma-separated tool names")
    ap.add_argument("--baseline", default="", help="another build of duplicate-finder-cli, shown as 'before'")
    ap.add_argument("--cold", action="store_true", help="empty the page cache before every run")
    ap.add_argument("--no-floor", action="store_true", help="leave out the floor (walk + read the duplicates)")
    args = ap.parse_args()
    if args.runs < 3:
        ap.error("--runs must be at least 3: the tables give medians")
    ensure_tools()
    for profile in args.profiles.split(","):
        tree, truth = ensure_corpus(args.root, profile)
        work = tempfile.mkdtemp(prefix="brx-bench-")
        rows = []
        how = "warm"
        for name, cmd, outfile in tools(args.cli, tree, work, args.baseline or None):
            if args.only and name not in args.only.split(","):
                continue
            before = load()
            samples = []
            if not args.cold:
                run_once(cmd, work)  # warm the page cache and the tool
            for _ in range(args.runs):
                if args.cold:
                    how = drop_caches(tree)
                samples.append(run_once(cmd, work))
            found = groups_of(name, samples[-1][3], outfile, tree)
            walls = [s[0] for s in samples]
            rows.append((name, statistics.median(walls), statistics.median(s[1] for s in samples),
                         max(s[2] for s in samples), found == truth, len(found), walls, before, load()))
        floor = None
        if not args.no_floor:
            work = tempfile.mkdtemp(prefix="brx-bench-")
            before = load()
            samples = []
            if not args.cold:
                run_floor(tree, truth, work)
            for _ in range(args.runs):
                if args.cold:
                    how = drop_caches(tree)
                samples.append(run_floor(tree, truth, work))
            floor = (statistics.median(s[0] for s in samples), statistics.median(s[1] for s in samples),
                     [s[0] for s in samples], before, load())
            shutil.rmtree(work, ignore_errors=True)
        ours = next((r for r in rows if r[0] == "ours"), rows[0] if rows else None)
        mode = "warm" if not args.cold else ("cold" if how == "drop_caches" else "cold (file pages evicted by fadvise)")
        print(f"\n{profile}: {len(truth)} groups in the truth, median of {args.runs} {mode} runs")
        print(f"{'tool':8} {'wall s':>8} {'cpu s':>8} {'peak MiB':>9} {'wall/ours':>10} {'groups':>8}  same groups"
              f"  {'runs (wall s)':24} load before/after")
        for name, wall, cpu, rss, same, count, walls, lb, la in rows:
            runs = "/".join(f"{w:.2f}" for w in walls)
            print(f"{name:8} {wall:8.3f} {cpu:8.3f} {rss:9.1f} {wall / ours[1]:10.2f} {count:8d}  {'yes' if same else 'NO ':11}"
                  f"  {runs:24} {lb:.2f}/{la:.2f}")
        if floor:
            runs = "/".join(f"{w:.2f}" for w in floor[2])
            ratio = floor[0] / ours[1] if ours else float("nan")
            print(f"{'floor':8} {floor[0]:8.3f} {'':8} {'':9} {ratio:10.2f} {'':8}  {'':11}"
                  f"  {runs:24} {floor[3]:.2f}/{floor[4]:.2f}   (walk alone {floor[1]:.3f} s)")
        others = [r for r in rows if r[0] not in ("ours", "before")]
        if others and ours:
            fastest = min(others, key=lambda r: r[1])
            lowest = min(others, key=lambda r: r[3])
            print(f"ours / fastest ({fastest[0]}): {ours[1] / fastest[1]:.2f}   "
                  f"ours / lowest memory ({lowest[0]}): {ours[3] / lowest[3]:.2f}"
                  + (f"   ours / floor: {ours[1] / floor[0]:.2f}" if floor else ""))


if __name__ == "__main__":
    main()
