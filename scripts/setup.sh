#!/usr/bin/env bash
# Installs the Debian packages Tessora builds, runs, tests and packages with;
# `setup.sh fuzz` also those of the loader's fuzz target. Idempotent: apt-get
# runs only when a package is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev qt6-svg-dev libgl-dev
    postgresql-15
    chromium python3-html5lib python3-jsonschema
    sqlite3 xvfb xauth
    help2man desktop-file-utils appstream shared-mime-info dpkg-dev file
    qt6-image-formats-plugins librsvg2-bin poppler-utils libxml2-utils libtiff-tools
)
if [ "${1:-}" = fuzz ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
