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

# One awk pass: the layers' ranks, the folder of every file, then every
# quoted include that names a header of another folder.
{
    printf 'LAYER %s\n' "${layers[@]}"
    find src -mindepth 2 -maxdepth 2 -type f -printf 'FILE %h %f\n'
    find src -mindepth 1 -maxdepth 1 -type d -printf 'FOLDER %f\n'
    grep -rHn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src | sed 's/^/INCLUDE /'
} | awk '
    $1 == "LAYER" { rank[$2] = n++; next }
    $1 == "FOLDER" { folders[$2] = 1; next }
    $1 == "FILE" { sub("^src/", "", $2); folder_of[$3] = $2; next }
    $1 == "INCLUDE" {
        split($2, parts, ":"); file = parts[1]
        split(file, path, "/"); from = path[2]
        header = $0; sub(/^[^"]*"/, "", header); sub(/".*$/, "", header)
        n_h = split(header, hp, "/"); to = folder_of[hp[n_h]]
        if (to == "" || to == from || !(from in rank) || !(to in rank)) next
        if (rank[to] > rank[from]) {
            printf "%s includes %s: src/%s is above src/%s\n", file, header, to, from
            failures++
        }
    }
    END {
        for (layer in rank) if (!(layer in folders)) { printf "README.md names src/%s, which does not exist\n", layer; failures++ }
        for (folder in folders) if (!(folder in rank)) { printf "src/%s is not in the README'"'"'s table of layers\n", folder; failures++ }
        if (failures > 0) { printf "%d layering fault(s)\n", failures; exit 1 }
    }'
echo "src/ forms ${#layers[@]} layers: ${layers[*]}"
