#!/usr/bin/env bash
# Checks that the folders of src/ form layers: a file may include headers of
# its own folder and of the folders below it, never of one above. The order
# is the README's table of layers (its rows "| `src/NAME` | ..." from the
# bottom layer up), so the table and the tree cannot drift apart: a folder
# missing from the table, or a row naming no folder, fails too.
# Usage: check_layers.sh [ROOT]   (ROOT holds README.md and src/)
set -euo pipefail
root=${1:-$(dirname "$0")/../..}
cd "$root"

mapfile -t layers < <(sed -n 's/^| `src\/\([a-z_]*\)` |.*/\1/p' README.md)
if [ ${#layers[@]} -eq 0 ]; then
    echo "README.md: no table of layers (rows beginning | \`src/NAME\` |)"
    exit 1
fi

declare -A rank folder_of
failures=0
for i in "${!layers[@]}"; do
    rank[${layers[$i]}]=$i
    [ -d "src/${layers[$i]}" ] || { echo "README.md names src/${layers[$i]}, which does not exist"; failures=$((failures + 1)); }
done
for dir in src/*/; do
    name=$(basename "$dir")
    [ -n "${rank[$name]+x}" ] || { echo "src/$name is not in the README's table of layers"; failures=$((failures + 1)); }
    for file in "$dir"*; do
        folder_of[$(basename "$file")]=$name
    done
done

# Every quoted include that names a header of another folder.
while IFS=: read -r file _ header; do
    from=$(basename "$(dirname "$file")")
    to=${folder_of[$(basename "$header")]:-}
    [ -n "$to" ] && [ "$to" != "$from" ] || continue
    [ -n "${rank[$from]+x}" ] && [ -n "${rank[$to]+x}" ] || continue
    if [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
        echo "$file includes $header: src/$to is above src/$from"
        failures=$((failures + 1))
    fi
done < <(grep -rHn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src | sed 's/^\([^:]*\):\([0-9]*\):.*"\(.*\)".*/\1:\2:\3/')

if [ "$failures" -gt 0 ]; then
    echo "$failures layering fault(s)"
    exit 1
fi
echo "src/ forms ${#layers[@]} layers: ${layers[*]}"
