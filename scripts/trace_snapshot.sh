#!/usr/bin/env bash
# Writes what the command prints for every registered choreography on every scene we keep (the
# built-in demo scene, the scene fuzz corpus and the sweep test's generated scenes), at both random
# ends: the JSON trace, the text table and the page. Battles likewise, on the demo battle, the
# test script and the battle fuzz corpus. Run it before and after a change that must not change
# what a choreography does, then `diff -r` the two folders: they must be identical.
#
#   scripts/trace_snapshot.sh BUILD_DIR OUT_DIR
#
# BUILD_DIR holds the built `battlefx` and `tests/battlefx_tests` (the latter writes the sweep scenes).
# With SNAPSHOT_PAGES=0 the pages are left out (they take most of the time and about 8 GB).
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR OUT_DIR" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
src="$(cd "$(dirname "$0")/.." && pwd)"
tool="$build/battlefx"
mkdir -p "$2"
out="$(cd "$2" && pwd)"

# Inputs are copied into the snapshot and named from their own folder, so that no output holds a
# path of this checkout or of the snapshot.
scenes="$out/.scenes"
rm -rf "$scenes"
mkdir -p "$scenes/battle"
cp "$src"/fuzz/corpus/scene/*.json "$scenes/"
BATTLEFX_SWEEP_SCENES_DIR="$scenes" "$build/tests/battlefx_tests" --gtest_filter='SweepScenes.CoverTheOddShapes' >/dev/null
cp -r "$src/tests/data/." "$scenes/battle/"
cp "$src"/fuzz/corpus/battle/* "$scenes/battle/"

# One job per choreography and scene: both random ends, three outputs each, with exit codes.
one() {
  local tool="$1" out="$2" name="$3" scene="$4"
  local tag dir
  cd "$out/.scenes"
  if [ "$scene" = demo ]; then tag=builtin-demo; set -- ; else tag="$(basename "$scene" .json)"; set -- "$tag.json"; fi
  dir="$out/$name"
  mkdir -p "$dir"
  for end in low high; do
    local base="$dir/$tag.$end"
    { "$tool" play "$name" "$@" --json --random "$end" 2>&1; echo "exit $?"; } >"$base.json" || true
    { "$tool" play "$name" "$@" --random "$end" 2>&1; echo "exit $?"; } >"$base.txt" || true
    if [ "${SNAPSHOT_PAGES:-1}" != 0 ]; then
      { "$tool" view "$name" "$@" --random "$end" -o "$base.html" 2>&1; echo "exit $?"; } | sed "s#$out#OUT#g" >"$base.view" || true
    fi
  done
}
export -f one

{
  for name in $("$tool" list | cut -f1); do
    echo "$name demo"
    for s in "$scenes"/*.json; do echo "$name $s"; done
  done
} | xargs -P "$(nproc)" -n 2 bash -c 'one "$0" "$1" "$2" "$3"' "$tool" "$out"

mkdir -p "$out/battle"
cd "$scenes/battle"
for script in demo battle_script.json $(cd "$src/fuzz/corpus/battle" && ls); do
  if [ "$script" = demo ]; then tag=builtin-demo; set -- ; else tag="$script"; set -- "$script"; fi
  for end in low high; do
    base="$out/battle/$tag.$end"
    { "$tool" battle "$@" --json --random "$end" 2>&1; echo "exit $?"; } >"$base.json" || true
    { "$tool" battle "$@" --random "$end" -o "$base.html" 2>&1; echo "exit $?"; } | sed "s#$out#OUT#g" >"$base.txt" || true
  done
done
cd "$out"
rm -rf "$scenes"
echo "snapshot in $out: $(find "$out" -type f | wc -l) files"
