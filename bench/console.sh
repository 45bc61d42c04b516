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
# first byte to its last written); every row is the median of RUNS runs (5 unless given), the
# runs of a row's terminals taken in turns. A pty's data passes through kernel workers that no
# taskset pins, so single runs vary by half; read a ratio near 1.0 with that in mind.
# Not run by CI (about twenty minutes). Usage: [RUNS=5] bench/console.sh [path/to/reda]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
reda=$(realpath "${1:-$here/build/bin/reda}")
runs=${RUNS:-5}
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
# Runs `case_command CASE` for every case in turn, RUNS times, so that the machine's drift over a
# group falls on all its cases alike; `of NAME CASE` is then the median of a case.
in_turns() { # NAME CASE...
  local c
  for c in "${@:2}"; do : > "$work/$1.$c"; done
  for ((i = 0; i < runs; i++)); do
    for c in "${@:2}"; do case_command "$c" >> "$work/$1.$c"; done
  done
}
of() { median < "$work/$1.$2"; }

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

echo "one CPU: $cpus1; three CPUs: $cpus3; median of $runs runs; times in ms"
row goal row cpus reda tmux pty ratio verdict
for name in seq base64; do
  goal=1 label="seq 1000000"
  [ "$name" = base64 ] && goal=2 label="100 MB of base64"
  for cpus in "$cpus3" "$cpus1"; do
    ncpu=$(echo "$cpus" | tr ',' '\n' | wc -l)
    case_command() { "$1" "$cpus" "$name"; }
    in_turns "$name" in_reda in_tmux on_pty
    r=$(of "$name" in_reda) t=$(of "$name" in_tmux) p=$(of "$name" on_pty)
    row "$goal" "$label" "$ncpu" "$r" "$t" "$p" "$(calc "$r / $t")" "$(verdict "$r <= $t")"
  done
done

for placement in maximised cascaded; do
  case_command() { pinned "$cpus3" reda "$cpus3" "$reda" "$work" top "$1" "$placement"; }
  in_turns "top-$placement" 0 10 50
  c0=$(of "top-$placement" 0)
  for n in 0 10 50; do
    c=$(of "top-$placement" "$n") ratio=- ok=-
    if [ "$n" -gt 0 ]; then ratio=$(calc "$c / ($c0 > 0 ? $c0 : 1)"); fi
    # The goal is the maximised row's: where a console cascades, what stands beside it differs
    # with the number of windows, and curses drawing it again when it scrolls rows costs apart.
    if [ "$n" -eq 50 ] && [ "$placement" = maximised ]; then ok=$(verdict "$ratio <= 1.2"); fi
    row 3 "top CPU/10 s, $n idle, $placement" 3 "$c" - - "$ratio" "$ok"
  done
done
case_command() {
  if [ "$1" = reda ]; then
    pinned "$cpus3" reda "$cpus3" "$reda" "$work" tops 10
  else
    pinned "$cpus3" tmux-tops 10 "$socket"
  fi
}
in_turns tops reda tmux
r=$(of tops reda) t=$(of tops tmux)
row 3 "ten top consoles, CPU/10 s" 3 "$r" "$t" - "$(calc "$r / $t")" "$(verdict "$r <= $t")"

case_command() { pinned "$cpus3" reda "$cpus3" "$reda" "$work" echo "$1"; }
in_turns echo 0 50
e0=$(of echo 0) e50=$(of echo 50)
row 4 "key-to-echo, 0 idle consoles" 3 "$e0" - - - -
row 4 "key-to-echo, 50 idle consoles" 3 "$e50" - - "$(calc "$e50 / $e0")" \
  "$(verdict "$e50 / $e0 <= 1.2")"

kib=$(pinned "$cpus3" reda "$cpus3" "$reda" "$work" scrollback)
row 5 "full scroll-back console (KiB RSS)" 3 "$kib" - - "$(calc "$kib / 512")" "$(verdict "$kib <= 512")"
