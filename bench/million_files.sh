#!/usr/bin/env bash
# Searches a tree of 1,000,000 small files once (not a test): wall time, peak
# memory, and how fast Ctrl+C ends a running search.
#   bench/million_files.sh [TREE_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=${BRX_CLI:-$here/../build/bin/duplicate-finder-cli}
tree=${1:-/tmp/brx-bench/million}

if [ ! -d "$tree" ]; then
  echo "making 1,000,000 files in $tree ..." >&2
  python3 - "$tree" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(7)
for d in range(10000):
    folder = os.path.join(root, f"d{d // 100:03d}", f"e{d % 100:02d}")
    os.makedirs(folder, exist_ok=True)
    for f in range(100):
        n = d * 100 + f
        # one file in ten has a twin elsewhere; sizes 1 to 4000 bytes
        seed = n - 1 if n % 10 == 1 else n
        size = 1 + (seed * 7919) % 4000
        data = random.Random(seed).randbytes(size)
        with open(os.path.join(folder, f"f{n:07d}.dat"), "wb") as out:
            out.write(data)
PY
fi

/usr/bin/time -f "search: %e s wall, %U s user, %S s system, %M KiB peak" \
  "$cli" search --format fdupes "$tree" > /tmp/million.out
echo "groups: $(grep -c '^$' /tmp/million.out || true) (+1), files listed: $(grep -c . /tmp/million.out)"

# Ctrl+C two seconds into a search: the time until the program has ended.
"$cli" search --format json "$tree" > /tmp/million-interrupted.json &
pid=$!
sleep 2
start=$(date +%s.%N)
kill -INT "$pid"
set +e
wait "$pid"
status=$?
set -e
end=$(date +%s.%N)
echo "Ctrl+C after 2 s: exit status $status, ended $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }') s later, aborted flag: $(grep -o '"aborted":[a-z]*' /tmp/million-interrupted.json)"
