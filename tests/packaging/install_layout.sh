#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop
# reads from it: the programs, the menu entry, the icons at every size, the
# software catalogue entry, .ldb files typed as libraries, and the manual page.
# Usage: install_layout.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
export HOME=$prefix XDG_DATA_HOME=$prefix/home-data

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
for program in tessora tessora-cli; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program not installed"
done
[ "$("$prefix/bin/tessora-cli" --version)" = "tessora-cli $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
    fail "installed tessora-cli does not tell its version"

desktop=$share/applications/org.harnwick.tessora.desktop
desktop-file-validate "$desktop" || fail "invalid $desktop"
grep -qx 'Exec=tessora %f' "$desktop" || fail "the menu entry does not open the file given"
grep -qx 'Icon=org.harnwick.tessora' "$desktop" || fail "the menu entry names another icon"

for size in 16 22 24 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x${size}/apps/org.harnwick.tessora.png
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    [ "$(file -b "$icon" | cut -d, -f2)" = " $size x $size" ] || fail "$icon is not $size x $size"
done

appstreamcli validate --no-net "$share/metainfo/org.harnwick.tessora.metainfo.xml" >/dev/null ||
    fail "invalid metainfo"

# The MIME database built from the installed entry types *.ldb as a library,
# and the menu entry opens that type.
update-mime-database "$share/mime" || fail "update-mime-database failed"
grep -q '^50:application/x-tessora-library:\*\.ldb$' "$share/mime/globs2" ||
    fail "*.ldb is not typed as a Tessora library"
grep -qx 'MimeType=application/x-tessora-library;' "$desktop" || fail "the entry does not open libraries"

man=$share/man/man1
[ -f "$man/tessora-cli.1.gz" ] || fail "no manual page of tessora-cli"
zgrep -q '^tessora-cli \\- check, search, list and export' "$man/tessora-cli.1.gz" ||
    fail "tessora-cli's manual page without its NAME"
zgrep -q 'export\\-json' "$man/tessora-cli.1.gz" || fail "the manual page does not list the commands"
[ -f "$man/tessora.1.gz" ] || fail "no manual page of tessora"
zgrep -q '^tessora \\- design, store and search' "$man/tessora.1.gz" ||
    fail "tessora's manual page without its NAME"
zgrep -q '\\-\\-version' "$man/tessora.1.gz" || fail "tessora's manual page does not list its options"

# Debian's documentation: a changelog whose newest entry is this version, and
# the copyright file with the Silk icons' attribution.
doc=$share/doc/tessora
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zcat "$doc/changelog.gz" | sed -n 1p | grep -q "^tessora ($version) " ||
    fail "the changelog's newest entry is not version $version"
grep -q '^Files: resources/Images/famfamfam_silk_icons/\*$' "$doc/copyright" ||
    fail "the copyright file does not attribute the Silk icons"
grep -q '^License: CC-BY-3.0$' "$doc/copyright" || fail "the Silk icons' licence is missing"
! grep -q '^Files: debian/' "$doc/copyright" || fail "the copyright file describes Debian's Silk package"
# Tessora's own files are GPL-3.0-or-later, in the copyright file and the
# software catalogue's entry alike.
sed -n '/^Files: \*$/,/^$/p' "$doc/copyright" | grep -q '^License: GPL-3+$' ||
    fail "the copyright file does not license Tessora's own files GPL-3+"
grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' "$doc/copyright" || fail "no SPDX line in the copyright file"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$share/metainfo/"*.metainfo.xml ||
    fail "the metainfo names no project licence"
echo "install layout: ok"
