#!/usr/bin/env bash
# Console windows against tmux and a bare pty, in one run, as one table:
#   goal 1  `seq 1000000` written by a program in a reda console, against the same in an 80x25
#           tmux pane (a client attached) and to a bare pty, on three CPUs and on one;
#   goal 2  100 MB of base64 the same way;
#   goal 3  reda's CPU over 10 s of one `top -d 0.5` console with 0, 10 and 50 idle consoles open,
#           the console maximised (so that it stands alike in every row) and where it cascades;
#           and ten `top` consoles against ten `top` windows of a tmux attached to a pty of
#           reda's size. 50 idle programs run in every row, in consoles or beside, so that every
#           top lists as many processes;
#   goal 4  key-to-echo in the program's window with 0 and 50 idle consoles (median of 150 keys,
#           50 ms apart: past the desktop's frame interval, as a typist types);
#   goal 5  what a console whose 2000-line scroll-back is full of short lines adds to reda's RSS.
# Every terminal here (reda's host terminal, tmux's client, the bare pty) is a pty read by
# bench/console_host.py, which draws nothing; every process is pinned with taskset, and tmux
# runs on a private socket. The times are what the writing program measures itself (from its
# first byte to its last written); every row is the median of RUNS runs (3 unless given).
# Not run by CI. Usage: [RUNS=3] bench/console.sh [path/to/reda]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
reda=$(realpath "${1:-$here/build/bin/reda}")
runs=${RUNS:-3}
host="python3 $here/bench/console_host.py"
pinned() { taskset -c "$1" $host "${@:2}"; }  # the host terminal on the same CPUs as what it serves
[ -x "$reda" ] || { echo "no reda at $reda; build it first (make build)" >&2; exit 1; }
for tool in taskset tmux python3; do
  command -v $tool > /dev/null || { echo "$tool is needed" >&2; exit 1; }
done

allowed=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{ if (NF == 2) for (c = $1; c <= $2; c++) print c; else print $1 }')
cpus1=${CPUS_ONE:-$(echo "$allowed" | tail -n 2 | head -n 1)}
cpus3=${CPUS_THREE:-$(echo "$allowed" | tail -n 3 | paste -sd, -)}

work=$(mktemp -d "${TMPDIR:-/tmp}/reda-console-bench-XXXXXX")
socket="reda-console-bench-$$"
trap 'tmux -L "$socket" kill-server 2> /dev/null || true; rm -rf "$work"' EXIT
head -c 75000000 /dev/urandom | base64 > "$work/base64.txt"
# The payloads time themselves, so that only the writing counts, not the start of a terminal.
timed() { # NAME COMMAND
  printf 't0=$(date +%%s%%N); %s; t1=$(date +%%s%%N); echo $(( (t1 - t0) / 1000000 )) > %s\n' \
    "$2" "$work/$1.ms" > "$work/$1.sh"
}
timed seq "seq 1000000"
timed base64 "cat $work/base64.txt"

median() { sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
calc() { awk "BEGIN { printf \"%.2f\", $1 }"; }
verdict() { awk "BEGIN { print ($1) ? \"met\" : \"MISSED\" }"; }
row() { printf '%-5s %-36s %-5s %10s %10s %10s %8s %s\n' "$@"; }

in_reda() { # CPUS NAME
  pinned "$1" reda "$1" "$reda" "$work" throughput "$work/$2.sh" "$work/$2.ms"
}
in_tmux() { # CPUS NAME
  rm -f "$work/$2.ms"
  taskset -c "$1" $host run 26 80 tmux -L "$socket" -f /dev/null new-session "sh $work/$2.sh"
  tmux -L "$socket" kill-server 2> /dev/null || true
  cat "$work/$2.ms"
}
on_pty() { # CPUS NAME
  rm -f "$work/$2.ms"
  taskset -c "$1" $host run 25 80 sh "$work/$2.sh"
  cat "$work/$2.ms"
}
times_of() { # FUNCTION CPUS NAME
  for ((i = 0; i < runs; i++)); do "$1" "$2" "$3"; done | median
}

echo "one CPU: $cpus1; three CPUs: $cpus3; median of $runs runs; times in ms"
row goal row cpus reda tmux pty ratio verdict
for name in seq base64; do
  goal=1 label="seq 1000000"
  [ "$name" = base64 ] && goal=2 label="100 MB of base64"
  for cpus in "$cpus3" "$cpus1"; do
    ncpu=$(echo "$cpus" | tr ',' '\n' | wc -l)
    r=$(times_of in_reda "$cpus" "$name")
    t=$(times_of in_tmux "$cpus" "$name")
    p=$(times_of on_pty "$cpus" "$name")
    row "$goal" "$label" "$ncpu" "$r" "$t" "$p" "$(calc "$r / $t")" "$(verdict "$r <= $t")"
  done
done

for placement in maximised cascaded; do
  declare -A cpu
  for n in 0 10 50; do
    cpu[$n]=$(for ((i = 0; i < runs; i++)); do
      pinned "$cpus3" reda "$cpus3" "$reda" "$work" top "$n" "$placement"
    done | median)
    ratio=- ok=-
    if [ "$n" -gt 0 ]; then ratio=$(calc "${cpu[$n]} / (${cpu[0]} > 0 ? ${cpu[0]} : 1)"); fi
    # The goal is the maximised row's: where a console cascades, what stands beside it differs
    # with the number of windows, and curses drawing it again when it scrolls rows costs apart.
    if [ "$n" -eq 50 ] && [ "$placement" = maximised ]; then ok=$(verdict "$ratio <= 1.2"); fi
    row 3 "top CPU/10 s, $n idle, $placement" 3 "${cpu[$n]}" - - "$ratio" "$ok"
  done
done
r=$(for ((i = 0; i < runs; i++)); do pinned "$cpus3" reda "$cpus3" "$reda" "$work" tops 10; done | median)
t=$(for ((i = 0; i < runs; i++)); do pinned "$cpus3" tmux-tops 10 "$socket"; done | median)
row 3 "ten top consoles, CPU/10 s" 3 "$r" "$t" - "$(calc "$r / $t")" "$(verdict "$r <= $t")"

for n in 0 50; do
  e=$(for ((i = 0; i < runs; i++)); do pinned "$cpus3" reda "$cpus3" "$reda" "$work" echo "$n"; done | median)
  if [ "$n" -eq 0 ]; then e0=$e; ratio=- ok=-; else ratio=$(calc "$e / $e0") ok=$(verdict "$ratio <= 1.2"); fi
  row 4 "key-to-echo, $n idle consoles" 3 "$e" - - "$ratio" "$ok"
done

kib=$(pinned "$cpus3" reda "$cpus3" "$reda" "$work" scrollback)
row 5 "full scroll-back console (KiB RSS)" 3 "$kib" - - "$(calc "$kib / 512")" "$(verdict "$kib <= 512")"
