#!/usr/bin/env bash
# Whole-process timings of reda, in one run:
#   1. start-up: from exec to the first prompt and out again (plain front end, input "q");
#   2. a listing of a folder of ENTRIES entries (default 100000, each with a long name, so every
#      one gets a generated short name) through the plain front end to /dev/null, against
#      `find DIR -maxdepth 1 -printf '%f %s %m\n'` and `ls -lU DIR` of the same folder.
# Uses hyperfine when it is installed (apt-get install hyperfine), else a timing loop of its own.
# Usage: bench/whole_process.sh [path/to/reda]    (default: build/bin/reda)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
reda=$(realpath "${1:-$here/build/bin/reda}")
entries=${ENTRIES:-100000}
startup_runs=${STARTUP_RUNS:-50}
listing_runs=${LISTING_RUNS:-7}
[ -x "$reda" ] || { echo "no reda at $reda; build it first (make build)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/reda-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
big="$work/big" small="$work/small"
mkdir "$big" "$small"
echo "making $entries entries in $big ..."
(cd "$big" && seq -f "File number %06g with a long name.txt" 1 "$entries" | xargs -d '\n' touch)
touch "$small/README.TXT" "$small/A long file name.text"
printf 'q\n' > "$work/quit"
printf '*.*\nq\n' > "$work/list"

# reda boots in the folder it is started in, mapped as drive C:.
reda_in() { echo "cd $1 && $reda --ui=plain --no-auto-drives --drive=C=$1,fixed"; }
declare -A command=(
  [startup]="$(reda_in "$small") < $work/quit"
  [reda]="$(reda_in "$big") < $work/list"
  [find]="find $big -maxdepth 1 -printf '%f %s %m\n'"
  [ls]="ls -lU $big"
)

# The median wall time of RUNS runs of a command, in milliseconds (after one warm-up run),
# output to /dev/null.
median_ms() {
  local runs=$1 cmd=$2 times=() start end
  (eval "$cmd" > /dev/null 2>&1)
  for ((i = 0; i < runs; i++)); do
    start=${EPOCHREALTIME/./}
    (eval "$cmd" > /dev/null 2>&1)
    end=${EPOCHREALTIME/./}
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.2f", t[int((NR + 1) / 2)] / 1000 }'
}

median_hyperfine_ms() {
  local runs=$1 cmd=$2
  hyperfine --warmup 1 --runs "$runs" --export-json "$work/h.json" "$cmd > /dev/null 2>&1" \
    > /dev/null 2>&1
  python3 -c 'import json,sys; print("%.2f" % (json.load(open(sys.argv[1]))["results"][0]["median"] * 1000))' "$work/h.json"
}

measure() {
  if command -v hyperfine > /dev/null; then median_hyperfine_ms "$@"; else median_ms "$@"; fi
}

# A listing that lists nothing would time nothing: make sure every entry is there.
listed=$(eval "${command[reda]}" 2> /dev/null | grep -c ' = .* bytes.$' || true)
if [ "$listed" -ne "$entries" ]; then
  echo "reda listed $listed of $entries entries; is the 32-bit bridge working?" >&2
  exit 1
fi

echo "timer: $(command -v hyperfine > /dev/null && echo hyperfine || echo 'a loop on $EPOCHREALTIME')"
startup=$(measure "$startup_runs" "${command[startup]}")
echo "start-up to the first prompt (median of $startup_runs): $startup ms"

declare -A ms
for name in reda find ls; do
  ms[$name]=$(measure "$listing_runs" "${command[$name]}")
done
per_entry() { awk -v t="$1" -v n="$entries" 'BEGIN { printf "%.2f", t * 1000 / n }'; }
echo "listing $entries entries (median of $listing_runs):"
for name in reda find ls; do
  printf '  %-5s %10s ms  %6s us an entry\n' "$name" "${ms[$name]}" "$(per_entry "${ms[$name]}")"
done
awk -v r="${ms[reda]}" -v f="${ms[find]}" -v l="${ms[ls]}" -v s="$startup" 'BEGIN {
  printf "goals: start-up < 20 ms: %s; listing <= find: %s (%.2fx); listing <= ls -lU / 2: %s (%.2fx)\n",
    (s < 20 ? "met" : "MISSED"), (r <= f ? "met" : "MISSED"), r / f,
    (r <= l / 2 ? "met" : "MISSED"), l / r
}'
