#!/usr/bin/env bash
# Whole-process timings of reda against the host's own tools, in one run, as one table:
#   goal 1  a listing of folders of 1k, 10k, 100k and 1M entries (each name long, so every entry
#           gets a generated short name) through the plain front end, against
#           `find DIR -maxdepth 1 -printf`, `ls -lU` and `ls -f` of the same folder, pinned to one
#           and to three CPUs with taskset; the time per entry shows whether it grows linearly;
#   goal 2  a second listing of the same folder in the same run, against the first;
#   goal 3  start-up to the first prompt, in a small folder and in a folder beside 100k entries;
#   goal 4  the relay trace's cost per traced call;
#   goal 5  peak memory (/usr/bin/time -v) of the 1M listing against `ls -lU` and `find`;
#   goal 6  the threads reda makes (strace), on one CPU and on three, for one and two listings.
# With OLD_REDA set to an earlier build, it first checks that both list the same trees byte for
# byte (names with shared bases, case twins, names that are no UTF-8, under --codepage=utf-8 where
# the build has code pages, which keeps the host's bytes as earlier builds did), and the folders
# of up to 100k entries (ASCII names, listed alike under every code page), listed twice in a run.
# Uses hyperfine when it is installed (apt-get install hyperfine), else a timing loop of its own.
# BENCH_DIR keeps the folders made (a million entries take minutes) for the next run.
# Usage: [SIZES="1000 10000"] [OLD_REDA=path] [BENCH_DIR=dir] bench/whole_process.sh [path/to/reda]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
reda=$(realpath "${1:-$here/build/bin/reda}")
sizes=${SIZES:-1000 10000 100000 1000000}
[ -x "$reda" ] || { echo "no reda at $reda; build it first (make build)" >&2; exit 1; }
command -v taskset > /dev/null || { echo "taskset is needed (util-linux)" >&2; exit 1; }

# One CPU and three, the last the process may run on unless given.
allowed=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{ if (NF == 2) for (c = $1; c <= $2; c++) print c; else print $1 }')
ncpus=$(echo "$allowed" | wc -l)
cpus1=${CPUS_ONE:-$(echo "$allowed" | tail -n 1)}
cpus3=${CPUS_THREE:-$(echo "$allowed" | tail -n 3 | paste -sd, -)}
[ "$ncpus" -ge 3 ] || echo "note: only $ncpus CPUs to run on; the three-CPU rows use them all" >&2

if [ -n "${BENCH_DIR:-}" ]; then
  work=$(realpath "$BENCH_DIR")
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/reda-bench-XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
printf 'q\n' > "$work/quit"
printf '*.*\nno-such-program\nq\n' > "$work/list1"
printf '*.*\nno-such-program\n*.*\nno-such-program\nq\n' > "$work/list2"

# reda boots in the folder it is started in; DRIVE is mapped as C:.
reda_in() { # DIR DRIVE INPUT [options]
  local dir=$1 drive=$2 input=$3
  shift 3
  echo "cd '$dir' && '$reda' --ui=plain --no-auto-drives --drive=C='$drive',fixed $* < '$input'"
}

# The median wall time of RUNS runs of a command, in milliseconds, output to /dev/null.
median_loop_ms() {
  local runs=$1 cmd=$2 times=() start end
  (eval "$cmd" > /dev/null 2>&1)
  for ((i = 0; i < runs; i++)); do
    start=${EPOCHREALTIME/./}
    (eval "$cmd" > /dev/null 2>&1)
    end=${EPOCHREALTIME/./}
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n |
    awk '{ t[NR] = $1 } END { printf "%.2f", t[int((NR + 1) / 2)] / 1000 }'
}
median_hyperfine_ms() {
  local runs=$1 cmd=$2
  hyperfine --warmup 1 --runs "$runs" --export-json "$work/h.json" "$cmd > /dev/null 2>&1" \
    > /dev/null 2>&1
  python3 -c 'import json,sys; print("%.2f" % (json.load(open(sys.argv[1]))["results"][0]["median"] * 1000))' "$work/h.json"
}
measure() { # RUNS CPUS COMMAND
  local cmd="taskset -c $2 sh -c \"$(printf '%s' "$3" | sed 's/["$`\\]/\\&/g')\""
  if command -v hyperfine > /dev/null; then median_hyperfine_ms "$1" "$cmd"; else median_loop_ms "$1" "$cmd"; fi
}
runs_for() { # the runs for a folder of N entries
  if [ "$1" -ge 1000000 ]; then echo 3; elif [ "$1" -ge 100000 ]; then echo 5; else echo 15; fi
}
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
verdict() { awk "BEGIN { print ($1) ? \"met\" : \"MISSED\" }"; }

# N entries with long names; the first two characters vary, so no alias group holds more than
# 100,000 of them.
make_folder() { # DIR N
  [ -d "$1" ] && [ "$(ls -f "$1" | wc -l)" -ge "$(($2 + 2))" ] && return
  mkdir -p "$1"
  (cd "$1" && seq -f "%07g File with a long name.txt" 1 "$2" | xargs -d '\n' touch)
}

# --- the differential check: the same trees listed by an earlier build
if [ -n "${OLD_REDA:-}" ]; then
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/sub"
  (cd "$tree" && for i in $(seq 1 12); do touch "Shared basis name $i.txt" "Shared basis name $i.text"; done)
  (cd "$tree" && touch readme.txt README.TXT ReadMe.Txt "Long Name" "LONG NAME" "long name" \
    $'caf\xc3\xa9 au lait.txt' $'bad \xff\xfe bytes.txt' $'\xe9t\xe9.doc' ".hidden file" \
    "a+b=c;d.txt" "UPPER.TXT" "lower.txt" "x.y.z.tar.gz" " leading space" "trailing dot." \
    "sub/inner file.txt")
  for i in $(seq 1 30); do touch "$tree/Shared basis name $i.doc"; sleep 0.001; done
  printf '*.*\nno-such-program\n*\nno-such-program\nsub\\*.*\nno-such-program\nSHARED*.*\nno-such-program\nq\n' > "$work/difflist"
  # The host's bytes as they are: the earlier build's only way, utf-8 where there are code pages.
  bytes_as_they_are() { "$1" --help 2> /dev/null | grep -q -- --codepage && echo --codepage=utf-8 || true; }
  listing() { (cd "$tree" && "$1" --ui=plain --no-auto-drives --drive=C="$tree",fixed \
    $(bytes_as_they_are "$1") < "$work/difflist" 2> /dev/null | sed -n '/^Enter a File Spec/,$p'); }
  if cmp -s <(listing "$OLD_REDA") <(listing "$reda"); then
    echo "differential check against $OLD_REDA: the same listings, byte for byte"
  else
    echo "differential check against $OLD_REDA: the listings DIFFER" >&2
    diff <(listing "$OLD_REDA") <(listing "$reda") | head -20 >&2
    exit 1
  fi
fi

echo "timer: $(command -v hyperfine > /dev/null && echo hyperfine || echo 'a loop on $EPOCHREALTIME');" \
  "one CPU: $cpus1; three CPUs: $cpus3"
printf '%-5s %-34s %-5s %10s %10s %10s %10s %8s %s\n' goal row cpus reda find "ls -lU" "ls -f" ratio verdict

# --- goal 3: start-up (and the start-up that every listing's time includes)
small="$work/small"
rm -rf "$small"
mkdir -p "$small"
touch "$small/README.TXT" "$small/A long file name.text"
declare -A t0
for cpus in "$cpus1" "$cpus3"; do
  t0[$cpus]=$(measure 30 "$cpus" "$(reda_in "$small" "$small" "$work/quit")")
done

# --- goal 1: listings
declare -A perEntry
for n in $sizes; do
  dir="$work/f$n"
  echo "making $n entries ..." >&2
  make_folder "$dir" "$n"
  listed=$(eval "$(reda_in "$dir" "$dir" "$work/list1")" 2> /dev/null | grep -c ' = .* bytes.$' || true)
  if [ "$listed" -ne "$n" ]; then
    echo "reda listed $listed of $n entries; is the 32-bit bridge working?" >&2
    exit 1
  fi
  if [ -n "${OLD_REDA:-}" ] && [ "$n" -le 100000 ]; then  # the large folders listed alike too
    same() { (cd "$dir" && "$1" --ui=plain --no-auto-drives --drive=C="$dir",fixed \
      < "$work/list2" 2> /dev/null | sed -n '/^Enter a File Spec/,$p' | md5sum); }
    [ "$(same "$OLD_REDA")" = "$(same "$reda")" ] ||
      { echo "differential check: the listings of $n entries DIFFER" >&2; exit 1; }
  fi
  runs=$(runs_for "$n")
  for cpus in "$cpus1" "$cpus3"; do
    r=$(measure "$runs" "$cpus" "$(reda_in "$dir" "$dir" "$work/list1")")
    f=$(measure "$runs" "$cpus" "find '$dir' -maxdepth 1 -printf '%f %s %m\n'")
    l=$(measure "$runs" "$cpus" "ls -lU '$dir'")
    lf=$(measure "$runs" "$cpus" "ls -f '$dir'")
    ncpu=$(echo "$cpus" | tr ',' '\n' | wc -l)
    goal="-"
    if [ "$n" -eq 100000 ]; then
      if [ "$ncpu" -eq 1 ]; then goal=$(verdict "$r <= $f"); else goal=$(verdict "$r <= 0.6 * $f"); fi
    fi
    printf '%-5s %-34s %-5s %10s %10s %10s %10s %8s %s\n' 1 "listing $n entries" "$ncpu" \
      "$r" "$f" "$l" "$lf" "$(calc "$r / $f")" "$goal"
    perEntry[$n,$ncpu]=$(calc "($r - ${t0[$cpus]}) * 1000 / $n")
    if [ "$n" -eq 100000 ]; then
      # goal 2: the second listing in the same run
      two=$(measure "$runs" "$cpus" "$(reda_in "$dir" "$dir" "$work/list2")")
      first=$(calc "$r - ${t0[$cpus]}")
      second=$(calc "$two - $r")
      printf '%-5s %-34s %-5s %10s %10s %10s %10s %8s %s\n' 2 "second listing / first, 100k" \
        "$ncpu" "$second" "-" "-" "-" "$(calc "$second / $first")" "$(verdict "$second <= $first / 2")"
    fi
  done
done
for ncpu in 1 3; do
  row="" lo="" hi=""
  for n in $sizes; do
    p=${perEntry[$n,$ncpu]}
    row+="${n}:${p} "
    lo=$(awk -v a="${lo:-$p}" -v b="$p" 'BEGIN { print (b < a) ? b : a }')
    hi=$(awk -v a="${hi:-$p}" -v b="$p" 'BEGIN { print (b > a) ? b : a }')
  done
  printf '%-5s %-34s %-5s %s(us an entry) max/min %s %s\n' 1 "linear: time an entry" "$ncpu" "$row" \
    "$(calc "$hi / $lo")" "$(verdict "$hi <= 1.5 * $lo")"
done

# --- goal 3: start-up beside 100,000 entries
beside="$work/beside"
make_folder "$beside" 100000
mkdir -p "$beside/The current folder"
for cpus in "$cpus1" "$cpus3"; do
  ncpu=$(echo "$cpus" | tr ',' '\n' | wc -l)
  b=$(measure 30 "$cpus" "$(reda_in "$beside/The current folder" "$work" "$work/quit")")
  printf '%-5s %-34s %-5s %10s %10s %10s %10s %8s %s\n' 3 "start-up, small folder" "$ncpu" \
    "${t0[$cpus]}" - - - - -
  printf '%-5s %-34s %-5s %10s %10s %10s %10s %8s %s\n' 3 "start-up beside 100k (- small)" \
    "$ncpu" "$b" - - - "$(calc "$b - ${t0[$cpus]}")" \
    "$(verdict "$b <= 10 && $b - ${t0[$cpus]} <= 2")"
done

# --- goal 4: the relay trace, per traced call (10k listing, with and without)
dir="$work/f10000"
[ -d "$dir" ] || make_folder "$dir" 10000
plain=$(measure 15 "$cpus1" "$(reda_in "$dir" "$dir" "$work/list1")")
traced=$(measure 15 "$cpus1" "$(reda_in "$dir" "$dir" "$work/list1" "--trace=$work/trace.log")")
eval "$(reda_in "$dir" "$dir" "$work/list1" "--trace=$work/trace.log")" > /dev/null 2>&1
calls=$(wc -l < "$work/trace.log")
perCall=$(calc "($traced - $plain) * 1000 / $calls")
printf '%-5s %-34s %-5s %10s %10s %10s %10s %8s %s\n' 4 "trace: us a call ($calls calls)" 1 \
  "$traced" "$plain" - - "$perCall" "$(verdict "$perCall <= 0.5")"

# --- goal 5: peak memory of the largest listing
peak_kb() { # CPUS COMMAND
  /usr/bin/time -v taskset -c "$1" sh -c "$2" 2>&1 > /dev/null | awk '/Maximum resident/ { print $NF }'
}
if [ -x /usr/bin/time ]; then
  n=$(echo "$sizes" | tr ' ' '\n' | sort -n | tail -n 1)
  dir="$work/f$n"
  for cpus in "$cpus1" "$cpus3"; do
    ncpu=$(echo "$cpus" | tr ',' '\n' | wc -l)
    r=$(peak_kb "$cpus" "$(reda_in "$dir" "$dir" "$work/list1")")
    f=$(peak_kb "$cpus" "find '$dir' -maxdepth 1 -printf '%f %s %m\n'")
    l=$(peak_kb "$cpus" "ls -lU '$dir'")
    lf=$(peak_kb "$cpus" "ls -f '$dir'")
    printf '%-5s %-34s %-5s %10s %10s %10s %10s %8s %s\n' 5 "peak RSS (KiB), $n entries" "$ncpu" \
      "$r" "$f" "$l" "$lf" "$(calc "$r / $l")" "$(verdict "$r <= $l")"
  done
else
  echo "5     no /usr/bin/time (apt-get install time): no peak memory"
fi

# --- goal 6: threads made, for one listing and for two
if command -v strace > /dev/null; then
  dir="$work/f100000"
  [ -d "$dir" ] || make_folder "$dir" 100000
  threads() { # CPUS INPUT
    strace -f -qq -e trace=clone,clone3 -o "$work/clones" \
      taskset -c "$1" sh -c "$(reda_in "$dir" "$dir" "$2")" > /dev/null 2>&1 || true
    # the shell's own fork and exec of reda are no threads of reda
    grep -c 'CLONE_THREAD' "$work/clones" || true
  }
  for cpus in "$cpus1" "$cpus3"; do
    ncpu=$(echo "$cpus" | tr ',' '\n' | wc -l)
    one=$(threads "$cpus" "$work/list1")
    two=$(threads "$cpus" "$work/list2")
    if [ "$ncpu" -eq 1 ]; then ok=$(verdict "$one == 0 && $two == 0"); else ok=$(verdict "$two == $one && $one <= $ncpu - 1"); fi
    printf '%-5s %-34s %-5s %10s %10s %10s %10s %8s %s\n' 6 "threads made: 1 listing, 2" "$ncpu" \
      "$one" "$two" - - - "$ok"
  done
else
  echo "6     no strace: no thread count"
fi
