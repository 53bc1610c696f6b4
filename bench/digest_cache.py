#!/usr/bin/env python3
"""Measures what the digest cache gives a repeated search on a cold disk.

    bench/digest_cache.py [--profiles tiny,home] [--runs 3] [--root /tmp/brx-bench]

For each corpus (made by bench/compare_finders.py, or ../shared/bench/gen_corpus.py):
  - first search, cold, with a new cache (what building the cache costs) and with --no-cache;
  - repeated search, cold, after a first one: with the cache and with --no-cache;
  - the floor: walking the tree (find with a stat of each file) plus reading the
    duplicate files of the ground truth once.
Every run starts on a cold page cache: `sync; echo 3 > /proc/sys/vm/drop_caches`
as root; without that right each file of the tree is evicted with
posix_fadvise(DONTNEED) instead, which leaves the inode and directory caches warm
(the script says which it used). Prints the median wall seconds of --runs runs
and checks that every run printed the same groups.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)


def can_drop_caches():
    try:
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
        return True
    except OSError:
        return False


def make_cold(tree, drop):
    os.sync()
    if drop:
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
        return
    for folder, _, names in os.walk(tree):
        for name in names:
            try:
                fd = os.open(os.path.join(folder, name), os.O_RDONLY | os.O_NOFOLLOW)
            except OSError:
                continue
            try:
                os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
            finally:
                os.close(fd)


def search(cli, tree, data, cache):
    env = dict(os.environ, BRX_DATA_FOLDER=data + "/")
    cmd = [cli, "search", "--hidden", "--format", "fdupes", tree] + ([] if cache else ["--no-cache"])
    start = time.perf_counter()
    proc = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start, proc.stdout


def floor(tree, duplicates):
    start = time.perf_counter()
    subprocess.run(["find", tree, "-type", "f", "-printf", "%p %s %T@\n"], stdout=subprocess.DEVNULL, check=True)
    for path in duplicates:
        with open(path, "rb", buffering=0) as f:
            while f.read(1 << 20):
                pass
    return time.perf_counter() - start


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--profiles", default="tiny,home")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--root", default="/tmp/brx-bench")
    ap.add_argument("--cli", default=os.path.join(REPO, "build", "bin", "duplicate-finder-cli"))
    args = ap.parse_args()
    drop = can_drop_caches()
    print("cold by " + ("drop_caches" if drop else "posix_fadvise(DONTNEED) per file (inode and directory caches stay warm)"))
    for profile in args.profiles.split(","):
        tree = os.path.join(args.root, profile)
        with open(os.path.join(args.root, profile + ".truth.json")) as f:
            groups = json.load(f)["groups"]
        duplicates = [os.path.join(tree, p) for g in groups for p in g]
        results = {}
        outputs = set()

        def measure(name, fn):
            samples = []
            for _ in range(args.runs):
                make_cold(tree, drop)
                seconds, out = fn()
                samples.append(seconds)
                if out is not None:
                    outputs.add(out)
            results[name] = samples

        with tempfile.TemporaryDirectory(prefix="brx-cache-bench-") as work:
            fresh = iter(range(1000))

            def first_with_cache():
                data = os.path.join(work, "first%d" % next(fresh))
                os.mkdir(data)
                return search(args.cli, tree, data, True)

            measure("first search, new cache", first_with_cache)
            measure("first search, --no-cache", lambda: search(args.cli, tree, work, False))
            kept = os.path.join(work, "kept")
            os.mkdir(kept)
            search(args.cli, tree, kept, True)  # the first search, which fills the cache
            measure("repeated search, cache", lambda: search(args.cli, tree, kept, True))
            measure("repeated search, --no-cache", lambda: search(args.cli, tree, kept, False))
            measure("floor: walk + read duplicates", lambda: (floor(tree, duplicates), None))
            cache_size = os.path.getsize(os.path.join(kept, "digests.sqlite"))

        print(f"\n{profile}: cold, median of {args.runs} (all runs in seconds); cache file {cache_size / 1048576:.1f} MiB")
        base = statistics.median(results["floor: walk + read duplicates"])
        for name, samples in results.items():
            med = statistics.median(samples)
            runs = " ".join(f"{s:.2f}" for s in samples)
            print(f"  {name:32} {med:7.2f}  ({runs})  {med / base:5.2f} x floor")
        print("  same groups in every run: " + ("yes" if len(outputs) == 1 else f"NO ({len(outputs)} outputs)"))


if __name__ == "__main__":
    sys.exit(main())
