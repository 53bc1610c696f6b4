#!/usr/bin/env bash
# Takes the README's screenshots again: runs the end-to-end tests with
# BRX_E2E_SHOTS, which makes them save the screen at their main steps, and
# copies the steps the README shows into docs/screenshots/.
#   scripts/update-screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
(cd "$build" && BRX_E2E_SHOTS="$shots" QT_QPA_PLATFORM=offscreen ctest -L e2e --output-on-failure)
declare -A shown=(
  [01-search-page.png]=search-page.png
  [03-search-running.png]=search-running.png
  [07-result-thumbnails.png]=result-thumbnails.png
  [20-advanced-marking.png]=advanced-marking.png
)
for shot in "${!shown[@]}"; do
  cp "$shots/$shot" "docs/screenshots/${shown[$shot]}"
done
echo "docs/screenshots/ updated"
