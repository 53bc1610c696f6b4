#!/usr/bin/env bash
# The files a desktop and a package manager read about the program are valid,
# and name the version being built:
#   - the menu entry (desktop-file-validate),
#   - the AppStream metadata (appstreamcli validate --no-net): its newest
#     release is this version and its launchable is the menu entry,
#   - the Debian changelog's newest entry is this version,
#   - the built man pages format without a warning from groff.
#
#   check_metadata.sh PACKAGING_SOURCE_DIR BUILT_MAN_DIR VERSION
set -u
packaging="$1" man_dir="$2" version="$3"

for tool in desktop-file-validate appstreamcli dpkg-parsechangelog man; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 77
    fi
done

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

desktop="$packaging/duplicate-finder.desktop"
desktop-file-validate "$desktop" || fail "$desktop is not a valid desktop entry"

metainfo=("$packaging"/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] || fail "expected one AppStream file in $packaging, found: ${metainfo[*]}"
appstreamcli validate --no-net "${metainfo[0]}" || fail "${metainfo[0]} is not valid AppStream metadata"
id="$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "${metainfo[0]}")"
[ "$(basename "${metainfo[0]}")" = "$id.metainfo.xml" ] || fail "${metainfo[0]} is not named after its id $id"
newest_release="$(grep -o '<release [^>]*version="[^"]*"' "${metainfo[0]}" | head -n 1 | sed 's/.*version="//;s/"$//')"
[ "$newest_release" = "$version" ] || fail "the newest release in ${metainfo[0]} is $newest_release, the program is $version"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "${metainfo[0]}" ||
    fail "${metainfo[0]} does not launch $(basename "$desktop")"

changelog_version="$(dpkg-parsechangelog -l "$packaging/debian/changelog" -S Version)"
[ "$changelog_version" = "$version" ] ||
    fail "the newest entry of debian/changelog is $changelog_version, the program is $version"

pages=("$man_dir"/*.1)
[ ${#pages[@]} -eq 3 ] || fail "expected three man pages in $man_dir, found: ${pages[*]}"
for page in "${pages[@]}"; do
    # As lintian formats them.
    warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "$page: $warnings"
done

[ $failed -eq 0 ] && echo "menu entry, AppStream metadata, changelog and man pages are valid for $version"
exit $failed
