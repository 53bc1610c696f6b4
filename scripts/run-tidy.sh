#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over brx_core's sources, using
# the compile commands of a configured build folder (CMAKE_EXPORT_COMPILE_COMMANDS).
# Prints every finding once (a header's finding shows once, not once per source
# that includes it) and their count; fails when there is one.
#
#   scripts/run-tidy.sh [BUILD_DIR] [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
commands=$build/compile_commands.json
if [ ! -f "$commands" ]; then
  echo "$commands is missing: configure the build first (make build)" >&2
  exit 2
fi
clang_tidy=${CLANG_TIDY:-$(command -v clang-tidy-14 || command -v clang-tidy || true)}
if [ -z "$clang_tidy" ]; then
  echo "clang-tidy is not installed (Debian package clang-tidy; make tidy installs it)" >&2
  exit 2
fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  # brx_core's own sources: the commands that write into brx_core.dir, minus moc's output.
  mapfile -t files < <(python3 - "$commands" <<'PY'
import json, sys
for entry in json.load(open(sys.argv[1])):
    if "/brx_core.dir/" in entry["command"] and "_autogen/" not in entry["file"]:
        print(entry["file"])
PY
  )
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# One clang-tidy per file, each into a log of its own (parallel runs would mix
# their lines). The build's warning flags are gcc's choice: clang-tidy reports
# its checks, not clang's warnings (which -Werror of BRX_WERROR would make errors).
printf '%s\0' "${files[@]}" | xargs -0 -P "${JOBS:-$(nproc)}" -I{} sh -c \
  '"$1" -p "$2" --quiet --extra-arg=-Wno-everything --extra-arg=-Wno-error "$4" >"$3/$(printf %s "$4" | md5sum | cut -c1-32).log" 2>&1' \
  sh "$clang_tidy" "$build" "$logs" {} || true
log=$logs/all
cat "$logs"/*.log >"$log"

# A finding: FILE:LINE:COL: warning: TEXT [CHECK], followed by its context lines.
findings=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): .*\[[a-z0-9.,-]+\]$' "$log" | sort -u || true)
unread=$(grep '^Error while processing' "$log" || true)
count=0
if [ -n "$findings" ]; then
  count=$(printf '%s\n' "$findings" | wc -l)
  printf '%s\n' "$findings" | sed "s|^$PWD/||"
  echo
  echo "by check:"
  printf '%s\n' "$findings" | sed -E 's/.*\[([^]]+)\]$/\1/' | sort | uniq -c | sort -rn
fi
if [ -n "$unread" ]; then
  grep -E '^Error while processing|^error: ' "$log" >&2
  echo "clang-tidy could not read every file" >&2
  exit 2
fi
echo "clang-tidy: $count findings in ${#files[@]} files" >&2
[ "$count" -eq 0 ]
