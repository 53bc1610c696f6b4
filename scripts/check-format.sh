#!/usr/bin/env bash
# Checks (or, with --fix, applies) the layout of .clang-format on every C++ file
# of src/, tests/, fuzz/ and bench/ with Debian 12's clang-format 14. A check
# lists the files that differ and fails when there is one.
#
#   scripts/check-format.sh [--fix] [FILE...]   (FILEs from the top of the checkout)
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi

# Another version lays some constructs out otherwise: ask for 14 by name first.
clang_format=${CLANG_FORMAT:-}
if [ -z "$clang_format" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null; then
      clang_format=$candidate
      break
    fi
  done
fi
if [ -z "$clang_format" ] || ! command -v "$clang_format" >/dev/null; then
  echo "clang-format is not installed (Debian package clang-format; make deps installs it)" >&2
  exit 2
fi
version=$("$clang_format" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
[ "$version" = 14 ] || echo "note: $clang_format is version $version; the layout is kept with version 14" >&2

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(find src tests fuzz bench -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)
fi

if [ $fix -eq 1 ]; then
  "$clang_format" -i --style=file "${files[@]}"
  exit 0
fi

# One run over all files; each line out of place is reported as FILE:LINE:COL: error: ...
status=0
report=$("$clang_format" --style=file --dry-run --Werror "${files[@]}" 2>&1) || status=$?
mapfile -t differ < <(printf '%s\n' "$report" \
  | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*\[-Wclang-format-violations\]$/\1/p' | LC_ALL=C sort -u)
if [ $status -ne 0 ] && [ ${#differ[@]} -eq 0 ]; then
  printf '%s\n' "$report" >&2
  exit 2
fi
if [ ${#differ[@]} -gt 0 ]; then
  printf '%s\n' "${differ[@]}"
  echo "${#differ[@]} of ${#files[@]} files differ from .clang-format (make format lays them out)" >&2
  exit 1
fi
echo "all ${#files[@]} files follow .clang-format"
