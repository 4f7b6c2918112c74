#!/usr/bin/env bash
# tessora-cli(1) as the build makes it with help2man: every command the tool
# lists is an entry of the page's command list and has a heading of its own,
# under which each of its options is an entry; man renders the page without
# a warning.
# Usage: manual_page.sh PAGE.1.gz TESSORA_CLI
set -euo pipefail
page=$1
cli=$2

failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

[ -f "$page" ] || { echo "FAIL: no manual page $page" >&2; exit 1; }
roff=$(zcat "$page" | sed 's/\\-/-/g')

# The tags of the page's entries (the line after each .TP), and its
# sub-section headings.
tags=$(printf '%s\n' "$roff" | awk 'tagged { print; tagged = 0 } /^\.TP$/ { tagged = 1 }')
headings=$(printf '%s\n' "$roff" | sed -n 's/^\.SS "\(.*\)"$/\1/p')

# The commands as the tool's own help lists them.
commands=$("$cli" --help | awk '/^Commands:$/ { listed = 1; next } listed && /^$/ { exit } listed { print $1 }')
[ "$(printf '%s\n' "$commands" | wc -l)" -ge 10 ] || fail "tessora-cli --help lists too few commands"

for command in $commands; do
    printf '%s\n' "$tags" | grep -qx -- "$command" ||
        fail "$command is not an entry of the command list"
    heading=$(printf '%s\n' "$headings" | grep -m1 -- "^tessora-cli $command " || true)
    if [ -z "$heading" ]; then
        fail "$command has no heading"
        continue
    fi
    # The entries between this command's heading and the next one.
    section=$(printf '%s\n' "$roff" | awk -v h=".SS \"$heading\"" '
        $0 == h { inside = 1; next } inside && /^\.S[SH] / { exit }
        inside && tagged { print; tagged = 0 } inside && /^\.TP$/ { tagged = 1 }')
    for option in $("$cli" "$command" --help | grep -o -- '^ *\(-[a-z], \)\?--[a-z-]*' | sed 's/.*--/--/'); do
        printf '%s\n' "$section" | grep -q -- "$option\\b" ||
            fail "$option of $command is not listed under its heading"
    done
done

warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns: $warnings"

[ $failed -eq 0 ] && echo "manual page: ok"
exit $failed
