#!/usr/bin/env bash
# Builds the Debian package duplicate-finder_VERSION_ARCH.deb in a build folder
# of its own (default build-package/): configured for the prefix /usr, with
# Debian's hardening flags, without the tests. Prints the package's path on
# stdout, everything else on stderr.
#
#   bash packaging/build-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build-package}"

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}"
fi

# The flags Debian builds its packages with (stack protector, fortified
# functions, read-only relocations, immediate binding); no debug information,
# since the package's files are stripped, and no file-prefix maps, whose
# absolute path would keep ccache from reusing objects across checkouts.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath"
export DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
cppflags="$(dpkg-buildflags --get CPPFLAGS)"
cflags="$(dpkg-buildflags --get CFLAGS) $cppflags"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF "${launcher[@]}" \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >&2
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}" --target package >&2

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")"
package="$build_dir/duplicate-finder_${version}_$(dpkg --print-architecture).deb"
[ -f "$package" ] || { echo "build-package.sh: $package was not made" >&2; exit 1; }
echo "$package"
