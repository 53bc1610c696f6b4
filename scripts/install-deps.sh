#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and any packages
# named as arguments (make tidy asks for clang-tidy this way). Asks apt only
# when something is missing, so a second run does nothing.
#   scripts/install-deps.sh [PACKAGE...]
set -euo pipefail

packages=(
  g++ make cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-image-formats-plugins
  libgl-dev
  libtag1-dev libjpeg62-turbo-dev libpng-dev libtiff-dev libgraphicsmagick1-dev zlib1g-dev libsqlite3-dev libsimpleini-dev libxxhash-dev
  libgtest-dev libbenchmark-dev
  dbus-daemon adwaita-icon-theme
  ccache clang-format
  xvfb xauth dbus-x11 at-spi2-core python3-pyatspi python3-gi fonts-dejavu-core
  qt6-qpa-plugins libqt6svg6 lame
  scdoc bash-completion zsh fish
  dpkg-dev lintian appstream desktop-file-utils librsvg2-bin
  btrfs-progs
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
