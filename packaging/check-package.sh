#!/usr/bin/env bash
# Builds the Debian package (packaging/build-package.sh) and checks it as the
# system it is installed on would see it:
#   - lintian reports no error (its warnings are printed, and do not fail),
#   - apt could install it here: its dependencies resolve (a simulation),
#   - it holds every file it should, under /usr only,
#   - its menu entry and AppStream metadata are valid where they are installed,
#   - unpacked into a scratch root, its programs run: the command line's
#     version, a true-duplicate and a picture search (the picture module is
#     found beside the program), the launcher's hand-over file, the desktop
#     program's start; its man pages format and its bash completion loads.
# Ends with "package: N passed, N failed" and exits 1 when a check failed.
#
#   bash packaging/check-package.sh [BUILD_DIR]     (default build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build-package}"

echo "== building the package" >&2
package="$(bash packaging/build-package.sh "$build_dir")"
version="$(dpkg-deb -f "$package" Version)"

root="$(mktemp -d)"
trap 'rm -rf -- "$root"' EXIT
dpkg-deb -x "$package" "$root/fs"
usr="$root/fs/usr"
# The programs look for their data in /usr/share/duplicate-finder; here it
# lies in the scratch root. Nothing is written to the user's own folders.
export BRX_PROGRAM_FOLDER="$usr/share/duplicate-finder"
export BRX_DATA_FOLDER="$root/data"
export XDG_DATA_HOME="$root/xdg"
cli="$usr/bin/duplicate-finder-cli"

lintian_has_no_error() {
    local output status=0
    output="$(lintian --fail-on error --tag-display-limit 0 --display-info "$package" 2>&1)" || status=$?
    # Said when run as root, as CI does; not about the package.
    grep -v 'running with root privileges' <<<"$output" || true
    return $status
}

dependencies_resolve() {
    dpkg-deb -f "$package" Depends
    apt-get install --simulate -q "$(realpath "$package")" >/dev/null
}

holds_its_files() {
    local path missing=0 outside
    for path in \
        /usr/bin/duplicate-finder \
        /usr/bin/duplicate-finder-cli \
        /usr/bin/duplicate-finder-shell \
        /usr/lib/duplicate-finder/libbrx_pictures.so \
        /usr/share/duplicate-finder/extension.ext \
        /usr/share/duplicate-finder/help/guide.html \
        /usr/share/duplicate-finder/tada.wav \
        "/usr/share/duplicate-finder/nautilus-scripts/Search for duplicates" \
        /usr/share/kio/servicemenus/duplicate-finder-search.desktop \
        /usr/share/applications/duplicate-finder.desktop \
        /usr/share/icons/hicolor/scalable/apps/duplicate-finder.svg \
        /usr/share/icons/hicolor/48x48/apps/duplicate-finder.png \
        /usr/share/icons/hicolor/128x128/apps/duplicate-finder.png \
        /usr/share/metainfo/com.brennox.DuplicateFinder.metainfo.xml \
        /usr/share/man/man1/duplicate-finder.1.gz \
        /usr/share/man/man1/duplicate-finder-cli.1.gz \
        /usr/share/man/man1/duplicate-finder-shell.1.gz \
        /usr/share/bash-completion/completions/duplicate-finder-cli \
        /usr/share/zsh/vendor-completions/_duplicate-finder-cli \
        /usr/share/fish/vendor_completions.d/duplicate-finder-cli.fish \
        /usr/share/doc/duplicate-finder/copyright \
        /usr/share/doc/duplicate-finder/changelog.gz; do
        [ -e "$root/fs$path" ] || { echo "missing: $path"; missing=1; }
    done
    outside="$(cd "$root/fs" && find . -mindepth 1 -maxdepth 1 ! -name usr)"
    [ -z "$outside" ] || { echo "outside /usr: $outside"; missing=1; }
    return $missing
}

metadata_valid() {
    desktop-file-validate "$usr/share/applications/duplicate-finder.desktop" &&
        appstreamcli validate --no-net "$usr/share/metainfo/com.brennox.DuplicateFinder.metainfo.xml"
}

cli_says_its_version() {
    [ "$("$cli" --version)" = "duplicate-finder-cli $version" ]
}

finds_true_duplicates() {
    mkdir -p "$root/files/copies"
    printf 'the same words\n' >"$root/files/a.txt"
    printf 'the same words\n' >"$root/files/copies/a.txt"
    printf 'other words\n' >"$root/files/b.txt"
    local found expected
    found="$("$cli" search --format fdupes --no-cache "$root/files" | grep . | sort)"
    expected="$(printf '%s\n' "$root/files/a.txt" "$root/files/copies/a.txt" | sort)"
    [ "$found" = "$expected" ] || { echo "found: $found"; return 1; }
}

finds_equal_pictures() {
    mkdir -p "$root/pictures"
    cp "$usr/share/icons/hicolor/128x128/apps/duplicate-finder.png" "$root/pictures/one.png"
    cp "$usr/share/icons/hicolor/128x128/apps/duplicate-finder.png" "$root/pictures/two.png"
    local found
    found="$("$cli" search --mode picture --format fdupes "$root/pictures" | grep -c '\.png$' || true)"
    [ "$found" = 2 ] || { echo "found $found of the two equal pictures"; return 1; }
}

launcher_hands_over() {
    BRX_PROGRAM=true "$usr/bin/duplicate-finder-shell" --mode 2 -- "$root" &&
        [ "$(cat "$XDG_DATA_HOME/Brennox/DF/shellOpen.bxo")" = "$(printf '2\n%s' "$root")" ]
}

desktop_program_starts() {
    # It keeps running until it is ended after 5 s.
    local status=0
    QT_QPA_PLATFORM=offscreen timeout 5 "$usr/bin/duplicate-finder" || status=$?
    [ $status = 124 ] || { echo "ended by itself with status $status"; return 1; }
}

man_pages_format() {
    local page
    for page in duplicate-finder duplicate-finder-cli duplicate-finder-shell; do
        MANWIDTH=80 man -l "$usr/share/man/man1/$page.1.gz" 2>/dev/null | grep -q '^SYNOPSIS' ||
            { echo "man $page does not format"; return 1; }
    done
}

bash_completion_loads() {
    local main=/usr/share/bash-completion/bash_completion
    [ -f "$main" ] || { echo "bash-completion is not installed"; return 1; }
    bash -c 'source "$1" && source "$2" && complete -p duplicate-finder-cli' bash \
        "$main" "$usr/share/bash-completion/completions/duplicate-finder-cli"
}

passed=0
failed=0
check() {
    local description="$1"
    shift
    echo "== $description" >&2
    if "$@" >&2 2>&1; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $description" >&2
    fi
}

check "lintian reports no error" lintian_has_no_error
check "apt could install it: the dependencies resolve" dependencies_resolve
check "every file is there, under /usr only" holds_its_files
check "the installed menu entry and AppStream metadata are valid" metadata_valid
check "duplicate-finder-cli --version says $version" cli_says_its_version
check "a true-duplicate search finds the copies" finds_true_duplicates
check "a picture search loads the picture module and finds equal pictures" finds_equal_pictures
check "duplicate-finder-shell writes the hand-over file" launcher_hands_over
check "the desktop program starts" desktop_program_starts
check "the man pages format" man_pages_format
check "the bash completion loads" bash_completion_loads

echo "$package"
echo "package: $passed passed, $failed failed"
[ $failed -eq 0 ]
