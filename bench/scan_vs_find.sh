#!/usr/bin/env bash
# Compares `duplicate-finder-cli scan` with `find -printf '%p %s %T@'` on a tree of 200,000
# files: wall time ratio (best of N warm runs) and peak memory per file.
#   bench/scan_vs_find.sh [TREE_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
tree=${1:-/tmp/brx-bench/tiny}
runs=${2:-5}
cli=${BRX_CLI:-$repo/build/bin/duplicate-finder-cli}
gen=$repo/../shared/bench/gen_corpus.py

[ -x "$cli" ] || { echo "build first: $cli is missing" >&2; exit 1; }
if [ ! -d "$tree" ]; then
  echo "generating the tiny corpus (200,000 files) in $tree ..." >&2
  python3 "$gen" --profile tiny --seed 1 --out "$tree" >&2
fi

best() { # best wall time in seconds of "$@" over $runs runs, output discarded
  local best=""
  for _ in $(seq "$runs"); do
    local t0 t1 d
    t0=$(date +%s.%N); "$@" >/dev/null; t1=$(date +%s.%N)
    d=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
    if [ -z "$best" ] || awk -v d="$d" -v b="$best" 'BEGIN { exit !(d < b) }'; then best=$d; fi
  done
  echo "$best"
}

# Warm the cache once for both.
find "$tree" -type f -printf '%p %s %T@\n' >/dev/null
"$cli" scan --hidden --include-empty --include-system-folders "$tree" >/dev/null

files=$(find "$tree" -type f | wc -l)
t_find=$(best find "$tree" -type f -printf '%p %s %T@\n')
t_scan=$(best "$cli" scan --hidden --include-empty --include-system-folders "$tree")
t_json=$(best "$cli" scan --hidden --include-empty --include-system-folders --format json "$tree")
rss_kb=$(/usr/bin/time -f '%M' "$cli" scan --hidden --include-empty --include-system-folders "$tree" 2>&1 >/dev/null | tail -1)
base_kb=$(/usr/bin/time -f '%M' "$cli" scan "$here" 2>&1 >/dev/null | tail -1)

printf 'files                 %d\n' "$files"
printf 'find -printf          %.3f s\n' "$t_find"
printf 'scan (text)           %.3f s   ratio %.2f\n' "$t_scan" "$(awk -v a="$t_scan" -v b="$t_find" 'BEGIN { print a / b }')"
printf 'scan (json)           %.3f s   ratio %.2f\n' "$t_json" "$(awk -v a="$t_json" -v b="$t_find" 'BEGIN { print a / b }')"
printf 'peak memory           %d KiB (%d KiB without the tree)\n' "$rss_kb" "$base_kb"
printf 'bytes per file        %.0f\n' "$(awk -v r="$rss_kb" -v b="$base_kb" -v n="$files" 'BEGIN { print (r - b) * 1024 / n }')"
