#!/bin/sh
# Times `quillet --format` against astyle (Allman braces, four spaces) on the same file, the
# two run alternately so that both meet the same load of the machine, and prints the medians
# and the ratio, and the peak memory of each.
#   scripts/format-speed.sh FILE [RUNS] [QUILLET]
set -eu
file=${1:?usage: format-speed.sh FILE [RUNS] [QUILLET]}
runs=${2:-5}
quillet=${3:-build/quillet}
command -v astyle >/dev/null || { echo "astyle is not installed (apt-get install astyle)" >&2; exit 1; }
[ -x "$quillet" ] || { echo "no program at $quillet: build it first" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Prints "seconds kilobytes" of one run.
measure() {
    /usr/bin/time -f "%e %M" -o "$scratch/time" "$@" >/dev/null 2>&1 || true
    cat "$scratch/time"
}

i=0
while [ "$i" -lt "$runs" ]; do
    measure "$quillet" --format "$file" >>"$scratch/quillet"
    cp "$file" "$scratch/copy"
    measure astyle --style=allman --indent=spaces=4 --suffix=none --quiet "$scratch/copy" \
        >>"$scratch/astyle"
    i=$((i + 1))
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
q=$(cut -d' ' -f1 "$scratch/quillet" | median)
a=$(cut -d' ' -f1 "$scratch/astyle" | median)
qm=$(cut -d' ' -f2 "$scratch/quillet" | sort -n | tail -1)
am=$(cut -d' ' -f2 "$scratch/astyle" | sort -n | tail -1)
bytes=$(wc -c <"$file")
echo "file: $file ($bytes bytes), $runs runs each"
echo "quillet --format: median $q s, peak $((qm / 1024)) MB ($(awk -v m="$qm" -v b="$bytes" 'BEGIN { printf "%.1f", m * 1024 / b }') times the file)"
echo "astyle:           median $a s, peak $((am / 1024)) MB"
awk -v q="$q" -v a="$a" 'BEGIN { printf "astyle takes %.1f times as long\n", (q > 0 ? a / q : 0) }'
