#!/usr/bin/env bash
# Takes a screenshot of Tessora's main window on a virtual screen, with the
# File menu open, into the PNG named (default docs/mainwindow.png).
# Needs xvfb, openbox, xdotool and imagemagick (not part of `make run`/`make test`):
#     apt-get install xvfb xauth openbox xdotool imagemagick
# Usage: tools/screenshot.sh [BUILD_DIR] [OUTPUT.png] [LIBRARY.ldb]
# Without a library, a new empty one is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
output=$(realpath -m "${2:-docs/mainwindow.png}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$(dirname "$output")"

if [ -n "${3:-}" ]; then
    cp "$3" "$work/example.ldb"
else
    "$build/tessora-cli" new "$work/example.ldb" >/dev/null
fi
export HOME="$work" XDG_CONFIG_HOME="$work/config" TESSORA_BIN="$PWD/$build/tessora"
export LIBRARY="$work/example.ldb" OUTPUT="$output"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    openbox >/dev/null 2>&1 &
    sleep 1
    "$TESSORA_BIN" "$LIBRARY" >/dev/null 2>&1 &
    app=$!
    window=$(xdotool search --sync --name "example.ldb - Tessora" | head -n 1)
    xdotool windowactivate --sync "$window"
    sleep 1
    xdotool key alt+f
    sleep 1
    import -window root "$OUTPUT.full.png"
    # The window with its frame: everything that is not the black background.
    convert "$OUTPUT.full.png" -fuzz 1% -trim +repage "$OUTPUT"
    [ -n "${KEEP_FULL:-}" ] || rm -f "$OUTPUT.full.png"
    kill "$app"
'
echo "$output"
