#!/bin/bash
# The peak memory of the three large-input paths, as a ratio to the input's size: `value write`
# (JSON to value text), `value read` (value text to JSON) and a scene whose unit names a large
# skeleton file (`play --json`). Makes the inputs with bench/large_inputs.py in a folder of its
# own, measures each run's maximum resident size with /usr/bin/time, and deletes the inputs.
#
#   bench/peak_memory.sh BATTLEFX [MEGABYTES] [FOLDER]
#
# BATTLEFX is the built command (build/battlefx); MEGABYTES the size of the JSON and of the
# skeleton file (default 80); FOLDER where the inputs go for the run (default a new one under
# /tmp). The figures include the command's own resident size, about 13 MB.
set -euo pipefail

tool=$(realpath "${1:?usage: peak_memory.sh BATTLEFX [MEGABYTES] [FOLDER]}")
megabytes=${2:-80}
dir=${3:-$(mktemp -d /tmp/battlefx-peak-memory.XXXXXX)}
here=$(dirname "$(realpath "$0")")
mkdir -p "$dir"
trap 'rm -f "$dir"/records.json "$dir"/records.txt "$dir"/skeleton.json "$dir"/scene.json; rmdir "$dir" 2>/dev/null || true' EXIT

python3 "$here/large_inputs.py" "$dir" "$megabytes"
"$tool" value write "$dir/records.json" > "$dir/records.txt"

# The peak resident kilobytes of a run (its output let go), and the run's seconds.
peak() {
    local log
    log=$(/usr/bin/time -f "%M %e" "$@" 2>&1 >/dev/null | tail -1)
    echo "$log"
}

report() {
    local name=$1 input=$2
    shift 2
    local bytes kb seconds
    bytes=$(stat -c %s "$input")
    read -r kb seconds < <(peak "$@")
    awk -v n="$name" -v b="$bytes" -v k="$kb" -v s="$seconds" \
        'BEGIN { printf "%-14s input %7.1f MB  peak %7.1f MB  %5.2fx  %6.2f s\n", n, b / 1e6, k * 1024 / 1e6, k * 1024 / b, s }'
}

report "value write" "$dir/records.json" "$tool" value write "$dir/records.json"
report "value read" "$dir/records.txt" "$tool" value read "$dir/records.txt"
report "skeleton" "$dir/skeleton.json" "$tool" play ac_0 "$dir/scene.json" --json
